/*
 * Trims the text, reads an optional sign and digits, then checks the range; value is written only
 * on success.
 */
#include "signer/integer_entry.h"

#include <cctype>

bool readIntegerEntry(ui::Ui& ui, const std::string& text, int64_t low, int64_t high,
                      int64_t& value) {
    // Blanks around the number are allowed; anything else that is not a digit makes it no number.
    size_t begin = text.find_first_not_of(" \t");
    size_t end = text.find_last_not_of(" \t");
    std::string t =
        begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
    size_t pos = 0;
    bool negative = false;
    if (pos < t.size() && (t[pos] == '+' || t[pos] == '-')) negative = t[pos++] == '-';
    bool digits = pos < t.size();
    // The larger magnitude of the two ends, so one bound serves both signs: -5 ... 3 gives 5. For
    // 1 ... 100, "12345" stops growing at 123, which still fails the range check. Ten times limit
    // plus 9 must fit in int64_t.
    const int64_t limit = high > -low ? high : -low;
    int64_t n = 0;
    for (size_t k = pos; k < t.size(); ++k) {
        if (!std::isdigit(static_cast<unsigned char>(t[k])))
            digits = false;
        else if (n <= limit)
            n = n * 10 + (t[k] - '0');  // saturates just above the range
    }
    // Also reached for an empty text or a sign alone.
    if (!digits) {
        ui.showMessage(ui::message("Please enter an integer.", "", ui::Icon::Warning));
        return false;
    }
    if (negative) n = -n;
    if (n < low || n > high) {
        ui.showMessage(ui::message("Please enter an integer between " + std::to_string(low) +
                                       " and " + std::to_string(high) + ".",
                                   "", ui::Icon::Warning));
        return false;
    }
    value = n;
    return true;
}
