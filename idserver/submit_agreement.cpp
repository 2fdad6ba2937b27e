/*
 * Holds the agreement text and turns the typed pass phrase into two 8-byte digest halves. The
 * typed text lives until accept or cancel, the halves until wipeDigest, and the destructor clears
 * whatever is left. The caller has to read the halves after accept and before wiping them.
 */
#include "idserver/submit_agreement.h"

#include "crypto/pass_phrase.h"
#include "crypto/wipe.h"

// The leading std::string makes each + append to a string; two bare literals could not be added.
SubmitAgreementDialog::SubmitAgreementDialog(const std::string& signatureId)
    : text(std::string("By submitting your signature to the Signature ID Server, you agree:\n") +
           "1) All information submitted are true and best to your knowlege.\n" +
           "2) You will take reasonable care consistent with industry standards to ensure that a "
           "file contains no virus or other malicious code " +
           "before signing it using your digital signature.\n" +
           "3) You will take reasonable care to protect your private key file and pass phrase " +
           "from compromise, disclosure, modification, or unauthorized use.\n" +
           "4) You will immediately submit a revocation entry to the Signature ID Server " +
           "or notify Brantoval Corporation when any such compromise, disclosure, modification, "
           "or unauthorized use of your digital signature is discovered or reasonably "
           "suspected.\n" +
           "5) The Brantoval Corporation reserves the right to remove your entry from the "
           "Signature ID Server for any reason.\n\n" +
           "If you agree, please enter the pass phrase for your signature:\n" + "ID = " +
           signatureId + "\nand click OK button. Otherwise click Cancel button to exit.") {}

SubmitAgreementDialog::~SubmitAgreementDialog() {
    // Covers a dialog destroyed without accept or cancel. Wiping a second time does no harm, since
    // the text is then empty.
    wipePassPhrase();
    wipeDigest();
}

void SubmitAgreementDialog::accept() {
    // Has to come before the wipe, which empties passPhrase; the other way round the halves would
    // be derived from an empty text.
    passPhraseKey(passPhrase.c_str(), keyFileKey, passPhraseCheck);
    wipePassPhrase();
}

void SubmitAgreementDialog::cancel() { wipePassPhrase(); }

void SubmitAgreementDialog::wipeDigest() {
    secureWipe(keyFileKey, sizeof keyFileKey);
    secureWipe(passPhraseCheck, sizeof passPhraseCheck);
}

void SubmitAgreementDialog::wipePassPhrase() {
    // Through volatile, so the stars are written even though the text is cleared at once.
    volatile char* c = passPhrase.data();
    // Runs before clear, because clear sets the size to zero and the loop would then overwrite
    // nothing.
    for (size_t i = 0; i < passPhrase.size(); ++i) c[i] = '*';
    passPhrase.clear();
}
