/*
 * Pins the tables that translate between numbers and identifiers for colours, cursors, character
 * sets and modal results. The generic look-up is tested first on small local maps, then each
 * family is walked through a list of expected names and values in both directions. Text that is no
 * identifier is read as a number, and a value without an identifier is shown as one, so the tests
 * also fix the number formats, the ranges and the exact error messages. The value lists offered to
 * the user are checked against the same tables.
 */
#include "platform/classes/identifiers.h"

#include "platform/rtl/sysutils.h"

#include <gtest/gtest.h>

#include <set>
#include <type_traits>
#include <vector>

using namespace tavrin;

// The type information gives each of these its own entry, so they must stay apart as C++ types, with
// the widths their properties are stored in.
static_assert(std::is_same_v<std::underlying_type_t<TColor>, int32_t>);
static_assert(std::is_same_v<std::underlying_type_t<TCursor>, int16_t>);
static_assert(std::is_same_v<std::underlying_type_t<TFontCharset>, uint8_t>);
static_assert(std::is_same_v<std::underlying_type_t<TModalResult>, int32_t>);
// Both are 32 bits wide, so the width checks above could not tell these two apart.
static_assert(!std::is_same_v<TColor, TModalResult>);

namespace {

// One expected pair. Value is wide enough for all four families, and Name serves both as the
// expected text and as the trace label.
struct IdentCase {
    const char* Name;
    int32_t Value;
};

// Changes only the bytes a to z, whatever the locale, so 'b' becomes 'B' and the bytes of a UTF-8
// letter such as ö stay as they are.
std::string AsciiUpper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string AsciiLower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Gathers the names a value list hands to its callback, in the order given. The callback holds a
// reference to the local vector, so it must not be called after getValues returns.
std::vector<std::string> Collect(void (*getValues)(const std::function<void(const std::string&)>&)) {
    std::vector<std::string> names;
    getValues([&](const std::string& name) { names.push_back(name); });
    return names;
}

// Passes only if convert throws an EConvertError with exactly this message. Any other exception
// leaves the helper and fails the test that called it, while a missing one is recorded and the
// test goes on.
template <typename F> void ExpectConvertError(F&& convert, const std::string& message) {
    try {
        convert();
        ADD_FAILURE() << "no EConvertError, expected \"" << message << "\"";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), message);
    }
}

} // namespace

// Generic look-up ----------------------------------------------------------------------------------------

TEST(IdentMap, FailedLookupLeavesTheOutParameterAsItEntered) {
    constexpr TIdentMapEntry map[] = {{1, "One"}, {2, "Two"}};
    // The out parameters start with recognisable contents, so that a failed look-up that wrote to
    // them would show.
    std::string ident = "before";
    EXPECT_FALSE(IntToIdent(3, ident, map));
    EXPECT_EQ(ident, "before");
    int32_t value = 42;
    EXPECT_FALSE(IdentToInt("Three", value, map));
    EXPECT_EQ(value, 42);
    EXPECT_FALSE(IdentToInt("", value, map));
    EXPECT_FALSE(IdentToInt("On", value, map)); // a prefix is not a match
    EXPECT_FALSE(IdentToInt("Ones", value, map));
    EXPECT_EQ(value, 42);
}

TEST(IdentMap, LookupFoldsAsciiCaseOnly) {
    constexpr TIdentMapEntry map[] = {{7, "Größe"}};
    int32_t value = 0;
    // Only the ASCII letters differ in case here; the bytes of ö and ß are the same on both sides.
    EXPECT_TRUE(IdentToInt("gRößE", value, map));
    EXPECT_EQ(value, 7);
    value = 0;
    // Ö and ö are different bytes in UTF-8 and are not folded, nor is SS taken for ß.
    EXPECT_FALSE(IdentToInt("GRÖSSE", value, map));
    EXPECT_EQ(value, 0);
}

TEST(IdentMap, FirstEntryOfAValueNamesIt) {
    // Two names share a value: turning 5 into text gives the earlier entry, while either name
    // still leads back to 5. The order of a table therefore decides which name is shown.
    constexpr TIdentMapEntry map[] = {{5, "First"}, {5, "Second"}};
    std::string ident;
    ASSERT_TRUE(IntToIdent(5, ident, map));
    EXPECT_EQ(ident, "First");
    int32_t value = 0;
    EXPECT_TRUE(IdentToInt("second", value, map));
    EXPECT_EQ(value, 5);
}

