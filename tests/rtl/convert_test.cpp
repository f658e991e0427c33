/*
 * Checks how numbers are read from text and written to it, and how MulDiv rounds. Most tests run a
 * table of literal cases; the throwing, Try and Def forms of a conversion get the same texts and
 * must agree on what is valid. Error messages are compared whole, and some tests feed written text
 * back into the reader to show that nothing is lost. Tests that change the global FormatSettings
 * sit on fixtures derived from PinnedSettings, while those that do not depend on separators are
 * plain tests.
 */
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "pinned_settings.h"

using namespace tavrin;

namespace {

class IntegerConversion : public PinnedSettings {};

// Blanks and tabs may lead, then one sign, then an optional $ or 0x in either case, then digits.
// The sign stands before the prefix, so "-$10" is -16.
TEST_F(IntegerConversion, AcceptedTexts) {
    const struct {
        const char* Text;
        int Want;
    } cases[] = {
        {"0", 0},
        {"123", 123},
        {"-123", -123},
        {"+7", 7},
        {"   42", 42},
        {"\t42", 42},
        {"007", 7},
        {"$FF", 255},
        {"$ff", 255},
        {"0x1f", 31},
        {"0XFF", 255},
        {"-$10", -16},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        // Hex spells the bit pattern, so IntToHex's output reads back for negative numbers too.
        {"$FFFFFFFF", -1},
        {"$80000000", INT_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StrToInt(c.Text), c.Want) << c.Text;
        int v = 0;
        EXPECT_TRUE(TryStrToInt(c.Text, v)) << c.Text;
        EXPECT_EQ(v, c.Want) << c.Text;
    }
}

// Blanks may lead but not follow, and a sign must touch its digits and stand alone. A prefix needs
// at least one digit. Decimal texts must fit the signed range, while hex may use 32 bits, so
// "$100000000" with its 33rd bit fails. Digits of other scripts do not count as digits.
TEST_F(IntegerConversion, RejectedTextsNameTheTextAsGiven) {
    const char* const cases[] = {
        "",           " ",
        "abc",        "12a",
        "42 ",        "1.5",
        "1e3",        "- 5",
        "--5",        "+-5",
        "$",          "0x",
        "$G",         "0x-1",
        "2147483648", "-2147483649",
        "$100000000", "99999999999999999999",
        "١٢",         "12\xE4\xB8\xAD",
    };
    for (const char* text : cases) {
        EXPECT_EQ(MessageOf<EConvertError>([&] { StrToInt(text); }),
                  "'" + std::string(text) + "' is not a valid integer value")
            << text;
        // A value that no case could produce by accident, so a write to the target before the
        // failure would show.
        int v = 99;
        EXPECT_FALSE(TryStrToInt(text, v)) << text;
        EXPECT_EQ(v, 99) << "a failed conversion leaves the target alone: " << text;
        EXPECT_EQ(StrToIntDef(text, -7), -7) << text;
    }
    EXPECT_EQ(MessageOf<EConvertError>([] { StrToInt("abc"); }), "'abc' is not a valid integer value");
    // The text is an argument of the message, never its format.
    EXPECT_EQ(MessageOf<EConvertError>([] { StrToInt("%s%d"); }), "'%s%d' is not a valid integer value");
}

// Sixteen F digits set all 64 bits and read as -1. 4294967296 is 2 to the 32nd and would come back
// as 0 if it passed through 32 bits. One step beyond either end gives the default.
TEST_F(IntegerConversion, SixtyFourBitRange) {
    EXPECT_EQ(StrToInt64("9223372036854775807"), INT64_MAX);
    EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(StrToInt64("$FFFFFFFFFFFFFFFF"), -1);
    EXPECT_EQ(StrToInt64("4294967296"), 4294967296LL);
    EXPECT_EQ(StrToInt64Def("9223372036854775808", 5), 5);
    EXPECT_EQ(StrToInt64Def("-9223372036854775809", 5), 5);
    EXPECT_EQ(MessageOf<EConvertError>([] { StrToInt64("1 2"); }), "'1 2' is not a valid integer value");
}

TEST(IntegerText, IntToStrAndIntToHex) {
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(-42), "-42");
    EXPECT_EQ(IntToStr(INT64_MIN), "-9223372036854775808");
    // The digit count is a minimum: 255 is padded to "00FF", but 0xABC keeps its three digits when
    // two are asked for, and zero still gives one digit.
    EXPECT_EQ(IntToHex(255, 4), "00FF");
    EXPECT_EQ(IntToHex(0xABC, 2), "ABC");
    EXPECT_EQ(IntToHex(0, 0), "0");
    EXPECT_EQ(IntToHex(-1, 1), "FFFFFFFF");
    // A negative short is widened to 32 bits first, so it gives eight digits and not four.
    EXPECT_EQ(IntToHex(static_cast<short>(-1), 1), "FFFFFFFF");
    EXPECT_EQ(IntToHex(std::int64_t{-1}, 1), "FFFFFFFFFFFFFFFF");
    EXPECT_EQ(IntToHex(std::uint64_t{1} << 40, 12), "010000000000");
    // Goes through the hex form and back. For INT_MIN the text is "$80000000", which only reads
    // back because hex stands for the bit pattern.
    for (int v : {0, 1, -1, 255, INT_MIN, INT_MAX})
        EXPECT_EQ(StrToInt("$" + IntToHex(v, 8)), v) << v;
}

