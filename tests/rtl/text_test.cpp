/*
 * Pins down the text helpers and exception classes through their visible results: literal strings,
 * signs, positions and messages. The text tests call one helper at a time, many from tables of
 * cases, and print the inputs when a case fails. Strings are handled as UTF-8 bytes, so several
 * cases mix in multi-byte characters to show that they are neither altered nor split. The
 * exception tests check which parent types catch an error and what text and help context it
 * carries. The tests share no state and can run in any order.
 */
#include <string>

#include "pinned_settings.h"

using namespace tavrin;

namespace {

TEST(TextHelpers, CaseFoldingTouchesAsciiLettersOnly) {
    EXPECT_EQ(UpperCase("abcXYZ09_"), "ABCXYZ09_");
    EXPECT_EQ(LowerCase("ABCxyz09_"), "abcxyz09_");
    // UTF-8 sequences pass through byte for byte.
    EXPECT_EQ(UpperCase("straße ü 中文"), "STRAßE ü 中文");
    EXPECT_EQ(LowerCase("ÄBC 宋体"), "Äbc 宋体");
}

TEST(TextHelpers, Comparisons) {
    const struct {
        const char* A;
        const char* B;
        int Text; // sign of CompareText
        int Str;  // sign of CompareStr
    } cases[] = {
        {"abc", "ABC", 0, 1},
        {"abc", "ABD", -1, 1},
        {"b", "A", 1, 1},
        {"ab", "abc", -1, -1},
        {"", "", 0, 0},
        {"", "a", -1, -1},
        // Letters fold to upper case, so '_' sorts after them, as identifiers are sorted.
        {"_", "a", 1, -1},
        // Bytes compare unsigned: a UTF-8 lead byte is above every ASCII character.
        {"中", "z", 1, 1},
        {"é", "É", 1, 1},
    };
    // Reduces a result to -1, 0 or 1, since the cases fix the sign of a comparison and not its
    // size.
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (const auto& c : cases) {
        EXPECT_EQ(sign(CompareText(c.A, c.B)), c.Text) << c.A << " / " << c.B;
        // Swapping the arguments must negate the sign, otherwise a sort using this order would be
        // inconsistent.
        EXPECT_EQ(sign(CompareText(c.B, c.A)), -c.Text) << c.B << " / " << c.A;
        EXPECT_EQ(sign(CompareStr(c.A, c.B)), c.Str) << c.A << " / " << c.B;
        EXPECT_EQ(SameText(c.A, c.B), c.Text == 0) << c.A << " / " << c.B;
    }
}

TEST(TextHelpers, TrimRemovesControlCharactersAndBlanksOnly) {
    EXPECT_EQ(Trim(" \t x y \r\n"), "x y");
    EXPECT_EQ(TrimLeft(" \t x y \r\n"), "x y \r\n");
    EXPECT_EQ(TrimRight(" \t x y \r\n"), " \t x y");
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(Trim(""), "");
    // The ideographic space is E3 80 80 in UTF-8: not a blank byte, so it stays.
    EXPECT_EQ(Trim("\xE3\x80\x80x\xE3\x80\x80"), "\xE3\x80\x80x\xE3\x80\x80");
    EXPECT_EQ(Trim(" 中文 "), "中文");
}

TEST(TextHelpers, QuotedStrDoublesQuotes) {
    EXPECT_EQ(QuotedStr("it's"), "'it''s'");
    EXPECT_EQ(QuotedStr(""), "''");
    // Two quotes are doubled to four, and the enclosing pair makes six.
    EXPECT_EQ(QuotedStr("''"), "''''''");
}

// The scan goes left to right and continues after the text it has replaced: "aaa" with "aa" to "b"
// gives "ba", and "a" to "aa" stops at "aa" because the replacement is not searched again. An
// empty search text changes nothing.
TEST(TextHelpers, StringReplace) {
    const struct {
        const char* Text;
        const char* Old;
        const char* New;
        bool All, IgnoreCase;
        const char* Want;
    } cases[] = {
        {"aXbXc", "X", "-", true, false, "a-b-c"},     {"aXbXc", "X", "-", false, false, "a-bXc"},
        {"aXbxc", "x", "-", true, true, "a-b-c"},      {"aXbxc", "x", "-", true, false, "aXb-c"},
        {"aXbxc", "x", "-", false, true, "a-bxc"},     {"abc", "", "-", true, false, "abc"},
        {"aaa", "aa", "b", true, false, "ba"},         {"a", "a", "aa", true, false, "aa"},
        {"中文中", "中", "英", true, false, "英文英"}, {"Ab中aB", "ab", "", true, true, "中"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringReplace(c.Text, c.Old, c.New, c.All, c.IgnoreCase), c.Want)
            << c.Text << " " << c.Old << " " << c.New << " " << c.All << c.IgnoreCase;
}

TEST(TextHelpers, PosIsOneBasedInBytes) {
    EXPECT_EQ(Pos("b", "abc"), 2);
    EXPECT_EQ(Pos("abc", "abc"), 1);
    EXPECT_EQ(Pos("x", "abc"), 0);
    EXPECT_EQ(Pos("", "abc"), 0);
    // The first character takes three bytes, so the second begins at byte 4.
    EXPECT_EQ(Pos("文", "中文"), 4);
}

TEST(TextHelpers, IsValidIdent) {
    for (const char* good : {"a", "_", "Button1", "_x_9", "FRows"})
        EXPECT_TRUE(IsValidIdent(good)) << good;
    for (const char* bad : {"", "1a", "a b", "a-b", "中文", "a.b"})
        EXPECT_FALSE(IsValidIdent(bad)) << bad;
}

// EXPECT_THROW catches by the type named second, so a case passes only if the thrown class derives
// from it.
TEST(Exceptions, CatchableThroughTheirParents) {
    EXPECT_THROW(throw EFOpenError(Format(SFOpenError, {"x.bmp"})), EStreamError);
    EXPECT_THROW(throw EReadError(SReadError), EStreamError);
    EXPECT_THROW(throw EZeroDivide(SZeroDivide), EMathError);
    EXPECT_THROW(throw EOverflow(SOverflow), EMathError);
    EXPECT_THROW(throw EPropertyError(SInvalidPropertyValue), Exception);
    EXPECT_THROW(throw EListError(Format(SListIndexError, {3})), std::exception);
}

TEST(Exceptions, MessageAndHelpContext) {
    Exception e(Format(SFOpenError, {"a.bmp"}), 26030);
    EXPECT_EQ(e.Message(), "Cannot open file \"a.bmp\"");
    EXPECT_STREQ(e.what(), "Cannot open file \"a.bmp\"");
    EXPECT_EQ(e.HelpContext(), 26030);
    e.SetMessage("changed");
    EXPECT_STREQ(e.what(), "changed");
    // Without a second argument the help context is 0.
    EXPECT_EQ(EConvertError("x").HelpContext(), 0);
}

TEST(Exceptions, AbortRaisesTheSilentException) {
    EXPECT_EQ(MessageOf<EAbort>([] { Abort(); }), "Operation aborted");
}

} // namespace
