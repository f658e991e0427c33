// Incremental search: the characters typed into the edited window select the first item they begin.
#include "tests/popctrls/popup_fixture.h"

using namespace tavrin;

using namespace popup_test;

namespace {

// One row of the table: what is typed, then the item and the search text that must be left after
// the last key.
struct TSearchCase {
    const char* Name;
    std::vector<std::string> Keys; // each a character's bytes, sent one WM_CHAR per byte
    int Selected;                  // -1: none
    std::string SearchText;
};

class ColourSearch : public PopupTest, public ::testing::WithParamInterface<TSearchCase> {};

// A character joins the search only if some item begins with the longer text, whatever the case;
// otherwise it is swallowed and the selection stays, so "clrx" keeps "clr" and item 9. Backspace
// drops the whole search and the selection, not one character: "clr" and a backspace give no item,
// where "cl" would have given item 0.
TEST_P(ColourSearch, SelectsTheFirstItemTheTypedTextBegins) {
    FillColours();
    DropDown();
    ASSERT_TRUE(List->Shown());
    for (const std::string& k : GetParam().Keys)
        Chars(k);
    EXPECT_EQ(List->ItemIndex(), GetParam().Selected);
    EXPECT_EQ(List->SearchText(), GetParam().SearchText);
    EXPECT_TRUE(List->Shown());
    EXPECT_EQ(Edit->Text(), "") << "the edit never sees the characters";
}

// clRed is item 9.
INSTANTIATE_TEST_SUITE_P(
    Table, ColourSearch,
    ::testing::Values(TSearchCase{"c", {"c"}, 0, "c"}, TSearchCase{"cl", {"c", "l"}, 0, "cl"},
                      TSearchCase{"clr", {"c", "l", "r"}, 9, "clr"},
                      TSearchCase{"CLR", {"C", "L", "R"}, 9, "CLR"},
                      TSearchCase{"clrx", {"c", "l", "r", "x"}, 9, "clr"}, TSearchCase{"x", {"x"}, -1, ""},
                      TSearchCase{"clrBackspace", {"c", "l", "r", "\b"}, -1, ""},
                      TSearchCase{"BackspaceThenY", {"c", "\b", "c", "l", "y"}, 11, "cly"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Enter with nothing selected counts as a cancel: the result is 2 and OnSendValue is not raised,
// though "clr" had selected an item before the backspace.
TEST_F(PopupTest, EnterAfterBackspaceCancelsSendsNothingAndRaisesOnlyOnCloseUp) {
    FillColours();
    TEventLog log;
    List->SetOnCloseUp(MethodOf<&TEventLog::CloseUp>(&log));
    List->SetOnSendValue(MethodOf<&TEventLog::SendValue>(&log));
    DropDown();
    Chars("clr");
    Chars("\b");
    EXPECT_EQ(List->ItemIndex(), -1);
    Chars("\r");
    EXPECT_FALSE(List->Shown());
    EXPECT_EQ(List->CloseResult(), 2);
    EXPECT_EQ(List->ChosenText(), "");
    EXPECT_EQ(log.Events, std::vector<std::string>{"closeup"});
    EXPECT_EQ(Edit->Text(), "");
}

TEST_F(PopupTest, EnterChoosesTheSelectedItemIntoTheEdit) {
    FillColours();
    DropDown();
    Chars("clr");
    Chars("\r");
    EXPECT_FALSE(List->Shown());
    EXPECT_EQ(List->CloseResult(), 1);
    EXPECT_EQ(List->ChosenText(), "clRed");
    EXPECT_EQ(Edit->Text(), "clRed");
    // The search ends with the pop-up, so the next one starts from empty text.
    EXPECT_EQ(List->SearchText(), "");
}

TEST_F(PopupTest, EscapeCancels) {
    FillColours();
    DropDown();
    Chars("clr");
    Chars("\x1b");
    EXPECT_FALSE(List->Shown());
    EXPECT_EQ(List->CloseResult(), 2);
    EXPECT_EQ(Edit->Text(), "");
}

// Multi-byte characters arrive byte by byte; the search runs once a character is whole.
struct TWideCase {
    const char* Name;
    // An entry need not be a whole character: some are a lone stray byte or a character cut short,
    // to test how the bytes are put together.
    std::vector<std::string> Keys;
    std::string Expected; // the selected item's text, empty for none
    std::string SearchText;
};

class WideSearch : public PopupTest, public ::testing::WithParamInterface<TWideCase> {};

TEST_P(WideSearch, FindsItemsByCharactersOfTwoToFourBytes) {
    // The literal is split before "cole" because c is a hex digit and would otherwise be read as
    // part of the escape. Several items share their first character, so the second typed character
    // has to decide between them.
    List->Items()->SetText("alpha\n\xC3\xA9t\xC3\xA9\n\xC3\xA9"
                           "cole\n\xE5\x9B\xBD\xE5\xAE\xB6\n\xE5\x9B\xBD\xE7\x8E\x8B\n"
                           "\xF0\x9F\x98\x80smile\nzeta\n");
    DropDown();
    for (const std::string& k : GetParam().Keys)
        Chars(k);
    // With nothing selected the index is -1, which must not be used to read the items.
    int i = List->ItemIndex();
    EXPECT_EQ(i >= 0 ? List->Items()->Strings(i) : std::string(), GetParam().Expected);
    EXPECT_EQ(List->SearchText(), GetParam().SearchText);
    // The buffer holds the bytes of an unfinished character. It must be empty after each case,
    // also where broken bytes were sent.
    EXPECT_EQ(PopupCharBuffer(), "");
    EXPECT_EQ(Edit->Text(), "");
}

// A byte that cannot start or continue a character is dropped without touching the search. A new
// lead byte discards an unfinished character: after two of three bytes, the next two-byte
// character is found on its own.
INSTANTIATE_TEST_SUITE_P(
    Table, WideSearch,
    ::testing::Values(
        TWideCase{"TwoBytes", {"\xC3\xA9"}, "\xC3\xA9t\xC3\xA9", "\xC3\xA9"},
        TWideCase{"TwoBytesThenAscii",
                  {"\xC3\xA9", "c"},
                  "\xC3\xA9"
                  "cole",
                  "\xC3\xA9"
                  "c"},
        TWideCase{"ThreeBytes", {"\xE5\x9B\xBD"}, "\xE5\x9B\xBD\xE5\xAE\xB6", "\xE5\x9B\xBD"},
        TWideCase{"ThreeBytesTwice",
                  {"\xE5\x9B\xBD", "\xE7\x8E\x8B"},
                  "\xE5\x9B\xBD\xE7\x8E\x8B",
                  "\xE5\x9B\xBD\xE7\x8E\x8B"},
        TWideCase{"FourBytes", {"\xF0\x9F\x98\x80"}, "\xF0\x9F\x98\x80smile", "\xF0\x9F\x98\x80"},
        TWideCase{"StrayContinuationDropped", {"\x9B", "z"}, "zeta", "z"},
        TWideCase{"InvalidByteDropped", {"\xFF", "z"}, "zeta", "z"},
        TWideCase{
            "LeadByteRestartsABrokenCharacter", {"\xE5\x9B", "\xC3\xA9"}, "\xC3\xA9t\xC3\xA9", "\xC3\xA9"},
        TWideCase{"NoMatchKeepsTheSearch", {"z", "\xE5\x9B\xBD"}, "zeta", "z"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(PopupTest, HalfACharacterIsNotSearchedAndCloseUpForgetsIt) {
    List->Items()->SetText("\xE5\x9B\xBD\n\xE5\xAE\xB6\n");
    DropDown();
    // Two of the three bytes of the second item's character; nothing may be selected until the
    // last one arrives.
    Chars("\xE5\xAE");
    EXPECT_EQ(List->ItemIndex(), -1);
    EXPECT_EQ(PopupCharBuffer(), "\xE5\xAE");
    List->CloseUp(false);
    EXPECT_EQ(PopupCharBuffer(), "") << "a half character is never glued to the next list's first one";
    DropDown();
    // This byte would complete the character begun before the close. Had the buffer survived, item
    // 1 would now be selected.
    Chars("\xB6");
    EXPECT_EQ(List->ItemIndex(), -1) << "the stray last byte finds nothing";
    // A whole character after the stray byte is still found, so the dropped byte leaves nothing
    // behind.
    Chars("\xE5\x9B\xBD");
    EXPECT_EQ(List->ItemIndex(), 0);
}

TEST_F(PopupTest, ConsumedCharactersNeverReachTheListsOwnTypeAhead) {
    // The list box's type-ahead would jump to "beta" for a typed b.
    List->Items()->SetText("alpha\nbeta\n");
    DropDown();
    List->SetItemIndex(0);
    // No item begins with x, so the selection made by hand must stay. The b then moves it to item
    // 1, and the search text "b" shows that the incremental search did it.
    Chars("x");
    EXPECT_EQ(List->ItemIndex(), 0);
    Chars("b");
    EXPECT_EQ(List->ItemIndex(), 1);
    EXPECT_EQ(List->SearchText(), "b");
}

} // namespace
