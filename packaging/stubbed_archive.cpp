/*
 * Builds one output file by writing the deciphered stub, the options block and the ZIP bytes one
 * after another. BuildStubbedArchive checks the text lengths before it opens the output, so an
 * overlong text leaves an existing file untouched. From there on writeFile does the writing and
 * stops at the first failure, while closing and deleting the output stay with its caller.
 */
#include "packaging/stubbed_archive.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "crypto/des.h"
#include "packaging/stub_key.h"
#include "platform/files.h"

namespace {

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

constexpr size_t kCopyBlock = 65536;

bool writeAll(FILE* out, const void* bytes, size_t n) {
    return n == 0 || std::fwrite(bytes, 1, n, out) == n;
}

bool writeFile(const std::string& stubPath, uint8_t flags, int textCount, const std::string* texts,
               const std::string& zipPath, FILE* out, const uint8_t* key) {
    std::vector<uint8_t> stub(kMaxStubBytes);
    {
        File in(std::fopen(stubPath.c_str(), "rb"));
        if (!in) return false;
        size_t n = std::fread(stub.data(), 1, stub.size(), in.get());
        if (std::ferror(in.get())) return false;
        stub.resize(n);
    }
    // An empty stub would make a file that runs nothing: the installation is incomplete.
    if (stub.empty()) return false;
    // The count is in whole 8-byte blocks: of a 20-byte stub the first 16 bytes are deciphered and
    // the last 4 are written as read.
    desCbcDecrypt(key, stub.data(), stub.size() / 8);
    if (!writeAll(out, stub.data(), stub.size())) return false;

    std::vector<uint8_t> block{flags};
    // All lengths precede the first text: flags 1 with "ab" and "c" give 1, 2, 1, 'a', 'b', 'c'.
    for (int i = 0; i < textCount; ++i) block.push_back(static_cast<uint8_t>(texts[i].size()));
    for (int i = 0; i < textCount; ++i) block.insert(block.end(), texts[i].begin(), texts[i].end());
    if (!writeAll(out, block.data(), block.size())) return false;

    File zip(std::fopen(zipPath.c_str(), "rb"));
    if (!zip) return false;
    std::vector<uint8_t> buffer(kCopyBlock);
    for (;;) {
        size_t n = std::fread(buffer.data(), 1, buffer.size(), zip.get());
        if (std::ferror(zip.get()) || !writeAll(out, buffer.data(), n)) return false;
        // A short read without an error is the end of the ZIP; one of exactly 65536 bytes takes a
        // second, empty read, which writeAll accepts.
        if (n < buffer.size()) return true;
    }
}

}  // namespace

bool BuildStubbedArchive(const std::string& stubPath, uint8_t flags, int textCount,
                         const std::string* texts, const std::string& zipPath,
                         const std::string& outputPath, const uint8_t* key) {
    for (int i = 0; i < textCount; ++i) {
        if (texts[i].size() > kMaxOptionTextBytes) return false;
    }
    FILE* out = std::fopen(outputPath.c_str(), "wb");
    if (!out) return false;
    bool ok =
        writeFile(stubPath, flags, textCount, texts, zipPath, out, key ? key : builtInStubKey());
    // fclose stands first so that it runs even after a failure; it can also report buffered bytes
    // that did not reach the disk.
    ok = std::fclose(out) == 0 && ok;
    if (!ok) platform::deleteFile(outputPath);
    return ok;
}
