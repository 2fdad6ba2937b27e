// testkit post: one HTTP POST with the client's settings from the settings store.
#include <cstdio>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "keystore/settings_location.h"
#include "platform/socket.h"
#include "web/http_post.h"
#include "web/web_settings.h"
#include "tests/tools/testkit/testkit.h"

namespace {

bool readWhole(const std::string& path, std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    // fread() gives 0 both at the end and on an error. ferror() tells which, and must be asked
    // before fclose() ends the stream.
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

int post(const testkit::Args& args) {
    std::string url = args.at(0, "URL");
    int64_t port = args.getNumber("port");
    // Checked before the cast to 16 bits, which would otherwise turn 65616 into port 80 without
    // notice.
    if (port < 0 || port > 65535) testkit::fail("--port needs a number from 0 to 65535");
    std::string body;
    std::string bodyPath = args.get("body");
    if (!readWhole(bodyPath, body)) testkit::fail("cannot read " + bodyPath);

    platform::startSockets();
    // The settings must be applied before HttpPost(), which is not given them as an argument.
    applyWebSettings(loadWebSettings(platform::SettingsKey::open(kSettingsRoot, kSettingsKeyPath)));
    std::string reply;
    int result = HttpPost(body, url, static_cast<uint16_t>(port), reply);
#ifdef _WIN32
    // Text already buffered has to leave before the mode changes, or it would be written under the
    // new mode.
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);  // the reply's bytes as received
#endif
    std::printf("%d\n", result);
    std::fwrite(reply.data(), 1, reply.size(), stdout);
    // The exit code is 0 even for a failed post; callers read the result from the first printed
    // line.
    return 0;
}

}  // namespace

TESTKIT_COMMAND("post",
                "post URL --port N --body FILE: posts the file's bytes with the HTTP client; "
                "prints the result code on a line, then the reply text",
                post);
