/*
 * Turns named text settings into fields of a ServiceConfig. readConfigFile splits a line at its
 * first equals sign and hands both trimmed halves to applySetting, which picks the field by name,
 * checks the value and gives a reason when it refuses. The file reader puts the path and line
 * number before that reason and stops. Settings made before a refusal stay applied, and a repeated
 * name takes its last value, so the order of calls decides which source wins.
 */
#include "idservice/service_config.h"

#include <cstdio>
#include <fstream>

#include "idserver/id_server_settings.h"

namespace {

// Both bounds are inclusive. value may already be overwritten when the range test fails, so
// callers use it only after true.
bool number(const std::string& text, int64_t low, int64_t high, int64_t& value) {
    return parseDecimal(text, value) && value >= low && value <= high;
}

// The carriage return counts as a blank, so a file with CR LF line ends reads like one with LF.
// Text made of blanks alone gives an empty string.
std::string trim(const std::string& text) {
    size_t a = text.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    size_t b = text.find_last_not_of(" \t\r");
    return text.substr(a, b - a + 1);
}

}  // namespace

// Built on the first call and shared afterwards. applySetting does not consult this table, so a
// new setting needs both an entry here and a branch there. The defaults in brackets are plain text
// and do not follow a change in ServiceConfig or ServiceLimits.
const std::vector<std::pair<std::string, std::string>>& settingNames() {
    static const std::vector<std::pair<std::string, std::string>> kNames = {
        {"listen", "ADDRESS:PORT to accept requests on (127.0.0.1:8080)"},
        {"database", "sqlite:PATH or postgresql://... (required)"},
        {"outbox", "FOLDER that receives each mail as a file when no relay is set"},
        {"smtp-relay", "smtp://HOST:PORT of the mail relay"},
        {"port-file", "FILE to write the bound port to once requests are accepted"},
        {"notary-name", "the notary that requests must address (Brantoval Digital Notary)"},
        {"notary-mailbox", "that notary's mailbox"},
        {"mail-from", "the sender of the directory's mail"},
        {"notary-key", "the notary's key FILE, which signs /revoked.txt and the certificates"},
        {"notary-pass-file", "FILE holding its pass phrase, readable by its owner only"},
        {"issue", "confirmed|review: certify on confirmation or on approve (confirmed)"},
        {"confirm-constant", "16 hexadecimal digits opening each confirmation code"},
        {"confirm-modulus", "the modulus of the confirmation numbers"},
        {"confirm-residue", "the residue they leave"},
        {"max-body-bytes", "largest request body accepted (22000)"},
        {"max-connections", "connections waiting at most before 503 (512)"},
        {"threads", "connections served at the same time (64)"},
        {"requests-per-minute", "per peer address, 0 for none (600)"},
        {"request-seconds", "time for a whole request to arrive (10)"},
        {"idle-seconds", "longest silence within a request (5)"},
    };
    return kNames;
}

