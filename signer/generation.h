// One signature generation: the pending key, the worker thread that computes it, the shared
// generationAbort and the pending pass-phrase values, from the Generate button to the store step.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "crypto/signature_scheme.h"
#include "crypto/signature_key.h"
#include "platform/local_time.h"
#include "signer/generation_status.h"
#include "ui/ui.h"

// Where a generation takes its randomness and its clocks from; tests put fixed ones in.
struct GenerationSources {
    // The system's cryptographic random source, mixed into the mouse entropy.
    std::function<bool(void* bytes, size_t count)> random;
    // Seconds since 1970 for the generator; empty: the system clock.
    std::function<int64_t()> now;
    // The local time the validity dialog starts from.
    std::function<platform::LocalTime()> localNow;
    // A pause after each progress step, so that a test can act while the worker still runs.
    unsigned stepPauseMilliseconds = 0;
};

// The platform's random source and clocks.
GenerationSources systemGenerationSources();
// What new steps windows start from: the platform's, unless the program changed it at start-up.
GenerationSources& defaultGenerationSources();

class SignatureGeneration final : public GenerationControl {
  public:
    enum class Phase { Idle, Computing, Storing, Over };

    SignatureGeneration(ui::Ui& ui, GenerationSources sources);
    // Stops a worker that still runs (the abort handshake) before the pending key goes away.
    ~SignatureGeneration();
    SignatureGeneration(const SignatureGeneration&) = delete;
    SignatureGeneration& operator=(const SignatureGeneration&) = delete;

    // startGeneration: the validity dialog, the entropy dialog, the status window and the
    // worker. False when the user cancelled a dialog or the generation could not start.
    bool start();
    Phase phase() const { return phase_; }
    // From a successful start until the store step or the abandonment has ended.
    bool inProgress() const { return phase_ == Phase::Computing || phase_ == Phase::Storing; }

    // Called by the status window on the window thread.
    void acceptPassPhrase(const std::string& passPhrase) override;
    void requestStore() override;
    // The abort handshake: asks the worker to stop (only over 0) and waits, looking every 5 ms,
    // until it has finished.
    void abortAndWait() override;
    void abandon() override;

    // The store step, once store-new-signature arrived: waits for the worker's last instructions
    // and hands over the key and the cipher key. finish() wipes them.
    void joinWorker();
    void finish();

    // Set by the owner: queues store-new-signature for the steps window (posted, not called
    // through), and tells it that the generation was abandoned.
    std::function<void()> postStoreNewSignature;
    std::function<void()> abandoned;

    SignatureKey pendingKey{};
    uint8_t cipherKey[8] = {};
    uint8_t checkValue[8] = {};  // the second pass-phrase value; not used, only wiped
    std::atomic<int> generationAbort{kGenerationWorkerFinished};
    GenerationStatusWindow status;

  private:
    void generationWorker();
    void post(GenerationNotice notice);
    void wipeSecrets();

    ui::Ui& ui_;
    GenerationSources sources_;
    Phase phase_ = Phase::Idle;
    std::thread worker_;
};
