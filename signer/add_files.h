// Browse and Add: the multi-selection dialog that adds files, or a wild-card pattern, to the
// signing window's file list.
#pragma once

#include <string>

#include "signer/filter_file.h"

class SigningWindow;

inline constexpr size_t kAddFilesBufferSize = 50000;
// A line of the file list grows up to this many characters before the next entry starts a new one.
inline constexpr size_t kFileListLineLength = 49;
// A filter pair that moves behind an inserted one is kept only if it ends within this many bytes.
inline constexpr size_t kFilterListKeptBytes = 497;

// The button "&Browse and Add".
void browseAndAdd(SigningWindow& window);

// path without defaultFolder at its front, when it begins with it (compared without regard to
// case).
std::string relativeToDefaultFolder(const std::string& path, const std::string& defaultFolder);

// What the dialog's wild-card field shows: folder (with its separator) followed by nameText when
// it holds "*", else by the chosen filter's pattern, made relative to defaultFolder.
std::string wildCardFieldText(const std::string& folder, const std::string& nameText,
                              const std::string& filterPattern, const std::string& defaultFolder);

// Appends one entry (quoted when it holds a blank) to the list: after CR LF when the list's last
// line and the entry together exceed kFileListLineLength characters, else after one blank.
void appendFileListEntry(std::string& filesText, const std::string& entry);

// Inserts the pair (pattern, pattern) second in the filter list unless a pair with exactly that
// pattern is there. The pairs behind it are kept while each ends within kFilterListKeptBytes
// bytes; the rest of the buffer becomes zero bytes. False when nothing was inserted.
bool insertFilterPattern(FileFilterList& filters, const std::string& pattern);
