// Reading a port number from an edit box.
#include <gtest/gtest.h>

#include <optional>

#include "menus/number_text.h"

namespace {

// Checks parseShortNumber against a table: dots, commas and one leading minus are passed over,
// while an x or a later minus ends the number, so "8-0" gives 8. Above 65535 there is no value.
TEST(NumberText, ParseShortNumberReadsDigitsAndRefusesWhatDoesNotFit)
{
    const struct {
        const char* text;
        std::optional<uint16_t> value;
    } cases[] = {
        {"12100", 12100}, {"12.100", 12100}, {"12,100", 12100}, {"-80", 80}, {"80x1", 80}, {"8-0", 8},
        {"", 0},          {"x80", 0},        {"65535", 65535},  {"65536", std::nullopt},
        {"70000", std::nullopt}, {"99999999999", std::nullopt}, {"--5", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseShortNumber(c.text), c.value);
    }
}

}
