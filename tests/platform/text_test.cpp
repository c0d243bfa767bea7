#include "platform/text.h"

#include <gtest/gtest.h>

TEST(TextConversion, EveryCp1252ByteSurvivesTheRoundTrip) {
    for (int b = 1; b < 256; ++b) {
        std::string in(1, static_cast<char>(b)), back;
        ASSERT_TRUE(text::Utf8ToCp1252(text::Cp1252ToUtf8(in), back)) << b;
        EXPECT_EQ(back, in) << b;
    }
}

// Well-formed UTF-8, whether or not cp1252 has its characters; the malformed kinds each
// refused.
TEST(TextConversion, IsUtf8TellsWellFormedText) {
    const struct {
        const char* text;
        bool utf8;
    } cases[] = {
        {"Bericht \xC3\xA4.txt", true},     // ä
        {"\xE6\x97\xA5\xE6\x9C\xAC", true}, // CJK, no cp1252 form
        {"\xF0\x9F\x98\x80", true},         // above the BMP
        {"Bericht \x84.txt", false},        // cp850 ä: a stray continuation byte
        {"\xC3", false},                    // cut short
        {"\xC0\xAF", false},                // overlong "/"
        {"\xED\xA0\x80", false},            // surrogate
        {"\xF4\x90\x80\x80", false},        // above U+10FFFF
    };
    for (const auto& c : cases)
        EXPECT_EQ(text::IsUtf8(c.text), c.utf8) << c.text;
}
