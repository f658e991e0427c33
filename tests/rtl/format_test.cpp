/*
 * Tests Format at two stages. Static assertions cover what is settled at compile time: which types
 * may serve as a format and which directives are well formed. Tables then cover the run time,
 * where arguments are matched to directives by count and type and a mismatch raises EConvertError.
 * Rows carry the source text of their call, so a failure names the expression at fault.
 */
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>

#include "pinned_settings.h"

using namespace tavrin;

// Format takes its format only from code. A run-time const char* is rejected by the consteval
// constructor, which no test can show; that std::string and std::string_view do not convert at all can.
static_assert(!std::is_convertible_v<std::string, TFormatString>);
static_assert(!std::is_convertible_v<std::string_view, TFormatString>);
// Malformed directives are compile errors too, through the same check.
static_assert(rtl_detail::IsValidFormat("%d %5.2f %-*s %1:x %.*e %% %p %U"));
static_assert(!rtl_detail::IsValidFormat("%"));
static_assert(!rtl_detail::IsValidFormat("50%"));
static_assert(!rtl_detail::IsValidFormat("%5"));
static_assert(!rtl_detail::IsValidFormat("%k"));
static_assert(!rtl_detail::IsValidFormat("%1:"));
// An argument index may not be negative, although a negative width such as "%-5d" is valid and
// means left-aligned.
static_assert(!rtl_detail::IsValidFormat("%-1:d"));
// The directive is complete, with a valid letter at its end; it is the size of the width that gets
// it refused.
static_assert(!rtl_detail::IsValidFormat("%99999999d"));

