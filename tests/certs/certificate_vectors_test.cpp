// Known answers for certificate blocks and notarization requests, made once from this code.
#include <gtest/gtest.h>

#include <string>

#include "certs/notarization_request.h"
#include "certs/notary_certificate.h"
#include "keystore/signature_id.h"
#include "tests/certs/certificate_issuer.h"
#include "tests/certs/test_keys.h"
#include "tests/support/hex.h"
#include "tests/support/vectors.h"

namespace {

// Vector files hold blocks as hex, so line ends and blanks are compared exactly. The cast is
// needed because toHex takes unsigned bytes.
std::string hexOf(const std::string& text) {
    return toHex(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// The reverse of hexOf, for fields stored as hex.
std::string textOf(const std::string& hex) {
    std::vector<uint8_t> bytes = fromHex(hex);
    return std::string(bytes.begin(), bytes.end());
}

std::string idOf(const SignatureKey& key) {
    // The order is start, then end; the id is derived from both as well as from the modulus.
    int32_t validity[2] = {key.validFrom, key.validTo};
    char id[kSignatureIdLength + 1];
    signatureIdOf(key.modulus, validity, id);
    // The return type makes a string from the buffer before the local array goes away.
    return id;
}

}  // namespace

TEST(CertificateVectors, FixedRequestsGiveTheStoredBlocksAndTheBlocksReadBack) {
    const std::vector<VectorBlock> blocks = readVectorFile("certificate.vec");
    // Without this an empty vector file would pass, as the loop would check nothing.
    ASSERT_FALSE(blocks.empty());
    for (const VectorBlock& v : blocks) {
        const SignatureKey& subject = testcerts::testKey(std::stoi(v.at("Subject")));
        const SignatureKey& notary = testcerts::testKey(std::stoi(v.at("Notary")));
        const uint32_t serial = static_cast<uint32_t>(std::stoul(v.at("Serial")));
        const std::string block = testcerts::certificateFor(
            subject, notary, serial, v.at("IssuedBy"), v.at("IssuedTo"), v.at("Statement"),
            static_cast<int32_t>(std::stol(v.at("IssueDate"))));
        // Comparing whole blocks works because the same key, serial and date give the same
        // signature each time.
        EXPECT_EQ(hexOf(block), v.at("Block")) << "Serial " << v.at("Serial");

        NotaryCertificate record;
        // Parses the stored block, not the fresh one, so a change made alike in issuer and parser
        // is still noticed.
        EXPECT_EQ(parseCertificate(textOf(v.at("Block")), record, 1500000000), kCertificateValid);
        EXPECT_EQ(record.issuedTo, v.at("IssuedTo"));
        EXPECT_EQ(record.issuedBy, v.at("IssuedBy"));
        EXPECT_EQ(record.serialNumber, serial);
        EXPECT_EQ(std::to_string(record.issueDate), v.at("IssueDate"));
    }
}

TEST(CertificateVectors, AFixedNotarizationRequestIsTheStoredText) {
    const std::vector<VectorBlock> blocks = readVectorFile("request.vec");
    ASSERT_FALSE(blocks.empty());
    for (const VectorBlock& v : blocks) {
        const SignatureKey& key = testcerts::testKey(std::stoi(v.at("Key")));
        NotarizationRequestTexts texts;
        texts.notaryName = v.at("NotaryName");
        texts.notaryMailbox = v.at("NotaryMailbox");
        // One name serves as requester and as certified name, so the vectors do not tell the two
        // apart.
        texts.requesterName = texts.certifiedName = v.at("Name");
        texts.certificateEmail = v.at("Email");
        // These two fields are hex in the vector file, unlike the names above, and must be decoded
        // first.
        texts.otherInformation = textOf(v.at("OtherInformation"));
        texts.extraInformation = textOf(v.at("ExtraInformation"));
        const std::vector<uint8_t> check = fromHex(v.at("PassPhraseCheck"));
        // Only a pointer is passed on below, without a length, so the size has to be settled here.
        ASSERT_EQ(check.size(), 8u);
        std::string request;
        // The time comes from the vector; with the current time the text would differ on each run.
        ASSERT_EQ(buildNotarizationRequest(key, idOf(key).c_str(),
                                           static_cast<int32_t>(std::stol(v.at("Now"))), texts,
                                           check.data(), request),
                  kRequestOk);
        EXPECT_EQ(hexOf(request), v.at("Request"));
    }
}
