/*
 * Runs one signature generation from the first dialog to the wiping of its secrets. start asks for
 * the validity period and mouse entropy, seeds pendingKey and launches a worker thread, which
 * computes the key and reports through posted notices. phase_ goes from Idle to Computing and
 * Storing, while abandon and finish set it to Over whatever came before. The threads share
 * pendingKey and the atomic generationAbort, so the key may be wiped only after the worker has
 * ended.
 */
#include "signer/generation.h"

#include "crypto/pass_phrase.h"
#include "crypto/wipe.h"
#include "platform/random.h"
#include "platform/system_info.h"
#include "signer/entropy_dialog.h"
#include "signer/validity_dialog.h"

namespace {

constexpr unsigned kAbortPollMilliseconds = 5;

}  // namespace

GenerationSources systemGenerationSources() {
    GenerationSources s;
    s.random = platform::systemRandom;
    s.localNow = platform::currentLocalTime;
    return s;
}

GenerationSources& defaultGenerationSources() {
    static GenerationSources sources = systemGenerationSources();
    return sources;
}

SignatureGeneration::SignatureGeneration(ui::Ui& ui, GenerationSources sources)
    : status(ui, *this), ui_(ui), sources_(std::move(sources)) {}

SignatureGeneration::~SignatureGeneration() {
    // Destroying a joinable std::thread would end the program, and the worker still uses this
    // object.
    if (worker_.joinable()) abortAndWait();
    wipeSecrets();
}

bool SignatureGeneration::start() {
    // A cancelled dialog leaves the phase at Idle, so start may be called again.
    if (phase_ != Phase::Idle) return false;
    ValidityDialog validity(ui_,
                            sources_.localNow ? sources_.localNow() : platform::currentLocalTime());
    bool accepted = ui_.runDialog(validity);
    if (!accepted) return false;
    pendingKey.validFrom = validityTimeOf(validity.from);
    pendingKey.validTo = validityTimeOf(validity.to);

    EntropyDialog entropy;
    if (!ui_.runDialog(entropy) || !entropy.full()) return false;
    // The mouse alone is no secret worth a key: the system's random words go in as well.
    uint32_t random[EntropyDialog::kPoolWords];
    if (!sources_.random || !sources_.random(random, sizeof random)) {
        // Unlike the entropy pool, which its destructor wipes, this array must be wiped on every
        // way out.
        secureWipe(random, sizeof random);
        ui_.showMessage(ui::message(
            "Cannot obtain random data from the system. The signature cannot be generated.", "",
            ui::Icon::Error));
        return false;
    }

    status.open();
    if (!ui_.openWindow(status)) {
        secureWipe(random, sizeof random);
        status.isOpen = false;
        return false;
    }
    // The first kPrimeWords words seed P and the next as many seed Q, so the pool must hold at
    // least twice kPrimeWords.
    for (int k = 0; k < kPrimeWords; ++k) {
        pendingKey.primeP[k] = entropy.pool[k] ^ random[k];
        pendingKey.primeQ[k] = entropy.pool[kPrimeWords + k] ^ random[kPrimeWords + k];
    }
    secureWipe(random, sizeof random);

    phase_ = Phase::Computing;
    // Set before the thread exists, or it could overwrite the worker's finished mark and leave
    // abortAndWait waiting.
    generationAbort.store(kGenerationRunning);
    worker_ = std::thread(&SignatureGeneration::generationWorker, this);
    return true;
}

// Called on the worker thread, so postNotice must be usable from there.
void SignatureGeneration::post(GenerationNotice notice) {
    if (status.postNotice) status.postNotice(notice);
}

void SignatureGeneration::generationWorker() {
    post(GenerationNotice::ProgressRange);
    KeyGenerationHooks hooks;
    hooks.generationAbort = &generationAbort;
    hooks.now = sources_.now;
    const unsigned pause = sources_.stepPauseMilliseconds;
    hooks.progressStep = [this, pause] {
        post(GenerationNotice::ProgressStep);
        if (pause > 0) platform::sleepMilliseconds(pause);
    };
    generateSignatureKey(pendingKey, hooks);
    if (generationAbort.load() == kGenerationRunning) post(GenerationNotice::ComputationFinished);
    // The bar's last position goes out before the flag says finished: once it does, the window
    // may close and this thread touches nothing of it.
    post(GenerationNotice::ProgressDone);
    generationAbort.store(kGenerationWorkerFinished);
}

void SignatureGeneration::acceptPassPhrase(const std::string& passPhrase) {
    passPhraseKey(passPhrase.c_str(), cipherKey, checkValue);
}

void SignatureGeneration::requestStore() {
    if (phase_ != Phase::Computing) return;
    // Changed before the callback, so a repeated request does nothing.
    phase_ = Phase::Storing;
    if (postStoreNewSignature) postStoreNewSignature();
}

void SignatureGeneration::abortAndWait() {
    // Only over 0: a worker that has just finished must not be asked again, or the wait would
    // never end.
    int running = kGenerationRunning;
    generationAbort.compare_exchange_strong(running, kGenerationAbortRequested);
    // Ends only when the worker stores its finished mark, so a worker must have been started.
    while (generationAbort.load() < kGenerationWorkerFinished)
        platform::sleepMilliseconds(kAbortPollMilliseconds);
    joinWorker();
}

void SignatureGeneration::abandon() {
    wipeSecrets();
    phase_ = Phase::Over;
    // Called last, when the secrets are gone and the phase is already Over.
    if (abandoned) abandoned();
}

void SignatureGeneration::joinWorker() {
    if (worker_.joinable()) worker_.join();
}

void SignatureGeneration::finish() {
    // The join comes before the wipe because the worker uses pendingKey until it ends.
    joinWorker();
    wipeSecrets();
    phase_ = Phase::Over;
}

void SignatureGeneration::wipeSecrets() {
    secureWipe(cipherKey, sizeof cipherKey);
    secureWipe(checkValue, sizeof checkValue);
    wipeSignatureKey(pendingKey);
}
