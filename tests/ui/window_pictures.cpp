#include "tests/ui/window_pictures.h"

#include <cstdio>
#include <vector>

namespace {

struct Capture {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;  // 24-bit rows, bottom up, each padded to 4 bytes
};

// What the screen shows of the window's area now.
Capture capture(HWND w) {
    Capture c;
    RECT r;
    GetWindowRect(w, &r);
    c.width = r.right - r.left;
    c.height = r.bottom - r.top;
    if (c.width <= 0 || c.height <= 0) return c;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, c.width, c.height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, c.width, c.height, screen, r.left, r.top, SRCCOPY);
    SelectObject(memory, old);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = c.width;
    info.bmiHeader.biHeight = c.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    int stride = (c.width * 3 + 3) & ~3;
    c.pixels.resize(static_cast<size_t>(stride) * static_cast<size_t>(c.height));
    GetDIBits(memory, bitmap, 0, static_cast<UINT>(c.height), c.pixels.data(), &info,
              DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return c;
}

bool write(const Capture& c, const std::string& path) {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = c.width;
    header.biHeight = c.height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof header;
    file.bfSize = file.bfOffBits + static_cast<DWORD>(c.pixels.size());
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(&file, sizeof file, 1, f) == 1 &&
              std::fwrite(&header, sizeof header, 1, f) == 1 &&
              std::fwrite(c.pixels.data(), 1, c.pixels.size(), f) == c.pixels.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

bool saveWindowPicture(HWND w, const std::string& path) {
    if (!w) return false;
    SetForegroundWindow(w);
    RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
    // The window's thread has handled the repaint once it answers; the screen has caught up once
    // two looks at it agree while the window is in front. A window that keeps changing (a moving
    // progress bar) is taken as it is after a while.
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(w, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &ignored);
    const DWORD start = GetTickCount();
    Capture last = capture(w);
    while (GetTickCount() - start < 400) {
        Sleep(50);
        Capture now = capture(w);
        bool front = GetForegroundWindow() == GetAncestor(w, GA_ROOT);
        bool settled = front && now.width == last.width && now.height == last.height &&
                       now.pixels == last.pixels;
        last = std::move(now);
        if (settled) break;
    }
    if (last.width <= 0 || last.height <= 0) return false;
    return write(last, path);
}