namespace {

// A constant array larger than its text: the format ends at the text's end.
constexpr char RoomyFormat[32] = "%d items";

// Got is computed while the table is being built, so a call that throws ends the test before any
// row is compared.
struct FormatCase {
    const char* Call;
    std::string Got;
    const char* Want;
};
// #call turns the expression into text for the failure message. Commas inside the call are
// shielded by Format's own parentheses, so the macro still sees two arguments.
#define ROW(call, want)                                                                                      \
    { #call, call, want }

// The pinned defaults matter here: the separators and the ¥ sign in the expected texts come from
// the settings.
class FormatTest : public PinnedSettings {};

TEST_F(FormatTest, Directives) {
    // The width of the type decides the result: an int -1 prints as 4294967295 with %u, while a
    // 64-bit -1 prints as 18446744073709551615. A short is widened to 32 bits first.
    const int minusOne = -1;
    // Strings and views are refused as formats but welcome as arguments.
    const std::string owned = "owned";
    const std::string_view view = "view";
    // Precision depends on the letter: least digits for %d (-5 gives -005), decimals for %f,
    // significant digits for %e (-12345 gives -1.23E+004) and longest length for %s. Halves round
    // away from zero, so 2.5 gives 3. An explicit index also moves the position for what follows:
    // after %0:s a plain %s takes argument 1, hence "b a b". A '*' takes its number from the
    // arguments, and a negative width aligns left.
    const FormatCase cases[] = {
        ROW(Format("plain text"), "plain text"),
        ROW(Format("100%%"), "100%"),
        ROW(Format("%d", {42}), "42"),
        ROW(Format("%d", {std::numeric_limits<std::int64_t>::min()}), "-9223372036854775808"),
        ROW(Format("%d", {std::numeric_limits<std::uint64_t>::max()}), "18446744073709551615"),
        ROW(Format("%5d|", {42}), "   42|"),
        ROW(Format("%-5d|", {42}), "42   |"),
        ROW(Format("%.3d", {-5}), "-005"),
        ROW(Format("%1d", {12345}), "12345"),
        ROW(Format("%u", {minusOne}), "4294967295"),
        ROW(Format("%u", {std::int64_t{-1}}), "18446744073709551615"),
        ROW(Format("%x", {255}), "FF"),
        ROW(Format("%.4x", {255}), "00FF"),
        ROW(Format("%x", {minusOne}), "FFFFFFFF"),
        ROW(Format("%x", {static_cast<short>(-1)}), "FFFFFFFF"),
        ROW(Format("%x", {std::int64_t{-1}}), "FFFFFFFFFFFFFFFF"),
        ROW(Format("%X", {0xabcu}), "ABC"),
        ROW(Format("%s", {"abc"}), "abc"),
        ROW(Format("%s|%s", {owned, view}), "owned|view"),
        ROW(Format("%s", {'c'}), "c"),
        ROW(Format("%5s|", {"abc"}), "  abc|"),
        ROW(Format("%-5s|", {"abc"}), "abc  |"),
        ROW(Format("%.2s", {"abc"}), "ab"),
        // Precision counts bytes but never splits a character: 4 bytes of "中文" hold one character.
        ROW(Format("%.4s", {"中文"}), "中"),
        ROW(Format("%s", {static_cast<const char*>(nullptr)}), ""),
        ROW(Format("%f", {1.5}), "1.50"),
        ROW(Format("%.0f", {2.5}), "3"),
        ROW(Format("%.0f", {-2.5}), "-3"),
        ROW(Format("%.3f", {1.0005f}), "1.000"), // the float is slightly below 1.0005
        ROW(Format("%8.2f|", {3.14159}), "    3.14|"),
        ROW(Format("%e", {1.5}), "1.50000000000000E+000"),
        ROW(Format("%.3e", {-12345.0}), "-1.23E+004"),
        ROW(Format("%g", {0.1}), "0.1"),
        ROW(Format("%g", {1e20}), "1E20"),
        ROW(Format("%.3g", {2.0 / 3}), "0.667"),
        ROW(Format("%n", {1234567.891}), "1,234,567.89"),
        ROW(Format("%.0n", {-999.5}), "-1,000"),
        ROW(Format("%m", {1234.5}), "¥1,234.50"),
        ROW(Format("%m", {-1234.5}), "¥-1,234.50"),
        ROW(Format("%1:s %0:s %s", {"a", "b", "c"}), "b a b"),
        ROW(Format("%*d|", {5, 42}), "   42|"),
        ROW(Format("%*d|", {-5, 42}), "42   |"),
        ROW(Format("%.*f", {1, 2.25}), "2.3"),
        ROW(Format("%p", {reinterpret_cast<const void*>(std::uintptr_t{0x1234})}), "0000000000001234"),
        ROW(Format("%p", {nullptr}), "0000000000000000"),
        // User text is data: a '%' inside an argument is printed, not interpreted.
        ROW(Format("'%s'", {"100%d%s"}), "'100%d%s'"),
        ROW(Format(SOutOfRange, {-128, 127}), "Value must be between -128 and 127"),
        ROW(Format(RoomyFormat, {3}), "3 items"),
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(c.Got, c.Want) << c.Call;
}

TEST_F(FormatTest, ReadsTheSeparatorsFromTheSettings) {
    FormatSettings.DecimalSeparator = ',';
    FormatSettings.ThousandSeparator = '.';
    EXPECT_EQ(Format("%f", {1.5}), "1,50");
    EXPECT_EQ(Format("%n", {1234567.5}), "1.234.567,50");
    EXPECT_EQ(Format("%g", {0.25}), "0,25");

    // The global thousand separator is still '.', so the apostrophes in the result show that the
    // settings passed in win over the global ones.
    TFormatSettings swiss = DefaultFormatSettings();
    swiss.ThousandSeparator = '\'';
    EXPECT_EQ(Format(swiss, "%.0n", {1234567.0}), "1'234'567");
}

// Run holds the call back until MessageOf invokes it, so the exception is caught there and not
// while the table is built.
struct FormatErrorCase {
    const char* Call;
    std::function<std::string()> Run;
    const char* Message;
};
// The lambda captures nothing, so a row can use only literals, globals and the like, not locals of
// the test.
#define FAILS(call, message)                                                                                 \
    {                                                                                                        \
#call, [] { return call; }, message                                                                  \
    }

TEST_F(FormatTest, MissingOrMistypedArgumentsRaiseConvertError) {
    // No argument is converted to fit: %f refuses the integer 1 and %d the text "1". Indexes start
    // at 0, so %2:d is past the end of two arguments. In "%*d" with {5} the star uses up the only
    // argument and leaves none for the value.
    const FormatErrorCase cases[] = {
        FAILS(Format("%d"), "Format '%d' invalid or incompatible with argument"),
        FAILS(Format("%d %d", {1}), "Format '%d %d' invalid or incompatible with argument"),
        FAILS(Format("%2:d", {1, 2}), "Format '%2:d' invalid or incompatible with argument"),
        FAILS(Format("%d", {"1"}), "Format '%d' invalid or incompatible with argument"),
        FAILS(Format("%x", {1.0}), "Format '%x' invalid or incompatible with argument"),
        FAILS(Format("%f", {1}), "Format '%f' invalid or incompatible with argument"),
        FAILS(Format("%s", {1}), "Format '%s' invalid or incompatible with argument"),
        FAILS(Format("%p", {1}), "Format '%p' invalid or incompatible with argument"),
        FAILS(Format("%*d", {"5", 1}), "Format '%*d' invalid or incompatible with argument"),
        FAILS(Format("%*d", {5}), "Format '%*d' invalid or incompatible with argument"),
        FAILS(Format("%.*f", {1.0, 2.0}), "Format '%.*f' invalid or incompatible with argument"),
    };
    // The message quotes the whole format and not just the directive that failed, as the "%d %d"
    // row shows.
    for (const FormatErrorCase& c : cases)
        EXPECT_EQ(MessageOf<EConvertError>(c.Run), c.Message) << c.Call;
}

} // namespace
