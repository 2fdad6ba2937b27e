/*
 * Runs the dialog that puts files or a wild-card pattern into the signing window's file list.
 * browseAndAdd unpacks the stored filter block into dialog filters, shows the dialog and turns
 * each choice into a list entry, shortened by relativeToDefaultFolder and placed by
 * appendFileListEntry. A wild-card choice also goes back into the stored block through
 * insertFilterPattern, so the next dialog can offer it as a filter. The block is a packed buffer,
 * so it is edited by unpacking it into pairs and packing them again.
 */
#include "signer/add_files.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include "platform/path_utils.h"
#include "signer/help_topics.h"
#include "signer/signing_window.h"

namespace {

using Pair = std::pair<std::string, std::string>;

// The pairs of a filter buffer up to its empty text (or its end).
std::vector<Pair> pairsOf(const FileFilterList& filters) {
    std::vector<Pair> pairs;
    size_t at = 0;
    auto text = [&](std::string& out) {
        size_t end = at;
        while (end < filters.size() && filters[end] != '\0') ++end;
        out.assign(filters.data() + at, end - at);
        at = end + 1;
        // True only for a text that is not empty and has its closing zero inside the buffer; a
        // pair lacking either is dropped and ends the list.
        return !out.empty() && end < filters.size();
    };
    for (;;) {
        Pair p;
        if (!text(p.first) || !text(p.second)) break;
        pairs.push_back(std::move(p));
    }
    return pairs;
}

std::vector<ui::FileFilter> dialogFilters(const FileFilterList& filters) {
    std::vector<ui::FileFilter> out;
    for (Pair& p : pairsOf(filters)) out.push_back({std::move(p.first), std::move(p.second)});
    return out;
}

std::string undoubledBackslashes(std::string path) {
    for (size_t at; (at = path.find("\\\\")) != std::string::npos;) path.erase(at, 1);
    return path;
}

std::string lastComponent(const std::string& path) {
    // Without a separator cut reaches 0 and the whole path is the result; "pics\*.jpg" gives
    // "*.jpg".
    size_t cut = path.size();
    while (cut > 0 && path[cut - 1] != '\\' && path[cut - 1] != '/') --cut;
    return path.substr(cut);
}

}  // namespace

std::string relativeToDefaultFolder(const std::string& path, const std::string& defaultFolder) {
    // The length check keeps std::equal from reading past the end of path.
    if (defaultFolder.empty() || path.size() < defaultFolder.size()) return path;
    bool same =
        std::equal(defaultFolder.begin(), defaultFolder.end(), path.begin(), [](char a, char b) {
            // tolower is undefined for negative values other than EOF, which a plain char may hold
            // for non-ASCII letters, hence the casts.
            return std::tolower(static_cast<unsigned char>(a)) ==
                   std::tolower(static_cast<unsigned char>(b));
        });
    // With the folder "C:\Work\" the path "c:\work\a.txt" comes back as "a.txt".
    return same ? path.substr(defaultFolder.size()) : path;
}

std::string wildCardFieldText(const std::string& folder, const std::string& nameText,
                              const std::string& filterPattern, const std::string& defaultFolder) {
    // With folder and default folder both "C:\Work\" and the pattern "*.txt", a name without "*"
    // gives "*.txt".
    std::string text = withTrailingSeparator(folder) +
                       (nameText.find('*') != std::string::npos ? nameText : filterPattern);
    return relativeToDefaultFolder(text, defaultFolder);
}

void appendFileListEntry(std::string& filesText, const std::string& entry) {
    std::string quoted = entry.find(' ') != std::string::npos ? "\"" + entry + "\"" : entry;
    size_t lineStart = filesText.rfind('\n');
    // Quotes count towards the length but the joining blank does not: after a line of 40
    // characters an entry of 9 stays on it and one of 10 starts a new line.
    size_t lastLine =
        lineStart == std::string::npos ? filesText.size() : filesText.size() - lineStart - 1;
    filesText += (lastLine + quoted.size() > kFileListLineLength ? "\r\n" : " ") + quoted;
}

