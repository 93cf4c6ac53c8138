/*
 * Checks how TranslateAddress turns a typed number into the string a modem dials. Spaces, tabs,
 * brackets, dashes and dots are dropped. Digits and + , # * are kept, and w, p and t come out
 * upper-cased. Any other character is refused and quoted in the error. Input with nothing to dial
 * gets the no-number text, and more than 80 dialled characters are refused.
 */
#include "channels/modem/DialString.h"

#include "channels/modem/TtapiTexts.h"

#include <gtest/gtest.h>
#include <string>

namespace channels {
namespace {

// A typed number and the exact dial string it must give.
struct Accepted {
    const char* Number;
    const char* Dialable;
};

TEST(DialString, LayoutIsDroppedAndDialCharactersKept) {
    // For "9w,,8 800 [555]" the spaces and square brackets go, w becomes W and both commas stay,
    // giving "9W,,8800555".
    const Accepted cases[] = {
        {"8 (495) 123-45-67", "84951234567"},
        {"+7.495.123.45.67", "+74951234567"},
        {"9w,,8 800 [555]", "9W,,8800555"},
        {"p123t#45*", "P123T#45*"},
        {"\t0\t", "0"},
        {"*#", "*#"},
    };
    for (const Accepted& c : cases) {
        const DialString result = TranslateAddress(c.Number);
        EXPECT_TRUE(result.Ok) << c.Number << ": " << result.Error;
        EXPECT_EQ(result.Dialable, c.Dialable) << c.Number;
    }
}

TEST(DialString, ACharacterThatCannotBeDialledIsRefusedAndNamed) {
    // Each number holds one character that cannot be dialled. The error must quote it between « »
    // as typed, be it a Latin letter, punctuation, a Cyrillic letter or the A of a modem command.
    const struct {
        const char* Number;
        const char* Named;
    } cases[] = {
        {"8495x1234567", "«x»"}, // as typed
        {"123;", "«;»"},
        {"12Ж3", "«Ж»"},
        {"ATH0", "«A»"},
    };
    for (const auto& c : cases) {
        const DialString result = TranslateAddress(c.Number);
        EXPECT_FALSE(result.Ok) << c.Number;
        // A refused number yields no partial dial string.
        EXPECT_TRUE(result.Dialable.empty());
        EXPECT_NE(result.Error.find(c.Named), std::string::npos) << result.Error;
    }
    // The explicit length of 4 keeps the zero byte inside the string, so the number holds a zero
    // between its digits, and that must be refused too.
    const std::string withZero("12\0"
                               "3",
                               4);
    EXPECT_FALSE(TranslateAddress(withZero).Ok);
}

TEST(DialString, NothingToDialIsNoNumber) {
    // Blank or layout-only input and modifiers with no digit all give the one no-number text,
    // though "*#" alone was accepted above.
    for (const char* number : {"", "   ", "(-)", "W,,", "+"}) {
        const DialString result = TranslateAddress(number);
        EXPECT_FALSE(result.Ok) << number;
        EXPECT_EQ(result.Error, text::NoPhoneNumber) << number;
    }
}

TEST(DialString, EightyCharactersFitAndEightyOneAreRefused) {
    const std::string eighty(80, '5');
    EXPECT_TRUE(TranslateAddress(eighty).Ok);
    // Layout does not count: only what would be dialled.
    EXPECT_TRUE(TranslateAddress(eighty + " - ()").Ok);
    // One dialled character more is refused, and the error must name both the count given and the
    // limit of 80.
    const DialString tooLong = TranslateAddress(eighty + "5");
    EXPECT_FALSE(tooLong.Ok);
    EXPECT_NE(tooLong.Error.find("81"), std::string::npos) << tooLong.Error;
    EXPECT_NE(tooLong.Error.find("80"), std::string::npos) << tooLong.Error;
    EXPECT_FALSE(TranslateAddress(std::string(5000, '1')).Ok);
}

} // namespace
} // namespace channels
