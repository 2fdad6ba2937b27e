/*
 * Gives the current time in whole seconds since 1970.
 */
#include <ctime>

#include "platform/system_info.h"

namespace platform {

int64_t nowSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

}  // namespace platform