bool insertFilterPattern(FileFilterList& filters, const std::string& pattern) {
    if (pattern.empty()) return false;
    std::vector<Pair> pairs = pairsOf(filters);
    for (const Pair& p : pairs) {
        if (p.second == pattern) return false;
    }
    std::vector<Pair> arranged;
    if (!pairs.empty()) arranged.push_back(pairs.front());
    arranged.emplace_back(pattern, pattern);
    arranged.insert(arranged.end(), pairs.begin() + (pairs.empty() ? 0 : 1), pairs.end());

    // Built apart from filters, so a refusal leaves the caller's list as it was; the zeros also
    // supply the empty text that ends the list.
    FileFilterList out{};
    size_t at = 0;
    for (size_t i = 0; i < arranged.size(); ++i) {
        const Pair& p = arranged[i];
        // Both texts count with their zeros: "All Files (*)" with "*" takes 13 + 1 + 1 + 1 = 16
        // bytes, and a new "*.txt" pair behind it ends at 28.
        size_t end = at + p.first.size() + 1 + p.second.size() + 1;
        // The first pair and the new one must fit too, or the buffer would overflow.
        if (end > kFilterListKeptBytes) {
            if (i <= 1) return false;
            // Leaves out this pair and all after it, even a shorter one that would fit.
            break;
        }
        std::copy(p.first.begin(), p.first.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
        at += p.first.size() + 1;
        std::copy(p.second.begin(), p.second.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
        at += p.second.size() + 1;
    }
    filters = out;
    return true;
}

void browseAndAdd(SigningWindow& w) {
    AppSettings& s = w.settings();
    ui::Ui& ui = w.userInterface();
    std::vector<ui::FileFilter> filters = dialogFilters(s.fileFilters);
    const std::string defaultFolder = s.DefZIPCurDir;

    ui::FileDialogRequest request;
    request.title = "Add Files to be Compressed";
    request.filters = filters;
    request.initialFolder = w.defaultFolder;
    request.allowMultiple = true;
    request.mustExist = true;
    request.okButtonText = "Add";
    request.selectionBufferSize = kAddFilesBufferSize;
    request.wildCardLabel = "File Name with Wild Cards:";
    request.addAllButtonText = "Add All (wiith wild cards)";
    request.helpTopic = kHelpSigningWindow;
    request.wildCardText = [filters, defaultFolder](const std::string& folder,
                                                    const std::string& nameText, int index) {
        std::string pattern = index >= 0 && static_cast<size_t>(index) < filters.size()
                                  ? filters[static_cast<size_t>(index)].pattern
                                  : std::string();
        return wildCardFieldText(folder, nameText, pattern, defaultFolder);
    };

    ui::FileDialogResult result;
    // A refusal with error 0 shows no message; in each case here the file list and the folder stay
    // as they were.
    if (!ui.chooseOpenFile(request, result)) {
        if (result.error == ui::kFileDialogBufferTooSmall) {
            ui.showMessage(
                message("You have selected too many files.\nPlease select less and try again.",
                        "Too Many Files Selected", ui::Icon::Warning));
        } else if (result.error != 0) {
            ui.showMessage(message("Error opening files!", "File Open Error", ui::Icon::Warning));
        }
        return;
    }
    if (result.addAll) {
        std::string pattern =
            result.filterIndex >= 0 && static_cast<size_t>(result.filterIndex) < filters.size()
                ? filters[static_cast<size_t>(result.filterIndex)].pattern
                : std::string();
        std::string entry =
            wildCardFieldText(result.folder, result.nameText, pattern, defaultFolder);
        appendFileListEntry(w.filesText, entry);
        w.defaultFolder = withTrailingSeparator(result.folder);
        // The entry goes in unquoted, because quotes are added only inside appendFileListEntry; a
        // pattern already listed changes nothing.
        insertFilterPattern(s.fileFilters, lastComponent(entry));
    } else {
        for (const std::string& path : result.paths) {
            appendFileListEntry(w.filesText,
                                relativeToDefaultFolder(undoubledBackslashes(path), defaultFolder));
        }
        if (!result.folder.empty()) w.defaultFolder = withTrailingSeparator(result.folder);
    }
    if (w.changed) w.changed();
}
