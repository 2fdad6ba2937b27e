// Unattended runs of the windowed installer programs report on standard error: the one they were
// given, else the console of the program that started them.
#pragma once

namespace install::win32 {

void attachStandardError();

}  // namespace install::win32