class FloatConversion : public PinnedSettings {};

// Unlike integers, these texts may have blanks on both sides, and the digits may be missing on one
// side of the point. The values are long double because 1e4000 lies far beyond a double.
TEST_F(FloatConversion, AcceptedTexts) {
    const struct {
        const char* Text;
        long double Want;
    } cases[] = {
        {"1.5", 1.5L},     {" 1.5 ", 1.5L},     {"-2", -2.0L},     {"+3.", 3.0L},
        {".5", 0.5L},      {"1e3", 1000.0L},    {"1E-3", 0.001L},  {"1.5e+2", 150.0L},
        {"0", 0.0L},       {"-0.0", 0.0L},      {"0.1", 0.1L},     {"1e4000", 1e4000L},
        {"INF", INFINITY}, {"-inf", -INFINITY}, {"1e-5000", 0.0L}, // below the smallest value: zero, not an
                                                                   // error
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StrToFloat(c.Text), c.Want) << c.Text;
        long double v = 0;
        EXPECT_TRUE(TryStrToFloat(c.Text, v)) << c.Text;
    }
    // NaN is not equal to itself, so it cannot stand in the table that compares with EXPECT_EQ.
    EXPECT_TRUE(std::isnan(StrToFloat("NAN")));
}

// Too large a number is an error, although too small a one reads as zero. With the pinned settings
// a comma is no decimal separator, and hex, a type suffix or a fraction in the exponent is
// refused.
TEST_F(FloatConversion, RejectedTexts) {
    const char* const cases[] = {"",  " ",   "abc", "1,5x", "1,5",    "1.5.2", "e5",   "1e",   "1e+",
                                 "-", "- 1", "--1", "1 5",  "1e5000", "0x10",  "-NAN", "1.5f", "1e3.5"};
    for (const char* text : cases) {
        EXPECT_EQ(MessageOf<EConvertError>([&] { StrToFloat(text); }),
                  "'" + std::string(text) + "' is not a valid floating point value")
            << text;
        long double v = 9;
        EXPECT_FALSE(TryStrToFloat(text, v)) << text;
        EXPECT_EQ(v, 9) << text;
    }
    EXPECT_EQ(MessageOf<EConvertError>([] { StrToFloat("1,5x"); }),
              "'1,5x' is not a valid floating point value");
}

