// A mark that a program holds while it runs, so that another program can tell it is running (the
// uninstaller asks for the windowed signer to be closed first).
#pragma once

#include <string>

namespace platform {

class RunningMark {
  public:
    // Holds the mark named name until destroyed; several holders may share one name.
    explicit RunningMark(const std::string& name);
    ~RunningMark();
    RunningMark(const RunningMark&) = delete;
    RunningMark& operator=(const RunningMark&) = delete;

  private:
    void* handle_ = nullptr;  // a mutex on Windows, an open lock file elsewhere
};

// True while some process of this session holds the mark.
bool isRunningMarkHeld(const std::string& name);

}  // namespace platform
