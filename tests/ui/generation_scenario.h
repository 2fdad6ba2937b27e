// The GUI scenario of signature generation, run by the GUI driver.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

// What the driver lends a scenario: its check list and its numbered pictures.
struct GuiReport {
    std::function<bool(bool ok, const std::string& what)> check;
    std::function<void(HWND window, const std::string& name)> screenshot;
};

// Generates signatures in vanemark.exe (vanecli.exe beside it signs with them).
void generationScenario(const std::string& vanemarkExe, const GuiReport& report);
