// Pictures of windows for the GUI tests: what the screen shows of a window, saved as a BMP file.
#pragma once

#include <windows.h>

#include <string>

// Brings the window to the front, lets it paint, and writes its screen area to path.
bool saveWindowPicture(HWND window, const std::string& path);
