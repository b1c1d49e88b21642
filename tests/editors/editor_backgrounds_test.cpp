// The editors' background list: what each kind of line gives, the fallback, and the opaque clear.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "editors/internal/editor_backgrounds.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_home.h"

namespace {

struct BackgroundCase {
    const char* what;
    std::string bytes; // empty: no file at all
    std::vector<EditorBackground> expected;
};

// Names the case in test listings (its bytes would print the struct's padding).
void PrintTo(const BackgroundCase& c, std::ostream* out) { *out << c.what; }

class EditorBackgrounds : public testing::TestWithParam<BackgroundCase> {
protected:
    qvtest::TempHome home;
};

TEST_P(EditorBackgrounds, ReadsWhatTheFileSays)
{
    const BackgroundCase& c = GetParam();
    const std::string path = (home.path() / "EditorBackgrounds.txt").string();
    if (!c.bytes.empty())
        qvtest::writeFileBytes(path, c.bytes);
    const std::vector<EditorBackground> got = readEditorBackgrounds(path);
    ASSERT_EQ(got.size(), c.expected.size()) << c.what;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].name, c.expected[i].name) << c.what << " entry " << i;
        EXPECT_EQ(got[i].colour, c.expected[i].colour) << c.what << " entry " << i;
    }
}

const EditorBackground darkBlue{L"Dark Blue", 0xFF00001E};

INSTANTIATE_TEST_SUITE_P(
    Lines, EditorBackgrounds,
    testing::Values(
        BackgroundCase{"eight digits, alpha first; a line without a colon is skipped",
                       "Deep Red: 80112233\nno colon here\n", {{L"Deep Red", 0x80112233}}},
        BackgroundCase{"six digits are opaque", "Teal: 008080\n", {{L"Teal", 0xFF008080}}},
        BackgroundCase{"five digits give white", "Odd: 12345\n", {{L"Odd", 0xFFFFFFFF}}},
        BackgroundCase{"names and values are trimmed; comments and blank lines go",
                       "// a comment\n\n  Black :  FF000000  \n", {{L"Black", 0xFF000000}}},
        BackgroundCase{"a repeated name is a further entry, in file order", "A: FF000001\nA: FF000002\n",
                       {{L"A", 0xFF000001}, {L"A", 0xFF000002}}},
        BackgroundCase{"UTF-16 text reads as well", std::string("\xFF\xFE" "G\0:\0 \0" "0\0" "0\0" "0\0" "0\0" "0\0"
                                                                "0\0", 20),
                       {{L"G", 0xFF000000}}},
        BackgroundCase{"a missing file gives Dark Blue", "", {darkBlue}},
        BackgroundCase{"a file without a usable line gives Dark Blue", "nothing\nto see\n", {darkBlue}}),
    [](const testing::TestParamInfo<BackgroundCase>& param) { return "Case" + std::to_string(param.index); });

TEST(EditorBackgroundClear, AnAlphaOfZeroStillClearsOpaque)
{
    EXPECT_EQ(editorClearColour(0x00102030), 0xFF102030u);
    EXPECT_EQ(editorClearColour(0x7F00001E), 0xFF00001Eu);
}

// The shipped list, which the particle editor reads too.
TEST(EditorBackgroundContent, TheGameOffersDarkBlueBlackAndGrey)
{
    const std::vector<EditorBackground> got =
        readEditorBackgrounds((qvtest::sourceDir() / editorBackgroundsPath).string());
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].name, L"Dark Blue");
    EXPECT_EQ(got[0].colour, 0xFF00001Eu);
    EXPECT_EQ(got[1].name, L"Black");
    EXPECT_EQ(got[2].name, L"Grey");
}

}
