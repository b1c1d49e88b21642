// Reading data files as lines of text: UTF-8 or UTF-16 (either byte order, with or without byte-order mark),
// "//" comments and blank lines dropped.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/text_convert.h"

// One kept line and the number of the file line it came from (1 for the first).
struct NumberedLine {
    std::wstring text;
    int line = 0;
};

enum TextLineFlags : unsigned {
    TEXT_TRIM = 1,              // trim each line of blanks, tabs, CR and LF
    TEXT_CUT_COMMENTS = 2,      // with TEXT_TRIM: cut each line at its first "//"
    TEXT_SEMICOLON_BREAKS = 4,  // ';' ends a line too
    TEXT_REFUSE_ODD_UTF16 = 8,  // a UTF-16 file of odd size fails instead of losing its last byte
};

// Data files are untrusted: the readers take in at most this many bytes and refuse a longer (or endless) file
// before it can exhaust memory. No data file of the game comes near it; a loader of a small file passes less.
inline constexpr size_t textFileSizeLimit = size_t(16) << 20;

// The readers below share these rules. The path is UTF-8; when nothing exists there, a file whose name matches
// without regard to case in the same folder is read. They return false, leaving `out` as it was, for a missing or
// unreadable file, for one shorter than 2 bytes and for one longer than `maxBytes`; they never log, so the loader
// reports in its own words.
// A byte-order mark is not part of the first line. Lines end at LF or CR; "//" starts a comment anywhere in a line
// (inside quotes too); lines are trimmed and empty lines dropped. `out` is cleared first.
bool readTextLines(const std::string& path, std::vector<std::string>& out, size_t maxBytes = textFileSizeLimit);
bool readTextLinesWide(const std::string& path, std::vector<std::wstring>& out,
                       size_t maxBytes = textFileSizeLimit);
inline bool readTextLines(const std::string& path, std::vector<std::wstring>& out,
                          size_t maxBytes = textFileSizeLimit)
{
    return readTextLinesWide(path, out, maxBytes);
}

// The same with the processing chosen by TextLineFlags; loaders of descriptor files use TEXT_TRIM |
// TEXT_CUT_COMMENTS. Without TEXT_TRIM a line is kept when it holds anything at all. With TEXT_SEMICOLON_BREAKS a
// ';' ends a line but does not count as a new file line.
bool readTextLinesNumbered(const std::string& path, unsigned flags, std::vector<NumberedLine>& out,
                           size_t maxBytes = textFileSizeLimit);

// The same line rules over text already in memory (a file the engine opened): `out` is cleared first.
void splitTextLinesNumbered(std::wstring_view text, unsigned flags, std::vector<NumberedLine>& out);

// A text file's bytes as wide text: UTF-8, or UTF-16 in either byte order (by its byte-order mark, or recognised
// by the zero bytes of its first code units), without the mark. The readers above decode this way.
std::wstring decodeText(std::string_view bytes);
