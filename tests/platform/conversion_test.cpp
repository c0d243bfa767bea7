// Texts at the host boundary and the OEM code page. How paths and the environment look on
// each host is tested in posix/ and win32/.
#include "platform/text.h"

#include <gtest/gtest.h>

namespace {

// All 256 bytes, NUL included, in one text: the conversion is total and lossless.
TEST(TextConversion, AllBytesAtOnceSurviveTheRoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    std::string back;
    ASSERT_TRUE(text::Utf8ToCp1252(text::Cp1252ToUtf8(all), back));
    EXPECT_EQ(back, all);
}

TEST(TextConversion, BytesMapToTheirCharacters) {
    struct Case {
        unsigned char byte;
        const char* utf8;
    } cases[] = {
        {0x41, "A"},
        {0x80, "\u20ac"},
        {0x8A, "\u0160"},
        {0x9F, "\u0178"},
        {0xA0, "\u00a0"},
        {0xC4, "\u00c4"},
        {0xDF, "\u00df"},
        {0xE4, "\u00e4"},
        {0xFC, "\u00fc"},
        {0xFF, "\u00ff"},
        // The five unassigned bytes become the C1 controls of the same number.
        {0x81, "\xC2\x81"},
        {0x8D, "\xC2\x8D"},
        {0x8F, "\xC2\x8F"},
        {0x90, "\xC2\x90"},
        {0x9D, "\xC2\x9D"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.byte));
        std::string one(1, static_cast<char>(c.byte));
        EXPECT_EQ(text::Cp1252ToUtf8(one), c.utf8);
        std::string back;
        ASSERT_TRUE(text::Utf8ToCp1252(c.utf8, back));
        EXPECT_EQ(back, one);
    }
}

TEST(TextConversion, Utf8WithoutCp1252FormIsRefused) {
    std::string out;
    for (const char* bad : {"\u65e5\u672c", "\xC3", "\xC0\xAF", "\xED\xA0\x80", "a\xFF"})
        EXPECT_FALSE(text::Utf8ToCp1252(bad, out)) << bad;
}

// What cannot be taken is still shown: every byte outside a well-formed sequence becomes
// U+FFFD, everything else stays.
TEST(TextConversion, ShownUtf8KeepsWhatIsWellFormed) {
    EXPECT_EQ(text::ShownUtf8("\u0141\u00f3d\u017a \U0001F600"), "\u0141\u00f3d\u017a \U0001F600");
    EXPECT_EQ(text::ShownUtf8("a\xFF"
                              "b"),
              "a\uFFFD"
              "b");
    EXPECT_EQ(text::ShownUtf8("\xC3"), "\uFFFD");
    EXPECT_EQ(text::ShownUtf8("\xED\xA0\x80"), "\uFFFD\uFFFD\uFFFD");
}

// Names are stored in cp850 when every character has a byte there; never a look-alike.
TEST(OemCodePage, CharactersTakeTheirCp850Bytes) {
    struct Case {
        const char* utf8;
        const char* oem; // nullptr: cp850 has no form
    } cases[] = {
        {"\u00e4", "\x84"},      {"\u00f6\u00fc\u00df", "\x94\x81\xE1"},
        {"\u00c4", "\x8E"},      {"abc\\d", "abc\\d"},
        {"\u0131", "\xD5"}, // dotless i, which cp1252 lacks
        {"\u2500", "\xC4"}, // box drawing
        {"\u20ac", nullptr},     {"\u0141\u00f3d\u017a", nullptr},
        {"\u0130", nullptr},     {"\u65e5", nullptr},
        {"\U0001F600", nullptr}, {"a\xFF", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        std::string oem;
        ASSERT_EQ(text::Utf8ToCp850(c.utf8, oem), c.oem != nullptr);
        if (!c.oem) continue;
        EXPECT_EQ(oem, c.oem);
        EXPECT_EQ(text::Cp850ToUtf8(oem), c.utf8);
    }
}

// All 256 bytes of cp850 survive the round trip through UTF-8.
TEST(OemCodePage, AllBytesSurviveTheRoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    std::string back;
    ASSERT_TRUE(text::Utf8ToCp850(text::Cp850ToUtf8(all), back));
    EXPECT_EQ(back, all);
}

TEST(Utf16, ConvertsBothWaysAndRefusesWhatIsMalformed) {
    const std::string utf8 = "\u0141\u00f3d\u017a \u65e5 \U0001F600";
    std::u16string wide;
    ASSERT_TRUE(text::Utf8ToUtf16(utf8, wide));
    EXPECT_EQ(wide, u"\u0141\u00f3d\u017a \u65e5 \U0001F600");
    std::string back;
    ASSERT_TRUE(text::Utf16ToUtf8(wide, back));
    EXPECT_EQ(back, utf8);
    EXPECT_FALSE(text::Utf8ToUtf16("a\xFF", wide));
    EXPECT_FALSE(text::Utf16ToUtf8(std::u16string(1, char16_t(0xD800)), back));
    EXPECT_FALSE(text::Utf16ToUtf8(std::u16string(1, char16_t(0xDC00)), back));
    EXPECT_FALSE(text::Utf16ToUtf8(u"a" + std::u16string(1, char16_t(0xD83D)) + u"b", back));
}

} // namespace
