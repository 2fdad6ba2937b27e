// The validity dialog of signature generation: two rows of six number boxes, From and To.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/local_time.h"
#include "ui/ui.h"

class ValidityDialog : public ui::DialogModel {
  public:
    static constexpr const char* kKind = "Validity";
    static constexpr const char* kTitle = "Please specify the validity period of your signature";
    // The boxes, row by row.
    enum Box {
        FromYear,
        FromMonth,
        FromDay,
        FromHour,
        FromMinute,
        FromSecond,
        ToYear,
        ToMonth,
        ToDay,
        ToHour,
        ToMinute,
        ToSecond,
        kBoxCount
    };
    static constexpr int kNoBox = -1;

    // From = now, To = the same month, day and time five years later.
    ValidityDialog(ui::Ui& ui, const platform::LocalTime& now);
    const char* dialogKind() const override { return kKind; }

    // OK: true with from and to set when every box holds an integer in its range. Otherwise the
    // message for the first failing box has been shown and focusBox names that box.
    bool accept();

    std::array<std::string, kBoxCount> boxes;
    int focusBox = kNoBox;  // kNoBox: the focus is on OK
    platform::LocalTime from;
    platform::LocalTime to;

  private:
    ui::Ui& ui_;
};

// Seconds since 1970 (UTC) of a local date and time, with the daylight-saving rule of that date.
// A day beyond the month's end rolls over into the next month; a moment the conversion cannot
// express as a non-negative 32-bit count gives -1.
int32_t validityTimeOf(const platform::LocalTime& local);