bool applySetting(ServiceConfig& c, const std::string& name, const std::string& value,
                  std::string& error) {
    int64_t n = 0;
    // Returns false each time, so a branch can set the error and leave in one statement.
    auto bad = [&](const char* what) {
        error = "--" + name + ": " + what;
        return false;
    };
    if (name == "listen") {
        // The last colon splits, so an IPv6 address keeps its own: "[::1]:8080" gives host "::1"
        // and port 8080. Port 0 passes too, which by the usual socket rule lets the system choose
        // one.
        size_t colon = value.rfind(':');
        if (colon == std::string::npos || colon == 0 ||
            !number(value.substr(colon + 1), 0, 65535, n)) {
            return bad("expected ADDRESS:PORT");
        }
        c.listenHost = value.substr(0, colon);
        if (c.listenHost.size() > 2 && c.listenHost.front() == '[' && c.listenHost.back() == ']') {
            c.listenHost = c.listenHost.substr(1, c.listenHost.size() - 2);
        }
        c.listenPort = static_cast<int>(n);
    } else if (name == "database") {
        c.database = value;
    } else if (name == "outbox") {
        c.outbox = value;
    } else if (name == "smtp-relay") {
        // A search from position 0 with rfind can match only at the start, so this is a prefix
        // test. Host and port are not looked at here.
        if (value.rfind("smtp://", 0) != 0 && value.rfind("smtps://", 0) != 0) {
            return bad("expected smtp://HOST:PORT");
        }
        c.smtpRelay = value;
    } else if (name == "port-file") {
        c.portFile = value;
    } else if (name == "notary-key") {
        c.notaryKeyFile = value;
    } else if (name == "notary-pass-file") {
        c.notaryPassFile = value;
    } else if (name == "issue") {
        if (value == "confirmed") {
            c.policy.issue = IssuePolicy::Confirmed;
        } else if (value == "review") {
            c.policy.issue = IssuePolicy::Review;
        } else {
            error = "--issue takes confirmed or review, not " + value;
            return false;
        }
        // policy.issue alone cannot tell a value that was given from an initial one.
        c.issueGiven = true;
    } else if (name == "notary-name") {
        c.policy.notaryName = value;
    } else if (name == "notary-mailbox") {
        c.policy.notaryMailbox = value;
    } else if (name == "mail-from") {
        c.policy.mailFrom = value;
    } else if (name == "confirm-constant") {
        if (!parseConfirmConstant(value, c.policy.confirmConstant)) {
            return bad("expected 16 hexadecimal digits");
        }
    } else if (name == "confirm-modulus") {
        // Zero is refused because a remainder by zero is undefined.
        if (!number(value, 1, INT64_MAX, n)) return bad("expected a positive number");
        c.policy.confirmModulus = n;
    } else if (name == "confirm-residue") {
        if (!number(value, 0, INT64_MAX, n)) return bad("expected a number");
        c.policy.confirmResidue = n;
    } else if (name == "max-body-bytes") {
        if (!number(value, 64, 100000000, n)) return bad("expected a number of bytes");
        c.limits.maxBodyBytes = static_cast<size_t>(n);
    } else if (name == "max-connections") {
        if (!number(value, 1, 1000000, n)) return bad("expected a number");
        c.limits.maxConnections = static_cast<size_t>(n);
    } else if (name == "threads") {
        if (!number(value, 1, 4096, n)) return bad("expected a number");
        c.limits.threads = static_cast<size_t>(n);
    } else if (name == "requests-per-minute") {
        // 0 is allowed, unlike in the other limits, because it means no limit. The upper bound
        // fits an int, so the cast loses nothing.
        if (!number(value, 0, 100000000, n)) return bad("expected a number");
        c.limits.requestsPerMinute = static_cast<int>(n);
    } else if (name == "request-seconds") {
        if (!number(value, 1, 3600, n)) return bad("expected seconds");
        c.limits.requestSeconds = static_cast<int>(n);
    } else if (name == "idle-seconds") {
        if (!number(value, 1, 3600, n)) return bad("expected seconds");
        c.limits.idleSeconds = static_cast<int>(n);
    } else {
        error = "unknown setting " + name;
        return false;
    }
    return true;
}

bool readConfigFile(ServiceConfig& config, const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read the config file " + path;
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counted before blank lines and comments are skipped, so the number in an error matches
        // the line in an editor.
        ++number;
        line = trim(line);
        if (line.empty() || line[0] == '#') continue;
        // Only the first equals sign splits, so a value may hold more of them, as a database
        // address with parameters does. A "#" further along the line belongs to the value.
        size_t eq = line.find('=');
        if (eq == std::string::npos) {
            error = path + ":" + std::to_string(number) + ": expected NAME = VALUE";
            return false;
        }
        std::string reason;
        if (!applySetting(config, trim(line.substr(0, eq)), trim(line.substr(eq + 1)), reason)) {
            error = path + ":" + std::to_string(number) + ": " + reason;
            return false;
        }
    }
    return true;
}
