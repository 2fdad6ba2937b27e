// vaneverify's command line as scripts build it: arguments separated by NUL bytes. The parser must
// either name a problem or leave something to do.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "verify/cli/verify_options.h"

namespace {

void require(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.emplace_back();
        } else {
            args.back().push_back(static_cast<char>(data[i]));
        }
    }
    const VerifyOptions o = parseVerifyCommandLine(args);
    if (o.problem.empty()) {
        require(o.help || o.version || !o.files.empty());
        require(o.files.size() <= args.size());
        require(o.jobs <= 9999);
    }
    return 0;
}