// Colours ------------------------------------------------------------------------------------------------

TEST(Colors, IdentifiersHaveTheirClassicValues) {
    // Plain colours keep red in the lowest byte, so clRed is 0x0000FF and clBlue 0xFF0000. System
    // colours have the top bit set and an index below it, as in 0x8000000F for clBtnFace; such
    // values exceed the positive range of int32_t, and the casts keep the braces from rejecting
    // them as narrowing.
    const IdentCase cases[] = {
        {"clBlack", 0x000000},
        {"clMaroon", 0x000080},
        {"clGreen", 0x008000},
        {"clOlive", 0x008080},
        {"clNavy", 0x800000},
        {"clPurple", 0x800080},
        {"clTeal", 0x808000},
        {"clGray", 0x808080},
        {"clSilver", 0xC0C0C0},
        {"clRed", 0x0000FF},
        {"clLime", 0x00FF00},
        {"clYellow", 0x00FFFF},
        {"clBlue", 0xFF0000},
        {"clFuchsia", 0xFF00FF},
        {"clAqua", 0xFFFF00},
        {"clWhite", 0xFFFFFF},
        {"clScrollBar", int32_t(0x80000000u)},
        {"clBackground", int32_t(0x80000001u)},
        {"clActiveCaption", int32_t(0x80000002u)},
        {"clInactiveCaption", int32_t(0x80000003u)},
        {"clMenu", int32_t(0x80000004u)},
        {"clWindow", int32_t(0x80000005u)},
        {"clWindowFrame", int32_t(0x80000006u)},
        {"clMenuText", int32_t(0x80000007u)},
        {"clWindowText", int32_t(0x80000008u)},
        {"clCaptionText", int32_t(0x80000009u)},
        {"clActiveBorder", int32_t(0x8000000Au)},
        {"clInactiveBorder", int32_t(0x8000000Bu)},
        {"clAppWorkSpace", int32_t(0x8000000Cu)},
        {"clHighlight", int32_t(0x8000000Du)},
        {"clHighlightText", int32_t(0x8000000Eu)},
        {"clBtnFace", int32_t(0x8000000Fu)},
        {"clBtnShadow", int32_t(0x80000010u)},
        {"clGrayText", int32_t(0x80000011u)},
        {"clBtnText", int32_t(0x80000012u)},
        {"clInactiveCaptionText", int32_t(0x80000013u)},
        {"clBtnHighlight", int32_t(0x80000014u)},
        {"cl3DDkShadow", int32_t(0x80000015u)},
        {"cl3DLight", int32_t(0x80000016u)},
        {"clInfoText", int32_t(0x80000017u)},
        {"clInfoBk", int32_t(0x80000018u)},
        {"clNone", 0x1FFFFFFF},
        {"clDefault", 0x20000000},
    };
    for (const IdentCase& c : cases) {
        SCOPED_TRACE(c.Name);
        int32_t value = 0;
        ASSERT_TRUE(IdentToColor(c.Name, value));
        EXPECT_EQ(value, c.Value);
        EXPECT_EQ(ColorToString(static_cast<TColor>(c.Value)), c.Name);
        EXPECT_EQ(StringToColor(c.Name), c.Value);
        EXPECT_EQ(StringToColor(AsciiUpper(c.Name)), c.Value);
        EXPECT_EQ(StringToColor(AsciiLower(c.Name)), c.Value);
    }
    // The loop proves only that the rows above are known; equal counts make the test fail when the
    // table gains a name that has no row here.
    EXPECT_EQ(std::size(cases), ColorIdents().size()) << "an identifier without a pinned value";
}

TEST(Colors, AliasesShowTheirCanonicalName) {
    // clLtGray is a C++ constant with the same value as clSilver. It is not in the table, so it
    // can be neither shown nor, as the last check proves, looked up.
    EXPECT_EQ(ColorToString(clLtGray), "clSilver");
    EXPECT_EQ(ColorToString(clDkGray), "clGray");
    int32_t value = 0;
    EXPECT_FALSE(IdentToColor("clLtGray", value));
}

