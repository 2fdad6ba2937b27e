/*
 * Readies the standard streams and reads single keys from the terminal. readConsoleKey leaves line
 * mode only for the length of one key and then puts the saved terminal settings back.
 */
#include "platform/console.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

// With a gap here, a file opened later could land on descriptor 0, 1 or 2 and be taken for a
// standard stream.
void ensureStandardStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1) continue;
        // open returns the lowest free descriptor, which is this one.
        int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) ::close(opened);
    }
}

bool standardInputIsConsole() { return isatty(STDIN_FILENO) == 1; }

bool standardInputIsFile() {
    struct stat st {};
    return fstat(STDIN_FILENO, &st) == 0 && S_ISREG(st.st_mode);
}

void makeStandardInputBinary() {}

int readConsoleKey() {
    struct termios saved {};
    bool raw = tcgetattr(STDIN_FILENO, &saved) == 0;
    // tcgetattr fails when input is no terminal; the byte is then read with no settings touched.
    if (raw) {
        struct termios t = saved;
        t.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        t.c_iflag &= static_cast<tcflag_t>(~ICRNL);
        t.c_cc[VMIN] = 1;
        t.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSANOW, &t);
    }
    unsigned char c = 0;
    ssize_t n = read(STDIN_FILENO, &c, 1);
    int key = n == 1 ? c : kKeyEnd;
    if (key == '\n') key = kKeyEnter;
    // An escape sequence (arrow keys and the like) is one extended key, not an ESC press.
    if (key == kKeyEscape && raw) {
        struct termios t {};
        tcgetattr(STDIN_FILENO, &t);
        t.c_cc[VMIN] = 0;
        // The read now waits at most a tenth of a second, so a lone ESC press is still returned as
        // itself.
        t.c_cc[VTIME] = 1;
        tcsetattr(STDIN_FILENO, TCSANOW, &t);
        unsigned char rest[8];
        ssize_t more = read(STDIN_FILENO, rest, sizeof rest);
        // The sequence ESC [ A gives 256 + 91 ('[') = 347.
        if (more > 0) key = 256 + rest[0];
    }
    if (raw) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    return key;
}

}  // namespace platform