TEST_F(FloatConversion, UsesTheSettingsDecimalSeparator) {
    // The separator is replaced, not added, so the text with a point must now fail.
    FormatSettings.DecimalSeparator = ',';
    EXPECT_EQ(StrToFloat("1,5"), 1.5L);
    long double v = 0;
    EXPECT_FALSE(TryStrToFloat("1.5", v));
    // Settings passed as an argument win over the global ones, which still ask for a comma here.
    TFormatSettings dot = DefaultFormatSettings();
    EXPECT_EQ(StrToFloat("2.25", dot), 2.25L);
}

TEST_F(FloatConversion, DoubleAndFloatRoundOnceAndCheckTheirRange) {
    double d = 0;
    ASSERT_TRUE(TryStrToFloat("0.1", d));
    EXPECT_EQ(d, 0.1);
    // Halfway between two doubles in decimal: reading as long double first and then narrowing would
    // round twice and land on the wrong neighbour.
    ASSERT_TRUE(TryStrToFloat("9007199254740993.0000000001", d));
    EXPECT_EQ(d, 9007199254740994.0);
    EXPECT_TRUE(TryStrToFloat("1e308", d));
    // Each overload checks the range of its own type: 1e309 would fit a long double but not a
    // double, and 3.5e38 below fits a double but not a float.
    EXPECT_FALSE(TryStrToFloat("1e309", d));
    float f = 0;
    ASSERT_TRUE(TryStrToFloat("0.1", f));
    EXPECT_EQ(f, 0.1f);
    EXPECT_FALSE(TryStrToFloat("3.5e38", f));
}

struct FloatCase {
    // Wide enough to hold float and double values exactly, so the error of the narrower type is
    // kept: 0.1f shows as 0.100000001490116 at 15 digits.
    long double Value;
    TFloatFormat Format;
    // The number of significant digits, which also limits the fixed formats: 0.1234 with precision
    // 2 and four decimals gives 0.1200.
    int Precision;
    // Its meaning depends on the format. For ffGeneral and ffExponent it is the least number of
    // exponent digits, so 3 turns E20 into E020; for ffFixed, ffNumber and ffCurrency it is the
    // number of decimals.
    int Digits;
    const char* Want;
};

