// The one place where vanesign signs a file, so that the step can change in one place.
#pragma once

#include <functional>

#include "cli/signed_copy.h"

// Signs copy with the context (its time stamp included) and the serial number given; stop is
// asked between the steps.
CopyOutcome signBatchFile(const SigningContext& context, const SignedCopy& copy, uint32_t serial,
                          const std::function<bool()>& stop);
