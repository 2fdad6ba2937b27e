#include "batch/batch_sign_step.h"

CopyOutcome signBatchFile(const SignatureKey& key, const SignedCopy& copy, uint32_t serial,
                          const std::function<bool()>& stop) {
    return signCopy(
        key, copy, [serial] { return serial; }, DigestProgress{}, nullptr, stop);
}
