// UTF-8, UTF-16 and wide text conversions.
#include "foundation/text_convert.h"

namespace {

// Length of the valid UTF-8 sequence at `p` (0 when it is not one) and its code point.
size_t decodeUtf8(const unsigned char* p, size_t left, char32_t& cp)
{
    const unsigned char c = p[0];
    size_t len;
    // The smallest code point that needs this length; anything lower was encoded with too many
    // bytes.
    char32_t min;
    if (c < 0x80) {
        cp = c;
        return 1;
    } else if ((c & 0xE0) == 0xC0) {
        len = 2, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4, cp = c & 0x07, min = 0x10000;
    } else {
        // A continuation byte (0x80 to 0xBF) or 0xF8 and above cannot start a sequence.
        return 0;
    }
    // Checked before the loop, which would otherwise read past the end of a text cut off
    // mid-sequence.
    if (left < len)
        return 0;
    for (size_t i = 1; i < len; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes 0xE9.
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // C0 AF, for example, decodes to 0x2F, below the 0x80 that two bytes require, and is refused.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

}

void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // 0x20AC takes this branch and becomes E2 82 AC.
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | ((cp >> 18) & 0x07));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

std::wstring toWide(std::string_view utf8)
{
    std::wstring out;
    // No sequence gives more wide characters than it has bytes, so this is enough for the whole
    // result.
    out.reserve(utf8.size());
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp;
        const size_t len = decodeUtf8(p + i, utf8.size() - i, cp);
        // Just one byte is given up and decoding resumes at the next: C3 41 gives 0xC3, then 'A'.
        if (len == 0) {
            out += wchar_t(p[i]); // not UTF-8: take the byte as Latin-1
            ++i;
        } else {
            out += wchar_t(cp);
            i += len;
        }
    }
    return out;
}

std::string toNarrow(std::wstring_view wide)
{
    std::string out;
    out.reserve(wide.size());
    for (wchar_t w : wide)
        appendUtf8(out, char32_t(uint32_t(w) > 0x10FFFF ? 0xFFFD : uint32_t(w)));
    return out;
}

std::u16string toUtf16(std::wstring_view wide)
{
    std::u16string out;
    out.reserve(wide.size());
    for (wchar_t w : wide) {
        uint32_t cp = uint32_t(w);
        if (cp > 0x10FFFF)
            cp = 0xFFFD;
        if (cp >= 0x10000) {
            // The remaining 20 bits are split in two halves of ten: 0x1F600 leaves 0xF600, which
            // gives D83D and DE00.
            cp -= 0x10000;
            out += char16_t(0xD800 | (cp >> 10));
            out += char16_t(0xDC00 | (cp & 0x3FF));
        } else {
            out += char16_t(cp);
        }
    }
    return out;
}

std::wstring fromUtf16(std::u16string_view utf16)
{
    std::wstring out;
    assignFromUtf16(out, utf16);
    return out;
}

void assignFromUtf16(std::wstring& out, std::u16string_view utf16)
{
    out.clear();
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        const char16_t u = utf16[i];
        // Only a high surrogate directly followed by a low one is joined, D83D DE00 giving
        // 0x1F600; a lone one is copied as it stands. The length test guards the look at the next
        // unit.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
            out += wchar_t(0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(utf16[i + 1]) - 0xDC00));
            // Passes over the low surrogate, which has already been used.
            ++i;
        } else {
            out += wchar_t(u);
        }
    }
}
