#include "packaging/file_list.h"

namespace {

// One pass over the text: a quote toggles quoting and belongs to no specification; a blank
// outside quotes, CR and LF end one; anything else starts one if none is open.
template <typename OnChar, typename OnEnd>
int scan(const std::string& text, OnChar onChar, OnEnd onEnd) {
    bool quoted = false;
    bool open = false;
    int count = 0;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (c == '\n' && quoted) return kFileSpecsLineBreakInQuotes;
        if ((c == ' ' && !quoted) || c == '\r' || c == '\n') {
            if (open) onEnd();
            open = false;
            continue;
        }
        if (!open) ++count;
        open = true;
        onChar(c);
    }
    if (quoted) return kFileSpecsUnbalancedQuotes;
    if (open) onEnd();
    return count;
}

}  // namespace

int CountFileSpecs(const std::string& text) {
    return scan(
        text, [](char) {}, [] {});
}

bool SplitFileSpecs(const std::string& text, int count, std::vector<std::string>& out) {
    out.clear();
    std::string current;
    bool tooMany = false;
    int n = scan(
        text, [&](char c) { current += c; },
        [&] {
            if (static_cast<int>(out.size()) >= count) tooMany = true;
            if (!tooMany) out.push_back(current);
            current.clear();
        });
    return n >= 0 && !tooMany;
}
