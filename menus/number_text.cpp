// Reading a port number from an edit box.
#include "menus/number_text.h"

// Works left to right and gives up at the first running value above 65535; with that test after
// every digit, the value stays at or below 655359 and cannot wrap.
std::optional<uint16_t> parseShortNumber(std::string_view text)
{
    uint32_t value = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ',' || c == '.' || (c == '-' && i == 0))
            continue;
        if (c < '0' || c > '9')
            break;
        value = value * 10 + uint32_t(c - '0');
        if (value > 0xFFFF)
            return std::nullopt;
    }
    return uint16_t(value);
}