// The layout is chosen after rounding: 999999999999999.9 has 15 integer digits, but rounds up to
// 16 and so becomes 1E15. The fixed form falls back to the scientific one as well when the integer
// digits exceed the precision, as for 1e20. A negative value that rounds to zero loses its sign:
// -0.004 gives 0.00, while -0.005 gives -0.01.
TEST_F(FloatConversion, FloatToStrF) {
    const FloatCase cases[] = {
        // The property editor's three precisions give the short text for the type's own 0.1.
        {0.1f, ffGeneral, 7, 0, "0.1"},
        {0.1, ffGeneral, 15, 0, "0.1"},
        {0.1L, ffGeneral, 18, 0, "0.1"},
        {0.1f, ffGeneral, 15, 0, "0.100000001490116"},
        {0.1, ffGeneral, 18, 0, "0.100000000000000006"},
        {1.0 / 3, ffGeneral, 15, 0, "0.333333333333333"},
        {2.0 / 3, ffGeneral, 15, 0, "0.666666666666667"},
        {2.0f / 3, ffGeneral, 7, 0, "0.6666667"},
        {1.0L / 3, ffGeneral, 18, 0, "0.333333333333333333"},
        {3.14159265358979323846L, ffGeneral, 18, 0, "3.14159265358979324"},
        {0.0, ffGeneral, 15, 0, "0"},
        {-0.0, ffGeneral, 15, 0, "0"},
        {100.0, ffGeneral, 15, 0, "100"},
        {-1.25, ffGeneral, 15, 0, "-1.25"},
        // Scientific once the integer digits exceed the precision or the value is below 1E-5.
        {123456789012345.0, ffGeneral, 15, 0, "123456789012345"},
        {1e15, ffGeneral, 15, 0, "1E15"},
        {999999999999999.9, ffGeneral, 15, 0, "1E15"},
        {1234567.0f, ffGeneral, 7, 0, "1234567"},
        {12345678.0f, ffGeneral, 7, 0, "1.234568E7"},
        {16777216.0f, ffGeneral, 7, 0, "1.677722E7"},
        {1.5e20, ffGeneral, 15, 0, "1.5E20"},
        {1.5e20, ffGeneral, 15, 3, "1.5E020"},
        {1e-7, ffGeneral, 15, 0, "1E-7"},
        {1e-7, ffGeneral, 15, 2, "1E-07"},
        {-2.5e-10, ffGeneral, 15, 0, "-2.5E-10"},
        {0.00001, ffGeneral, 15, 0, "0.00001"},
        {0.000012345, ffGeneral, 15, 0, "0.000012345"},
        {0.0000099, ffGeneral, 15, 0, "9.9E-6"},
        {1e100, ffGeneral, 15, 0, "1E100"},
        {DBL_MAX, ffGeneral, 15, 0, "1.79769313486232E308"},
        {4.9406564584124654e-324, ffGeneral, 15, 0, "4.94065645841247E-324"},
        {1e4000L, ffGeneral, 18, 0, "1E4000"},
        // Rounding is done once on the exact value, halves away from zero.
        {2.5, ffGeneral, 1, 0, "3"},
        {-2.5, ffGeneral, 1, 0, "-3"},
        {0.125, ffGeneral, 2, 0, "0.13"},
        {1.005, ffGeneral, 3, 0, "1"}, // the double is just below 1.005
        {9.9999999999999995, ffGeneral, 15, 0, "10"},
        {NAN, ffGeneral, 15, 0, "NAN"},
        {INFINITY, ffGeneral, 15, 0, "INF"},
        {-INFINITY, ffFixed, 15, 2, "-INF"},

        {1.5, ffExponent, 15, 3, "1.50000000000000E+000"},
        {-1234.5, ffExponent, 4, 2, "-1.235E+03"},
        {0.00012, ffExponent, 3, 0, "1.20E-4"},
        {0.0, ffExponent, 3, 3, "0.00E+000"},
        {9.99, ffExponent, 2, 1, "1.0E+1"},
        {5.0, ffExponent, 1, 0, "5E+0"},

        {1.5, ffFixed, 15, 2, "1.50"},
        {2.5, ffFixed, 15, 0, "3"},
        {1234567.891, ffFixed, 15, 2, "1234567.89"},
        {-0.004, ffFixed, 15, 2, "0.00"},
        {-0.005, ffFixed, 15, 2, "-0.01"},
        {0.1234, ffFixed, 2, 4, "0.1200"},
        {1e20, ffFixed, 15, 2, "1E20"},
        {0.5, ffFixed, 15, 0, "1"},

        {1234567.891, ffNumber, 15, 2, "1,234,567.89"},
        {-1234.5, ffNumber, 15, 0, "-1,235"},
        {999.999, ffNumber, 15, 2, "1,000.00"},
        {12.0, ffNumber, 15, 1, "12.0"},
        {123.0, ffNumber, 15, 0, "123"},

        {1234.5, ffCurrency, 15, 2, "¥1,234.50"},
        {-1234.5, ffCurrency, 15, 2, "¥-1,234.50"},
        {0.0, ffCurrency, 15, 2, "¥0.00"},
    };
    for (const FloatCase& c : cases)
        EXPECT_EQ(FloatToStrF(c.Value, c.Format, c.Precision, c.Digits), c.Want)
            << "value " << static_cast<double>(c.Value) << " format " << c.Format << " precision "
            << c.Precision << " digits " << c.Digits;
    // FloatToStr must give the same text as ffGeneral with 15 digits, which the table has for 1.0
    // / 3.
    EXPECT_EQ(FloatToStr(1.0 / 3), "0.333333333333333");
}

