// Hexadecimal colour texts: the strict reader that reports mistakes and the lenient one of settings files.
#include "foundation/colour_text.h"

namespace {

// The lenient digit value of hexToColor: no check, as settings files always carried it.
uint32_t looseDigit(wchar_t c)
{
    const auto u = uint32_t(c);
    if (c < L':')
        return u - uint32_t(L'0');
    if (c < L'K')
        return u - 55u;
    return u - 87u;
}

bool isHexDigit(wchar_t c)
{
    return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F');
}

}

unsigned hexDigitValue(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return unsigned(c - L'0');
    if (c >= L'a' && c <= L'f')
        return unsigned(c - L'a' + 10);
    if (c >= L'A' && c <= L'F')
        return unsigned(c - L'A' + 10);
    return 0;
}

uint32_t hexToColor(std::wstring_view text)
{
    if (text.size() != 8 && text.size() != 6)
        return 0xFFFFFFFFu;
    uint32_t colour = text.size() == 6 ? 0xFFu : 0u;
    for (size_t i = 0; i < text.size(); i += 2) {
        // A bad digit spoils only its own channel.
        const uint32_t byte = (looseDigit(text[i]) * 16u + looseDigit(text[i + 1])) & 0xFFu;
        colour = (colour << 8) | byte;
    }
    return colour;
}

uint32_t parseColorText(std::wstring_view text, uint32_t& colour)
{
    if (!text.empty() && text.front() == L'#')
        text.remove_prefix(1);
    for (wchar_t c : text)
        if (!isHexDigit(c))
            throw ColorTextError("contained non-hex characters");
    const size_t n = text.size();
    if (n != 3 && n != 4 && n != 6 && n != 8)
        throw ColorTextError("was not 3, 4, 6 or 8 characters long");

    const bool shortForm = n <= 4;
    const size_t digitsPerByte = shortForm ? 1 : 2;
    uint32_t value = (n == 3 || n == 6) ? 0xFFu : 0u; // the alpha of the forms without one
    for (size_t i = 0; i < n; i += digitsPerByte) {
        const unsigned byte = shortForm ? hexDigitValue(text[i]) << 4
                                        : hexDigitValue(text[i]) << 4 | hexDigitValue(text[i + 1]);
        value = (value << 8) | byte;
    }
    colour = value;
    return value;
}
