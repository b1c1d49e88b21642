// Text conversions between UTF-8, wide text and UTF-16.
#include <gtest/gtest.h>

#include "foundation/text_convert.h"

// Checks the conversions against literal bytes and code units, and turns results back where that
// must give the same text.
TEST(TextConvert, Utf8RoundTripsEveryPlane)
{
    const std::wstring wide = L"a\u00e9\u4e2d\U0001F680z";
    EXPECT_EQ(toNarrow(wide), "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x9A\x80z");
    EXPECT_EQ(toWide(toNarrow(wide)), wide);
}

TEST(TextConvert, InvalidUtf8BytesBecomeLatin1)
{
    EXPECT_EQ(toWide("\xE9t\xE9"), L"\u00e9t\u00e9");
    EXPECT_EQ(toWide("\xC3"), L"\u00c3") << "a truncated sequence keeps its byte";
    EXPECT_EQ(toWide("\xED\xA0\x80"), L"\u00ed\u00a0\u0080") << "encoded surrogates are not UTF-8";
}

TEST(TextConvert, Utf16UsesSurrogatePairs)
{
    const std::wstring wide = L"x\U0001F680";
    const std::u16string u = toUtf16(wide);
    ASSERT_EQ(u.size(), 3u);
    // 0x1F680 less 0x10000 is 0xF680; its upper ten bits 0x3D give 0xD83D and its lower ten 0x280
    // give 0xDE80.
    EXPECT_EQ(u[1], 0xD83D);
    EXPECT_EQ(u[2], 0xDE80);
    EXPECT_EQ(fromUtf16(u), wide);
    EXPECT_EQ(fromUtf16(u"\xD800x"), std::wstring(L"\xD800x")) << "an unpaired surrogate is kept";
}