TEST(Colors, NumbersWithoutIdentifierShowAsEightHexDigits) {
    // The digits are the 32-bit pattern of the value, so -2 shows as $FFFFFFFE. Some rows sit
    // right beside a named value: $1FFFFFFE is one below clNone and must not borrow its name.
    const IdentCase cases[] = {
        {"$00123456", 0x123456},   {"$00ABCDEF", 0xABCDEF},
        {"$00000001", 1},          {"$FFFFFFFF", -1},
        {"$FFFFFFFE", -2},         {"$80000019", int32_t(0x80000019u)}, // past the last system colour
        {"$7FFFFFFF", 0x7FFFFFFF}, {"$1FFFFFFE", 0x1FFFFFFE},
    };
    for (const IdentCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ColorToString(static_cast<TColor>(c.Value)), c.Name);
        EXPECT_EQ(StringToColor(c.Name), c.Value); // what is shown reads back
    }
}

TEST(Colors, StringToColorTakesNumbers) {
    // Hexadecimal may start with $ or 0x, in either case of digit and with fewer than eight
    // digits, and blanks before a number are skipped. Decimal covers the whole signed 32-bit
    // range.
    const IdentCase cases[] = {
        {"255", 255},
        {"-1", -1},
        {"$0000FF", 0xFF},
        {"$ff", 0xFF},
        {"0x00C0C0C0", 0xC0C0C0},
        {"  $10", 16},
        {"-2147483648", std::numeric_limits<int32_t>::min()},
        {"2147483647", std::numeric_limits<int32_t>::max()},
    };
    for (const IdentCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(StringToColor(c.Name), c.Value);
    }
}

TEST(Colors, StringToColorRefusesOtherText) {
    // Blanks around an identifier are not trimmed, and a prefix without digits is no number.
    // $100000000 needs 33 bits, and 2147483648 is one above the largest decimal accepted, although
    // $FFFFFFFF is taken as -1.
    const char* texts[] = {"nocolour",   "",     "cl", "clRed ", " clRed",    "$",
                           "$100000000", "$12G", "0x", "12abc",  "2147483648"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        ExpectConvertError([&] { StringToColor(text); },
                           "'" + std::string(text) + "' is not a valid integer value");
    }
}

TEST(Colors, ValueListOffersEveryIdentifierOnce) {
    const std::vector<std::string> names = Collect(GetColorValues);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "clBlack");
    EXPECT_EQ(names.back(), "clDefault");
    // Holds the names in upper case, so two entries that differ only in case count as the same
    // one.
    std::set<std::string> folded;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(folded.insert(AsciiUpper(name)).second) << "offered twice";
        // The list draws a swatch of every entry, so each must convert.
        int32_t value = 0;
        EXPECT_TRUE(IdentToColor(name, value));
        // Going to the value and back must give the same name, which rules out an alias in the
        // list.
        EXPECT_EQ(ColorToString(StringToColor(name)), name);
    }
    // With no name repeated and each one known, equal sizes mean that the list offers the whole
    // table.
    EXPECT_EQ(names.size(), ColorIdents().size());
    EXPECT_TRUE(folded.count("CLBTNFACE"));
    EXPECT_FALSE(folded.count("CLLTGRAY"));
}

// Cursors ------------------------------------------------------------------------------------------------

