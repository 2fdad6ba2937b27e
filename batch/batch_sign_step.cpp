/*
 * Hands signCopy a number source that returns the given serial whenever it is asked.
 */
#include "batch/batch_sign_step.h"

CopyOutcome signBatchFile(const SigningContext& context, const SignedCopy& copy, uint32_t serial,
                          const std::function<bool()>& stop) {
    return signCopy(
        context, copy, [serial] { return serial; }, nullptr, stop);
}
