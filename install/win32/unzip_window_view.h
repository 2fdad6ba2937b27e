// The "Unzipping...." window as a real modeless progress window.
#pragma once

#include <windows.h>

#include <memory>

#include "install/payload_reader.h"

namespace install::win32 {

class UnzipWindowView : public UnzipWindow {
  public:
    // Constructor and destructor are defined in the source file, because unique_ptr can destroy a
    // Window only where that class is complete.
    UnzipWindowView();
    ~UnzipWindowView() override;
    void open(const std::string& title, const std::string& firstLine) override;
    void close() override;
    void setRange(int low, int high) override;
    void setPosition(int position) override;
    void setText(const std::string& text) override;

  private:
    class Window;
    // Null while there is no window.
    std::unique_ptr<Window> window_;
};

}  // namespace install::win32