TEST_F(FloatConversion, CurrencyPlacement) {
    // A local copy, so changing the currency fields leaves the global settings alone.
    TFormatSettings s = DefaultFormatSettings();
    s.CurrencyString = "$";
    // The two format numbers are independent: 2 puts a space after the sign of the currency for
    // positive amounts, while 5 writes negative ones without any space. Positive format 0 appears
    // with several negative ones for the same reason.
    const struct {
        int Positive, Negative;
        const char* Plus;
        const char* Minus;
    } cases[] = {
        {0, 0, "$1.50", "($1.50)"},  {1, 1, "1.50$", "-$1.50"},    {2, 5, "$ 1.50", "-1.50$"},
        {3, 8, "1.50 $", "-1.50 $"}, {0, 15, "$1.50", "(1.50 $)"}, {0, 12, "$1.50", "$ -1.50"},
    };
    for (const auto& c : cases) {
        s.CurrencyFormat = c.Positive;
        s.NegCurrFormat = c.Negative;
        EXPECT_EQ(FloatToStrF(1.5, ffCurrency, 15, 2, s), c.Plus) << c.Positive;
        EXPECT_EQ(FloatToStrF(-1.5, ffCurrency, 15, 2, s), c.Minus) << c.Negative;
    }
}

// The two separators trade places, so a hard-coded point or comma in either direction would show.
// The last line reads back what was written under the same settings.
TEST_F(FloatConversion, SettingsSeparators) {
    FormatSettings.DecimalSeparator = ',';
    FormatSettings.ThousandSeparator = '.';
    EXPECT_EQ(FloatToStr(0.5), "0,5");
    EXPECT_EQ(FloatToStr(1.5e20), "1,5E20");
    EXPECT_EQ(FloatToStrF(1234.5, ffNumber, 15, 2), "1.234,50");
    EXPECT_EQ(StrToFloat(FloatToStr(2.75)), 2.75L);
}

// Seventeen significant digits are enough to tell any two doubles apart; the 15 that FloatToStr
// writes are not, as 0.333333333333333 is a different double from 1.0 / 3. The values include the
// smallest and the largest positive double, where reading back is most delicate.
TEST_F(FloatConversion, SeventeenDigitsReadBackToTheSameDouble) {
    const double values[] = {0.1,
                             1.0 / 3,
                             2.0 / 3,
                             1e-300,
                             4.9406564584124654e-324,
                             DBL_MAX,
                             -123.456,
                             9007199254740993.0,
                             1e23,
                             0.3,
                             5e-5,
                             123456789.123456789};
    for (double v : values) {
        const std::string text = FloatToStrF(v, ffGeneral, 17, 0);
        double back = 0;
        ASSERT_TRUE(TryStrToFloat(text, back)) << text;
        EXPECT_EQ(back, v) << text;
    }
}

// The product is formed in more than 32 bits and only the rounded quotient must fit an int. 5 * 2
// / 4 is 2.5 and gives 3, or -3 when the signs differ. A zero divisor or a quotient out of range
// gives -1, which is also a proper result, as for -1 * 1 / 2, so a caller cannot tell the two
// apart by the value alone.
TEST(MulDivTest, RoundsHalvesAwayFromZero) {
    const struct {
        int Number, Numerator, Denominator, Want;
    } cases[] = {
        {1, 1, 2, 1},
        {-1, 1, 2, -1},
        {3, 1, 2, 2},
        {5, 2, 4, 3},
        {-5, 2, 4, -3},
        {5, -2, 4, -3},
        {5, 2, -4, -3},
        {-5, -2, -4, -3},
        {-5, -2, 4, 3},
        {10, 3, 4, 8},
        {10, 1, 3, 3},
        {20, 1, 3, 7},
        {-20, 1, 3, -7},
        {100, 300, 200, 150},
        {0, 5, 7, 0},
        {7, 0, 3, 0},
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX}, // the product needs 64 bits
        {INT_MIN, 1, 1, INT_MIN},
        {1, 1, 0, -1},
        {INT_MAX, 2, 1, -1},
        {INT_MIN, -1, 1, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MulDiv(c.Number, c.Numerator, c.Denominator), c.Want)
            << c.Number << " * " << c.Numerator << " / " << c.Denominator;
}

} // namespace