TEST(Cursors, TableHoldsTheCursorsInImageStripOrder) {
    // The order matters as much as the values, because an entry's position is also the number of
    // its image. The value -1 is skipped: crArrow at position 1 has -(1 + 1) = -2.
    const IdentCase cases[] = {
        {"crDefault", 0},     {"crArrow", -2},    {"crCross", -3},    {"crIBeam", -4},     {"crSize", -5},
        {"crSizeNESW", -6},   {"crSizeNS", -7},   {"crSizeNWSE", -8}, {"crSizeWE", -9},    {"crUpArrow", -10},
        {"crHourGlass", -11}, {"crDrag", -12},    {"crNoDrop", -13},  {"crHSplit", -14},   {"crVSplit", -15},
        {"crMultiDrag", -16}, {"crSQLWait", -17}, {"crNo", -18},      {"crAppStart", -19}, {"crHelp", -20},
        {"crHandPoint", -21},
    };
    const std::span<const TIdentMapEntry> table = CursorIdents();
    // Must stop the test on a mismatch, since the loop uses the table's index to read cases.
    ASSERT_EQ(table.size(), std::size(cases));
    for (size_t i = 0; i < table.size(); ++i) {
        const IdentCase& c = cases[i];
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(table[i].Name, c.Name);
        EXPECT_EQ(table[i].Value, c.Value);
        EXPECT_EQ(CursorToString(static_cast<TCursor>(c.Value)), c.Name);
        EXPECT_EQ(StringToCursor(c.Name), c.Value);
        EXPECT_EQ(StringToCursor(AsciiUpper(c.Name)), c.Value);
        // Image k of the strip is crDefault for k = 0 and the cursor of value -(k + 1) after it.
        EXPECT_EQ(c.Value, i == 0 ? 0 : -static_cast<int32_t>(i + 1));
    }
}

TEST(Cursors, ValueListLeavesOutCrSize) {
    const std::vector<std::string> names = Collect(GetCursorValues);
    // The table's 21 entries less crSize.
    ASSERT_EQ(names.size(), 20u);
    EXPECT_EQ(names.front(), "crDefault");
    EXPECT_EQ(names.back(), "crHandPoint");
    EXPECT_EQ(names[3], "crIBeam");
    // From here on the list runs one behind the table: crHourGlass is entry 10 there but item 9
    // here. An item's index is therefore its image number only for the first four items.
    EXPECT_EQ(names[4], "crSizeNESW");
    EXPECT_EQ(names[9], "crHourGlass"); // the tenth item, whose picture is image 10
    for (const std::string& name : names)
        EXPECT_NE(name, "crSize");
    // Left out of the list only: it is still shown and accepted.
    EXPECT_EQ(CursorToString(crSize), "crSize");
    EXPECT_EQ(StringToCursor("crSize"), crSize);
    EXPECT_EQ(StringToCursor("CRSIZE"), crSize);
}

TEST(Cursors, ValuesWithoutIdentifierShowAsNumbers) {
    // crNone has no table entry and so shows as -1. The value -22 lies just past crHandPoint, and
    // the last two rows are the limits of the 16-bit type.
    const IdentCase cases[] = {
        {"-1", crNone}, {"1", 1}, {"-22", -22}, {"32767", 32767}, {"-32768", -32768},
    };
    for (const IdentCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(CursorToString(static_cast<TCursor>(c.Value)), c.Name);
        EXPECT_EQ(StringToCursor(c.Name), c.Value);
    }
    EXPECT_EQ(StringToCursor("$10"), 16);
}

TEST(Cursors, StringToCursorRefusesTextAndNumbersItCannotHold) {
    // There are two kinds of failure: text that is neither an identifier nor a number, and a
    // number the 16-bit type cannot hold. crNone belongs to the first kind, as it is a constant
    // without a table entry.
    ExpectConvertError([] { StringToCursor("crBogus"); }, "'crBogus' is not a valid integer value");
    ExpectConvertError([] { StringToCursor(""); }, "'' is not a valid integer value");
    ExpectConvertError([] { StringToCursor("crNone"); }, "'crNone' is not a valid integer value");
    ExpectConvertError([] { StringToCursor("32768"); }, "Value must be between -32768 and 32767");
    ExpectConvertError([] { StringToCursor("-32769"); }, "Value must be between -32768 and 32767");
    // 65535 is refused rather than wrapped to -1, unlike a colour, where $FFFFFFFF does become -1.
    ExpectConvertError([] { StringToCursor("65535"); }, "Value must be between -32768 and 32767");
}

// Character sets -----------------------------------------------------------------------------------------

