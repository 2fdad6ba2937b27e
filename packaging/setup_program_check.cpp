#include "packaging/setup_program_check.h"

#include <vector>

#include "install/payload_reader.h"

namespace {

// The name as Windows would look it up below the unpacking folder: one kind of slash, no
// leading ".\", upper case.
std::string comparable(const std::string& name) {
    std::string out;
    for (char c : name) {
        if (c == '/') c = '\\';
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        out += c;
    }
    while (out.compare(0, 2, ".\\") == 0) out.erase(0, 2);
    return out;
}

}  // namespace

SetupProgramCheck checkSetupProgram(const std::string& zipPath, const std::string& program) {
    if (program.empty() || program[0] == '\\' || program[0] == '/' ||
        (program.size() > 1 && program[1] == ':'))
        return SetupProgramCheck::Unknown;
    std::vector<std::string> members;
    if (!install::ListPayloadMembers(zipPath, members)) return SetupProgramCheck::Unknown;
    const std::string wanted = comparable(program);
    for (const std::string& m : members) {
        if (comparable(m) == wanted) return SetupProgramCheck::Held;
    }
    return SetupProgramCheck::Missing;
}
