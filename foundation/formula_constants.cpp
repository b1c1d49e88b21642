// Loading the formula-constants file ("Name: value" lines) into the constant table.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/formula.h"
#include "foundation/internal/formula_internal.h"
#include "foundation/log.h"
#include "foundation/text_convert.h"

namespace {

// A constants file is a few lines; anything this large is not one, and is not read into memory.
constexpr std::streamoff maxFileSize = 16 << 20;

bool readFileBytes(const std::string& path, std::string& bytes)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0 || size > maxFileSize) {
        logError("%s: not a formula constants file (%lld bytes)\n", path.c_str(), static_cast<long long>(size));
        return false;
    }
    in.seekg(0);
    bytes.resize(size_t(size));
    in.read(bytes.data(), size);
    return bool(in) || in.eof();
}

// UTF-16 (either byte order) when the text starts with its byte-order mark, else UTF-8 with or without one.
std::wstring decodeText(const std::string& bytes)
{
    const auto byteAt = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const bool little = bytes.size() >= 2 && byteAt(0) == 0xFF && byteAt(1) == 0xFE;
    const bool big = bytes.size() >= 2 && byteAt(0) == 0xFE && byteAt(1) == 0xFF;
    if (little || big) {
        std::u16string units;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) // an odd last byte is ignored
            units.push_back(char16_t(little ? byteAt(i) | byteAt(i + 1) << 8 : byteAt(i) << 8 | byteAt(i + 1)));
        return fromUtf16(units);
    }
    std::string_view text(bytes);
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    return toWide(text);
}

constexpr const wchar_t* blanks = L" \t\r\n";

std::wstring_view trim(std::wstring_view text)
{
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::wstring_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The kept lines: split at CR and LF, "//" comments cut, trimmed, blank lines dropped.
std::vector<std::wstring> splitLines(std::wstring_view text)
{
    std::vector<std::wstring> lines;
    while (!text.empty()) {
        const size_t end = std::min(text.find_first_of(L"\r\n"), text.size());
        std::wstring_view line = text.substr(0, end);
        line = trim(line.substr(0, line.find(L"//")));
        if (!line.empty())
            lines.emplace_back(line);
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return lines;
}

}

void loadFormulaConstants(const std::string& path)
{
    std::string bytes;
    if (!readFileBytes(path, bytes))
        return;
    NamedRegistry<float>& constants = formulaConstants();
    for (const std::wstring& line : splitLines(decodeText(bytes))) {
        const size_t colon = line.find(L':');
        if (colon == std::wstring::npos)
            continue;
        const std::wstring_view view(line);
        const std::wstring key(trim(view.substr(0, colon)));
        getOrAddNamedFloat(constants, key).value = formula_detail::readDecimal(trim(view.substr(colon + 1)));
    }
}