TEST(Charsets, IdentifiersHaveTheirValuesInTableOrder) {
    // The values rise but leave gaps, so an entry's position says nothing about its value:
    // SYMBOL_CHARSET is at position 2 with value 2, MAC_CHARSET at position 3 with value 77.
    const IdentCase cases[] = {
        {"ANSI_CHARSET", 0},      {"DEFAULT_CHARSET", 1},    {"SYMBOL_CHARSET", 2},
        {"MAC_CHARSET", 77},      {"SHIFTJIS_CHARSET", 128}, {"HANGEUL_CHARSET", 129},
        {"JOHAB_CHARSET", 130},   {"GB2312_CHARSET", 134},   {"CHINESEBIG5_CHARSET", 136},
        {"GREEK_CHARSET", 161},   {"TURKISH_CHARSET", 162},  {"VIETNAMESE_CHARSET", 163},
        {"HEBREW_CHARSET", 177},  {"ARABIC_CHARSET", 178},   {"BALTIC_CHARSET", 186},
        {"RUSSIAN_CHARSET", 204}, {"THAI_CHARSET", 222},     {"EASTEUROPE_CHARSET", 238},
        {"OEM_CHARSET", 255},
    };
    const std::vector<std::string> names = Collect(GetCharsetValues);
    ASSERT_EQ(names.size(), std::size(cases));
    for (size_t i = 0; i < names.size(); ++i) {
        const IdentCase& c = cases[i];
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(names[i], c.Name);
        // Starts at a value no character set has; starting at 0, the ANSI_CHARSET row would pass
        // even if nothing were written.
        int32_t value = -1;
        ASSERT_TRUE(IdentToCharset(AsciiLower(c.Name), value));
        EXPECT_EQ(value, c.Value);
        EXPECT_EQ(CharsetToString(static_cast<TFontCharset>(c.Value)), c.Name);
        EXPECT_EQ(StringToCharset(c.Name), c.Value);
    }
}

TEST(Charsets, NumbersWithinTheTypeAreAccepted) {
    EXPECT_EQ(CharsetToString(static_cast<TFontCharset>(99)), "99");
    EXPECT_EQ(StringToCharset("99"), 99);
    EXPECT_EQ(StringToCharset("134"), GB2312_CHARSET);
    // A number that has an identifier does not come back as typed: 134 goes in and the name comes
    // out, whereas 99 has none and stays a number.
    EXPECT_EQ(CharsetToString(StringToCharset("134")), "GB2312_CHARSET");
    ExpectConvertError([] { StringToCharset("256"); }, "Value must be between 0 and 255");
    ExpectConvertError([] { StringToCharset("-1"); }, "Value must be between 0 and 255");
    // The start of an identifier is not enough; without its _CHARSET ending the text is tried as a
    // number and fails.
    ExpectConvertError([] { StringToCharset("GB2312"); }, "'GB2312' is not a valid integer value");
}

// Modal results ------------------------------------------------------------------------------------------

TEST(ModalResults, TableIsTheElevenNamesFromZero) {
    // A name's position here is its value, so mrNone is 0 and mrYesToAll is 10.
    const char* expected[] = {"mrNone", "mrOk", "mrCancel", "mrAbort",   "mrRetry",   "mrIgnore",
                              "mrYes",  "mrNo", "mrAll",    "mrNoToAll", "mrYesToAll"};
    const std::span<const TIdentMapEntry> table = ModalResultIdents();
    ASSERT_EQ(table.size(), std::size(expected));
    for (size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(expected[i]);
        EXPECT_EQ(table[i].Name, expected[i]);
        EXPECT_EQ(table[i].Value, static_cast<int32_t>(i));
        int32_t value = -1;
        ASSERT_TRUE(IdentToModalResult(AsciiUpper(expected[i]), value));
        EXPECT_EQ(value, static_cast<int32_t>(i));
    }
    std::string ident = "unchanged";
    // 11 and -1 are the nearest values outside the table. ModalResultToIdent reports the miss and
    // leaves the text alone, while ModalResultToString below falls back to the decimal number.
    EXPECT_FALSE(ModalResultToIdent(11, ident));
    EXPECT_FALSE(ModalResultToIdent(-1, ident));
    EXPECT_EQ(ident, "unchanged");
    EXPECT_EQ(ModalResultToString(mrYesToAll), "mrYesToAll");
    EXPECT_EQ(ModalResultToString(static_cast<TModalResult>(11)), "11");
}
