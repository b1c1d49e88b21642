// The line readers of data files: encoding detection, line splitting and the per-line processing.
#include "foundation/text_file.h"

#include "foundation/paths.h"
#include "foundation/safe_files.h"
#include "foundation/tokenizer.h"

namespace {

enum class Encoding { Utf8, Utf16LE, Utf16BE };

// A file without byte-order mark is UTF-16 when its first 32 bytes hold a zero byte: UTF-8 text never does, and
// UTF-16 text of mostly Latin letters has one in every code unit. The side with more zeros gives the byte order.
Encoding detectEncoding(std::string_view bytes, size_t& markSize)
{
    auto starts = [&](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
    markSize = 0;
    if (starts("\xEF\xBB\xBF")) {
        markSize = 3;
        return Encoding::Utf8;
    }
    if (starts("\xFF\xFE") || starts("\xFE\xFF")) {
        markSize = 2;
        return bytes[0] == '\xFF' ? Encoding::Utf16LE : Encoding::Utf16BE;
    }
    int zerosEven = 0, zerosOdd = 0;
    for (size_t i = 0; i < bytes.size() && i < 32; ++i)
        if (bytes[i] == 0)
            ++(i % 2 ? zerosOdd : zerosEven);
    if (zerosEven + zerosOdd == 0)
        return Encoding::Utf8;
    return zerosOdd >= zerosEven ? Encoding::Utf16LE : Encoding::Utf16BE;
}

std::wstring decodeUtf16(std::string_view bytes, bool bigEndian)
{
    std::u16string units(bytes.size() / 2, u'\0'); // an odd last byte is no code unit
    for (size_t i = 0; i < units.size(); ++i) {
        const auto lo = static_cast<unsigned char>(bytes[2 * i + (bigEndian ? 1 : 0)]);
        const auto hi = static_cast<unsigned char>(bytes[2 * i + (bigEndian ? 0 : 1)]);
        units[i] = char16_t(lo | (hi << 8));
    }
    return fromUtf16(units);
}

// Only regular files: a named pipe or a device under a data file's name would block the reader or never end.
bool readFileBytes(const std::string& path, size_t maxBytes, std::string& bytes)
{
    return readRegularFile(resolvePathNoCase(path), maxBytes, bytes) == FileProblem::none;
}

// The whole file as wide text, or false (see the header for when).
bool readWideText(const std::string& path, bool refuseOddUtf16, size_t maxBytes, std::wstring& text)
{
    std::string bytes;
    if (!readFileBytes(path, maxBytes, bytes) || bytes.size() < 2)
        return false;
    size_t markSize = 0;
    const Encoding encoding = detectEncoding(bytes, markSize);
    if (refuseOddUtf16 && encoding != Encoding::Utf8 && bytes.size() % 2)
        return false;
    text = decodeText(bytes);
    return true;
}

bool isLineBreak(wchar_t c) { return c == L'\n' || c == L'\r'; }

// A file line ends at LF, or at a CR that no LF follows (CR LF is one line end, not two).
bool endsFileLine(std::wstring_view text, size_t i)
{
    return text[i] == L'\n' || (text[i] == L'\r' && (i + 1 == text.size() || text[i + 1] != L'\n'));
}

// Calls `take(line, number)` for every non-empty run of text between separators. LF, CR LF and CR alone all count
// file lines alike; a ';' separator does not count.
template <class Take>
void splitLines(std::wstring_view text, bool semicolons, Take&& take)
{
    auto isSeparator = [&](wchar_t c) { return isLineBreak(c) || (semicolons && c == L';'); };
    int number = 1;
    size_t i = 0;
    while (i < text.size()) {
        size_t end = i;
        while (end < text.size() && !isSeparator(text[end]))
            ++end;
        if (end > i)
            take(text.substr(i, end - i), number);
        for (i = end; i < text.size() && isSeparator(text[i]); ++i)
            if (endsFileLine(text, i))
                ++number;
    }
}

std::wstring_view cutComment(std::wstring_view line)
{
    const size_t comment = line.find(L"//");
    return comment == line.npos ? line : line.substr(0, comment);
}

// The shared reader of the unnumbered forms: comments cut, lines trimmed, empty lines dropped.
template <class Keep>
bool readCleanLines(const std::string& path, size_t maxBytes, Keep&& keep)
{
    std::wstring text;
    if (!readWideText(path, false, maxBytes, text))
        return false;
    splitLines(text, false, [&](std::wstring_view line, int) {
        line = trimBlanks(cutComment(line));
        if (!line.empty())
            keep(line);
    });
    return true;
}

}

std::wstring decodeText(std::string_view bytes)
{
    size_t markSize = 0;
    const Encoding encoding = detectEncoding(bytes, markSize);
    const std::string_view body = bytes.substr(markSize);
    if (encoding == Encoding::Utf8)
        return toWide(body);
    return decodeUtf16(body, encoding == Encoding::Utf16BE);
}

bool readTextLines(const std::string& path, std::vector<std::string>& out, size_t maxBytes)
{
    std::vector<std::string> lines;
    if (!readCleanLines(path, maxBytes, [&](std::wstring_view line) { lines.push_back(toNarrow(line)); }))
        return false;
    out = std::move(lines);
    return true;
}

bool readTextLinesWide(const std::string& path, std::vector<std::wstring>& out, size_t maxBytes)
{
    std::vector<std::wstring> lines;
    if (!readCleanLines(path, maxBytes, [&](std::wstring_view line) { lines.emplace_back(line); }))
        return false;
    out = std::move(lines);
    return true;
}

bool readTextLinesNumbered(const std::string& path, unsigned flags, std::vector<NumberedLine>& out, size_t maxBytes)
{
    std::wstring text;
    if (!readWideText(path, flags & TEXT_REFUSE_ODD_UTF16, maxBytes, text))
        return false;
    splitTextLinesNumbered(text, flags, out);
    return true;
}

void splitTextLinesNumbered(std::wstring_view text, unsigned flags, std::vector<NumberedLine>& out)
{
    out.clear();
    splitLines(text, flags & TEXT_SEMICOLON_BREAKS, [&](std::wstring_view line, int number) {
        if (flags & TEXT_TRIM) {
            if (flags & TEXT_CUT_COMMENTS)
                line = cutComment(line);
            line = trimBlanks(line);
        }
        if (!line.empty())
            out.push_back({std::wstring(line), number});
    });
}
