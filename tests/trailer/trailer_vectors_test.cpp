// Known answers for trailers, made once from this code: a fixed file, its times and attributes, a
// time stamp and a serial number give the stored trailer byte for byte, in each mode and form.
#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "tests/certs/test_keys.h"
#include "tests/support/hex.h"
#include "tests/support/scratch.h"
#include "tests/support/vectors.h"
#include "tests/trailer/trailer_reader.h"
#include "trailer/trailer.h"

namespace {

// Turns hexadecimal digits into a string of raw bytes. It is built from a range, so zero bytes
// inside are kept.
std::string textOf(const std::string& hex) {
    std::vector<uint8_t> bytes = fromHex(hex);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

// Signs each block's content under the block's settings and compares the added bytes with the
// stored ones. This works only while signing is deterministic: the same key and input have to give
// the same signature words.
TEST(TrailerVectors, AFixedFileTimeAndSerialGiveTheStoredTrailer) {
    const std::vector<VectorBlock> blocks = readVectorFile("trailer.vec");
    // Without this, an empty vector file would pass, because the loop would have nothing to
    // compare.
    ASSERT_FALSE(blocks.empty());
    const std::string folder = scratchFolder();
    int n = 0;
    for (const VectorBlock& v : blocks) {
        SCOPED_TRACE("block " + std::to_string(++n));
        const std::string content = textOf(v.at("Content"));
        const std::string path = folder + v.at("Name");
        ASSERT_TRUE(writeFileText(path, content));
        // Stays empty when the block has no Certificate entry, and the signer then writes a
        // trailer without one.
        std::string certificateFile;
        if (v.count("Certificate") != 0) {
            certificateFile = folder + "certificate.bin";
            ASSERT_TRUE(writeFileText(certificateFile, textOf(v.at("Certificate"))));
        }
        platform::FileTimes times;
        times.creation = times.lastAccess = times.lastWrite =
            platform::fileTimeFromUnix(std::stoll(v.at("FileTime")));
        ASSERT_TRUE(platform::setFileTimes(path, times));
        TrailerExtras extras;
        // Times and attributes are handed over directly, so the trailer does not depend on how the
        // file system rounds times or which attributes it gives a new file.
        extras.recordedTimes = times;
        extras.recordedAttributes = static_cast<uint32_t>(std::stoul(v.at("Attributes")));
        // Flags are stored in hexadecimal, unlike the decimal numbers around them: "10" means 16
        // here.
        const uint32_t flags = static_cast<uint32_t>(std::stoul(v.at("Flags"), nullptr, 16));
        const TrailerVariant variant =
            v.at("Variant") == "Console" ? TrailerVariant::Console : TrailerVariant::Windowed;
        ASSERT_EQ(appendSignatureTrailer(testcerts::testKey(0), path, certificateFile,
                                         static_cast<uint32_t>(std::stoul(v.at("TimeStamp"))),
                                         static_cast<uint32_t>(std::stoul(v.at("Serial"))), flags,
                                         variant, {}, extras),
                  kTrailerWritten);
        const std::string signedFile = readFileText(path);
        // Signing has to leave the content in place. This also guarantees that the file is long
        // enough for the cut that follows.
        ASSERT_EQ(signedFile.substr(0, content.size()), content);
        const std::string trailer = signedFile.substr(content.size());
        EXPECT_EQ(toHex(reinterpret_cast<const uint8_t*>(trailer.data()), trailer.size()),
                  v.at("Trailer"));
        // The tests' own reader, written apart from the writer, takes the stored trailer.
        const std::string stored = content + textOf(v.at("Trailer"));
        // The check reads the stored trailer, not the fresh one, so it still judges the vector
        // when the comparison above has failed.
        testtrailer::ReadTrailer t;
        ASSERT_EQ(testtrailer::parseTrailer(stored, t), "");
        EXPECT_EQ(testtrailer::checkTrailer(stored, t), "");
        EXPECT_EQ(t.timeStamp, std::stoul(v.at("TimeStamp")));
        EXPECT_EQ(t.serialNumber, std::stoul(v.at("Serial")));
        // The blocks share one folder, so the file is removed before the next block, which may use
        // the same name.
        platform::deleteFile(path);
    }
}
