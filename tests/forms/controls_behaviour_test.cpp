// What the standard controls do for their users: owner-drawn lists, incremental selection, combo boxes
// that report only the user's choice, modal results, auto-sized images, accelerators, button groups and
// page turns.
#include "platform/forms/buttons.h"
#include "platform/forms/comctrls.h"
#include "platform/forms/extctrls.h"
#include "platform/windows/gdi.h"
#include "tests/forms/controls_table.h"

#include <QTimer>

using namespace tavrin;

using namespace ctl_test;
using namespace forms_test;

namespace {

// Puts standard controls on a shown form, gives them the mouse and keyboard input a user would
// give, and checks the state, events and pixels that follow. Counting handlers show which actions
// raise an event, which matters where a change made by code must stay silent and the same change
// by the user must not. Modal tests queue their input before ShowModal, because that call returns
// only when the dialog is finished. Drawing is checked by comparing images of a control, either
// with exact colours or before and after one change. The fixture makes a new form for each test.
class ControlBehaviour : public ::testing::Test {
protected:
    void SetUp() override {
        Form = NewForm<TForm>();
        Form->SetBounds(150, 120, 360, 260);
        Form->Show();
        Pump();
    }
    void TearDown() override {
        delete Form;
        // Messages still queued after the form's deletion are handled here, before the next test
        // starts.
        Pump();
    }
    TForm* Form = nullptr;
};

// What the list's canvas held when each item was drawn.
struct TDrawLog {
    struct TEntry {
        int Index;
        TColor Brush;
        TColor Font;
        TOwnerDrawState State;
    };
    std::vector<TEntry> Entries;
    // Brush and font are recorded before anything is drawn, just as the list handed them over. The
    // handler sets no colours of its own, so the pixels on the screen come from the prepared
    // canvas too. The cast needs the control to be a TListBox.
    void Draw(TWinControl* control, int index, TRect rect, TOwnerDrawState state) {
        TCanvas* c = static_cast<TListBox*>(control)->Canvas();
        Entries.push_back({index, c->Brush()->Color(), c->Font()->Color(), state});
        c->FillRect(rect);
        c->TextOut(rect.Left + 2, rect.Top, static_cast<TListBox*>(control)->Items()->Strings(index));
    }
    // An item can be drawn several times, so the search runs from the newest entry back; null
    // means that it was never drawn. The pointer leads into Entries, and a further Draw can move
    // them, so it must be fetched again after each repaint.
    const TEntry* Last(int index) const {
        for (auto it = Entries.rbegin(); it != Entries.rend(); ++it)
            if (it->Index == index) return &*it;
        return nullptr;
    }
};

TEST_F(ControlBehaviour, OwnerDrawnListDrawsThroughOnDrawItemWithThePreparedCanvas) {
    auto* list = new TListBox(Form);
    list->SetParent(Form);
    list->SetBounds(10, 10, 150, 120);
    list->SetStyle(lbOwnerDrawFixed);
    list->SetItemHeight(18);
    list->SetColor(clInfoBk);
    list->Font()->SetColor(clMaroon);
    list->Items()->SetText("alpha\nbeta\ngamma\n");
    TDrawLog log;
    list->SetOnDrawItem(MethodOf<&TDrawLog::Draw>(&log));
    list->SetItemIndex(1);
    QImage image = Surface(list);

    const TDrawLog::TEntry* plain = log.Last(0);
    const TDrawLog::TEntry* selected = log.Last(1);
    ASSERT_TRUE(plain && selected);
    EXPECT_EQ(plain->Brush, clInfoBk);
    EXPECT_EQ(plain->Font, clMaroon);
    EXPECT_FALSE(plain->State.Contains(odSelected));
    EXPECT_EQ(selected->Brush, clHighlight);
    EXPECT_EQ(selected->Font, clHighlightText);
    EXPECT_TRUE(selected->State.Contains(odSelected));
    // What the handler drew is what shows: each item's background where its text is not.
    EXPECT_EQ(image.pixel(140, 2) & 0xFFFFFF, Rgb(clInfoBk) & 0xFFFFFF);
    // Rows are 18 pixels high, so the selected item 1 covers y 18 to 35 and y 27 is its middle; x
    // 140 lies to the right of the short text.
    EXPECT_EQ(image.pixel(140, 18 + 9) & 0xFFFFFF, Rgb(clHighlight) & 0xFFFFFF);
    EXPECT_GT(CountPixels(image.copy(0, 18, 100, 18), Exactly(clHighlightText)), 0);

    // Focused, the list draws the focus rectangle round the focused item itself (over the handler's
    // drawing): its dotted edge changes the selected row's border pixels.
    list->SetFocus();
    QImage focused = Surface(list);
    const TDrawLog::TEntry* again = log.Last(1);
    EXPECT_TRUE(again->State.Contains(odFocused));
    // Only the top pixel line of the selected row is compared with the image taken before the
    // focus came.
    EXPECT_NE(focused.copy(0, 18, 150, 1), image.copy(0, 18, 150, 1));
}

TEST_F(ControlBehaviour, ListBoxSelectStringFindsTheFirstItemBeginningWithThePrefix) {
    auto* list = new TListBox(Form);
    list->SetParent(Form);
    list->Items()->SetText("Color\ncaption\nCursor\nCaption2\nalign\n");
    HWND h = list->Handle();
    // The items are numbered Color 0, caption 1, Cursor 2, Caption2 3, align 4. Starting at 1, the
    // search begins with Cursor, which does not match "ca", and stops at 3. Starting at 3, it
    // tries align, goes round to Color and stops at 1. A start of -1 searches from the top.
    struct TCase {
        int Start;
        const char* Prefix;
        int Found;
    } cases[] = {
        {-1, "CA", 1},  // letter case ignored: "caption" comes before "Caption2"
        {1, "ca", 3},   // from after the start item
        {3, "ca", 1},   // wrapping round
        {-1, "cu", 2},  //
        {-1, "ALI", 4}, //
        {-1, "x", -1},  // none: the selection stays
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Prefix);
        // The cases share one list, so the selection left by the previous case is what a failed
        // search must keep.
        int before = list->ItemIndex();
        LRESULT r = SendMessageA(h, LB_SELECTSTRING, WPARAM(c.Start), reinterpret_cast<LPARAM>(c.Prefix));
        EXPECT_EQ(r, c.Found);
        EXPECT_EQ(list->ItemIndex(), c.Found >= 0 ? c.Found : before);
    }
}

TEST_F(ControlBehaviour, ListBoxItemsKeepTheirObjectsAndTheSelectionAcrossANewWindow) {
    auto* list = new TListBox(Form);
    list->SetParent(Form);
    // The list holds only the addresses of these objects; the test compares the address of b after
    // the window has been made anew.
    TObject a, b;
    list->Items()->AddObject("a", &a);
    list->Items()->AddObject("b", &b);
    list->SetItemIndex(1);
    list->SetStyle(lbOwnerDrawFixed); // a new window
    EXPECT_EQ(list->ItemIndex(), 1);
    EXPECT_EQ(list->Items()->Objects(1), &b);
    // Asked of the window itself, to show that the new window was filled again and not only the
    // control's own list.
    EXPECT_EQ(SendMessageA(list->Handle(), LB_GETCOUNT, 0, 0), 2);
    // The user's click selects and raises OnClick; setting ItemIndex from code does not.
    TCounter clicks;
    list->SetOnClick(clicks.Event());
    list->SetItemIndex(0);
    EXPECT_EQ(clicks.Count, 0);
    // Three pixels below the top of item 1 is inside its row whatever the item height the font
    // gives.
    Click(list->Handle(), QPoint(10, list->ItemRect(1).Top + 3));
    EXPECT_EQ(list->ItemIndex(), 1);
    EXPECT_EQ(clicks.Count, 1);
}

TEST_F(ControlBehaviour, ComboBoxRaisesOnChangeOnlyForTheUsersChoice) {
    auto* combo = new TComboBox(Form);
    combo->SetParent(Form);
    combo->SetStyle(csDropDownList);
    // The fixed height makes the place of a row in the dropped-down list computable below.
    combo->SetItemHeight(12);
    combo->Items()->SetText("属性\n事件\nthird\n");
    TCounter changes;
    combo->SetOnChange(changes.Event());

    // Three changes by code: selecting, adding an item, and assigning the items to themselves. The
    // last one must not lose the strings or the selection, although source and target are the same
    // list.
    combo->SetItemIndex(1);
    combo->Items()->Add("fourth");
    combo->SetItems(combo->Items());
    EXPECT_EQ(changes.Count, 0);
    EXPECT_EQ(combo->ItemIndex(), 1);

    // The user steps to the next item with the keyboard.
    combo->SetFocus();
    SendMessageA(combo->Handle(), WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(combo->ItemIndex(), 2);
    EXPECT_EQ(changes.Count, 1);
    // ... and picks one from the dropped-down list with the mouse.
    combo->SetDroppedDown(true);
    RECT r{};
    SendMessageA(combo->Handle(), CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&r));
    // The rectangle is in screen coordinates. The first row is taken to start 1 pixel below its
    // top and to be 12 high, so 6 more is its middle: with Top at 100 the click falls at y 107.
    // Click wants client coordinates, hence the conversion.
    POINT p{r.Left + 5, r.Top + 1 + 12 * 0 + 6};
    ScreenToClient(combo->Handle(), &p);
    Click(combo->Handle(), QPoint(p.X, p.Y));
    EXPECT_EQ(combo->ItemIndex(), 0);
    EXPECT_EQ(changes.Count, 2);
    EXPECT_EQ(std::string(combo->Text()), "属性");
}

TEST_F(ControlBehaviour, ButtonWithAModalResultClosesItsModalFormWithIt) {
    for (TModalResult result : {mrOk, mrCancel, mrRetry}) {
        SCOPED_TRACE(int(result));
        TForm* dialog = NewForm<TForm>(Form);
        dialog->SetBounds(200, 200, 200, 120);
        auto* button = new TButton(dialog);
        button->SetParent(dialog);
        button->SetModalResult(result);
        TCounter clicks;
        button->SetOnClick(clicks.Event());
        // Pressed by the user once the modal loop runs.
        QTimer::singleShot(0, [&] { Click(button->Handle(), QPoint(10, 10)); });
        // ShowModal must return the button's own result. It blocks until the queued click has
        // ended the loop, so the variables the lambda holds by reference are still alive when it
        // runs.
        EXPECT_EQ(dialog->ShowModal(), result);
        EXPECT_EQ(clicks.Count, 1);
        // Ending the loop hides the form but does not destroy it, so each pass deletes its own
        // dialog.
        EXPECT_FALSE(dialog->Visible());
        delete dialog;
    }
}

TEST_F(ControlBehaviour, OkAndCancelKindsAnswerEnterAndEscapeInAModalDialog) {
    struct TCase {
        int Key;
        TModalResult Result;
    } cases[] = {{VK_RETURN, mrOk}, {VK_ESCAPE, mrCancel}};
    for (const TCase& c : cases) {
        TForm* dialog = NewForm<TForm>(Form);
        dialog->SetBounds(200, 200, 220, 120);
        auto* ok = new TBitBtn(dialog);
        ok->SetParent(dialog);
        // Setting the kind is all that prepares the button: caption and modal result come from it,
        // and so does the answer to Enter or Escape.
        ok->SetKind(bkOK);
        auto* cancel = new TBitBtn(dialog);
        cancel->SetParent(dialog);
        cancel->SetLeft(100);
        cancel->SetKind(bkCancel);
        EXPECT_EQ(std::string(cancel->Caption()), "Cancel");
        // The key is handed to the dialog itself as CM_DIALOGKEY, so the outcome does not depend
        // on which button has the focus.
        QTimer::singleShot(0, [&] { dialog->Perform(CM_DIALOGKEY, WPARAM(c.Key), 0); });
        EXPECT_EQ(dialog->ShowModal(), c.Result);
        delete dialog;
    }
}

TEST_F(ControlBehaviour, EnterPressesTheFocusedButtonElseTheDefault) {
    TForm* dialog = NewForm<TForm>(Form);
    dialog->SetBounds(200, 200, 300, 120);
    auto* ok = new TBitBtn(dialog);
    ok->SetParent(dialog);
    ok->SetKind(bkOK);
    auto* load = new TButton(dialog);
    load->SetParent(dialog);
    load->SetLeft(100);
    auto* edit = new TEdit(dialog);
    edit->SetParent(dialog);
    edit->SetTop(40);
    TCounter okClicks, loadClicks;
    ok->SetOnClick(okClicks.Event());
    load->SetOnClick(loadClicks.Event());
    dialog->Show();
    // Ok and Load are running totals, not clicks per case. Enter on load gives 0 and 1; in the
    // edit, which is no button, it goes to the default OK and gives 1 and 1; on ok 2 and 1; on
    // load again 2 and 2.
    struct TCase {
        TWinControl* Focused;
        int Ok, Load;
    } cases[] = {{load, 0, 1}, {edit, 1, 1}, {ok, 2, 1}, {load, 2, 2}};
    for (const TCase& c : cases) {
        c.Focused->SetFocus();
        // The key is sent only after the form has taken note of the new active control, since that
        // decides which button answers.
        ASSERT_TRUE(WaitUntil([&] { return dialog->ActiveControl() == c.Focused; }));
        Key(c.Focused->Handle(), Qt::Key_Return);
        EXPECT_TRUE(WaitUntil([&] { return okClicks.Count == c.Ok && loadClicks.Count == c.Load; }))
            << c.Focused->ClassName() << ": OK " << okClicks.Count << ", Load " << loadClicks.Count;
    }
    delete dialog;
}

// Two quick clicks are a double click to the window system; on a button each is still a click.
TEST_F(ControlBehaviour, EveryClickOfADoubleClickOnAButtonCounts) {
    auto* plain = new TButton(Form);
    auto* bitmap = new TBitBtn(Form);
    for (TButton* button : std::initializer_list<TButton*>{plain, bitmap}) {
        button->SetParent(Form);
        button->SetBounds(button == plain ? 10 : 100, 10, 75, 25);
        TCounter counter;
        button->SetOnClick(counter.Event());
        HWND h = button->Handle();
        Press(h, QPoint(20, 10));
        Release(h, QPoint(20, 10));
        // The last argument marks this press as the second of a double click, the case where a
        // click could get lost.
        Press(h, QPoint(20, 10), Qt::LeftButton, true);
        Release(h, QPoint(20, 10));
        EXPECT_EQ(counter.Count, 2) << button->ClassName();
        // The counter ends with this pass while the button lives on with the form, so the handler
        // must be taken off first.
        button->SetOnClick(TNotifyEvent());
    }
}

TEST_F(ControlBehaviour, HelpKindAsksForTheHelpContext) {
    auto* help = new TBitBtn(Form);
    help->SetParent(Form);
    help->SetKind(bkHelp);
    help->SetHelpContext(77);
    EXPECT_EQ(std::string(help->Caption()), "&Help");
    // A help button has no modal result, so pressing it in a dialog would leave the dialog open.
    EXPECT_EQ(help->ModalResult(), mrNone);
    help->Click();
    EXPECT_EQ(Application->LastHelpData(), 77);
}

TEST_F(ControlBehaviour, HelpKindAsksForTheNearestTopicUpward) {
    Form->SetHelpContext(26030);
    auto* panel = new TPanel(Form);
    panel->SetParent(Form);
    // The form owns the button but the panel is its parent. The topic is looked for along the
    // parents: with none on button or panel the form's 26030 is used, and once the panel has 55
    // the nearer one wins.
    auto* help = new TBitBtn(Form);
    help->SetParent(panel);
    help->SetKind(bkHelp);
    help->Click();
    EXPECT_EQ(Application->LastHelpData(), 26030);
    panel->SetHelpContext(55);
    help->Click();
    EXPECT_EQ(Application->LastHelpData(), 55);
}

TEST_F(ControlBehaviour, ImageAutoSizeTakesThePicturesSize) {
    auto* image = new TImage(Form);
    image->SetParent(Form);
    image->SetBounds(5, 5, 100, 100);
    image->SetAutoSize(true);
    TBitmap b;
    b.SetPixelFormat(pf4bit);
    b.SetSize(37, 21);
    image->Picture()->SetGraphic(&b);
    // Only width and height follow the picture; the corner stays at (5, 5).
    EXPECT_EQ(image->BoundsRect(), Bounds(5, 5, 37, 21));
    // A change of the picture's own size follows too.
    image->Picture()->Bitmap()->SetSize(12, 44);
    // Here the bitmap inside the picture is resized and no new graphic is set, so the image has to
    // hear of changes deep in its picture.
    EXPECT_EQ(image->BoundsRect(), Bounds(5, 5, 12, 44));
    // An empty picture leaves the size.
    image->Picture()->SetGraphic(nullptr);
    EXPECT_EQ(image->BoundsRect(), Bounds(5, 5, 12, 44));
}

TEST_F(ControlBehaviour, LabelDrawsTheAcceleratorUnderlined) {
    auto* label = new TLabel(Form);
    label->SetParent(Form);
    label->SetLeft(10);
    label->SetTop(10);
    label->Font()->SetColor(clBlack);
    label->SetCaption("File");
    QImage plain = Surface(label);
    label->SetCaption("&File");
    QImage marked = Surface(label);
    // The same size, the same letters: only the underline under the F is new.
    ASSERT_EQ(plain.size(), marked.size());
    // The bounds of the plain letters are the measure for where the underline may lie.
    TRect letters = PixelBounds(plain, Exactly(clBlack));
    std::vector<int> newRows;
    // Both start beyond the opposite edge, so the first new pixel sets them whatever its place.
    int left = marked.width(), right = -1;
    for (int y = 0; y < marked.height(); ++y)
        for (int x = 0; x < marked.width(); ++x) {
            bool was = plain.pixel(x, y) == Rgb(clBlack), is = marked.pixel(x, y) == Rgb(clBlack);
            // No black pixel may vanish: the letters must stay exactly where they were, which also
            // means that the ampersand takes up no room.
            EXPECT_FALSE(was && !is) << x << "," << y;
            if (is && !was) {
                // Rows are scanned from top to bottom, so comparing with the last entry is enough
                // to list each row once.
                if (newRows.empty() || newRows.back() != y) newRows.push_back(y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    ASSERT_FALSE(newRows.empty());
    EXPECT_GE(newRows.front(), letters.Bottom - 3);       // at the foot of the letters
    // F is the first of four letters, so its underline must end in the first third of the word:
    // for letters 24 pixels wide, less than 8 from their left edge.
    EXPECT_LT(right, letters.Left + letters.Width() / 3); // under the F only
    EXPECT_LE(left, letters.Left + 1);
    EXPECT_GE(right - left, 3);
}

TEST_F(ControlBehaviour, AutoSizedLabelMeasuresItselfBeforeItHasAParent) {
    // The label stands alone on the stack, without owner, parent or window, so its text has to be
    // measured without any of them.
    TLabel label;
    label.SetCaption("A caption of some length");
    int wide = label.Width();
    label.SetCaption("A");
    EXPECT_LT(label.Width(), wide);
    EXPECT_GT(label.Height(), 5);
    label.SetAlignment(taRightJustify);
    label.SetLeft(100);
    // Taken while the caption is the single letter A. The longer caption makes the label wider, so
    // Left must move to the left by the same amount.
    int right = label.Left() + label.Width();
    label.SetCaption("ABCDEF");
    EXPECT_EQ(label.Left() + label.Width(), right); // a right-aligned label keeps its right edge
}

TEST_F(ControlBehaviour, EditRaisesOnChangeForEveryChangeOfItsText) {
    auto* edit = new TEdit(Form);
    // Set before the handler is attached and before there is a window; the window made later has
    // to take this text over without reporting a change.
    edit->SetText("start");
    TCounter changes;
    edit->SetOnChange(changes.Event());
    edit->SetParent(Form);
    edit->HandleNeeded();
    EXPECT_EQ(changes.Count, 0); // making the window is no change
    edit->SetFocus();
    Type(edit->Handle(), "ab");
    EXPECT_EQ(std::string(edit->Text()), "ab"); // the whole text was selected on entry
    // One change for each typed letter: the first replaces the selected text in a single step, the
    // second adds to it.
    EXPECT_EQ(changes.Count, 2);
    edit->SetText("code");
    // Setting the text from code counts as well, unlike setting the selected item of a list or
    // combo box.
    EXPECT_EQ(changes.Count, 3);
}

TEST_F(ControlBehaviour, SpeedButtonsOfAGroupStayDownOneAtATime) {
    std::vector<TSpeedButton*> group;
    TCounter clicks;
    for (int i = 0; i < 3; ++i) {
        auto* b = new TSpeedButton(Form);
        b->SetParent(Form);
        // The buttons start at x 10, 40 and 70 and are 25 wide, so the clicks at 15, 45 and 75
        // fall on the first, second and third.
        b->SetBounds(10 + 30 * i, 10, 25, 25);
        // The shared index, which is not 0, makes the three buttons one group; with 0 they would
        // not stay down.
        b->SetGroupIndex(5);
        b->SetOnClick(clicks.Event());
        group.push_back(b);
    }
    // Reads the state of the three buttons anew at each call, so a single comparison shows both
    // which one is down and that the others are up.
    auto downs = [&] {
        std::vector<bool> d;
        for (auto* b : group)
            d.push_back(b->Down());
        return d;
    };
    // Speed buttons have no window of their own, so the mouse input goes to the form, in the
    // form's coordinates.
    HWND h = Form->Handle();
    Click(h, QPoint(15, 15));
    EXPECT_EQ(downs(), (std::vector<bool>{true, false, false}));
    Click(h, QPoint(75, 15));
    EXPECT_EQ(downs(), (std::vector<bool>{false, false, true}));
    // Without AllowAllUp the last one down stays down.
    Click(h, QPoint(75, 15));
    EXPECT_EQ(downs(), (std::vector<bool>{false, false, true}));
    // Released outside: no click, no change.
    Press(h, QPoint(45, 15));
    // The mouse leaves the pressed button with the left button still held; the release must then
    // press nothing, and the group keeps its state.
    Move(h, QPoint(200, 200), Qt::LeftButton);
    Release(h, QPoint(200, 200));
    EXPECT_EQ(downs(), (std::vector<bool>{false, false, true}));
    // Three clicks on buttons were completed. The one on the button that was already down counts
    // although it changed nothing.
    EXPECT_EQ(clicks.Count, 3);
}

TEST_F(ControlBehaviour, PageControlTurnsOnATabClickUnlessOnChangingRefuses) {
    auto* pages = new TPageControl(Form);
    pages->SetParent(Form);
    pages->SetBounds(10, 10, 300, 200);
    pages->SetTabWidth(58);
    pages->SetTabStop(false);
    auto* first = new TTabSheet(Form);
    first->SetCaption("属性");
    first->SetPageControl(pages);
    auto* second = new TTabSheet(Form);
    second->SetCaption("事件");
    second->SetPageControl(pages);
    auto* edit = new TEdit(Form);
    // Placed on the second page, so that ShowControl has a reason to turn there later.
    edit->SetParent(second);

    struct TGate {
        bool Allow = true;
        int Asked = 0;
        // The page control passes the answer by reference: what is left in allow decides whether
        // the page turns, and Asked counts the questions whatever the answer.
        void Changing(TObject*, bool& allow) {
            ++Asked;
            allow = Allow;
        }
    } gate;
    TCounter changes;
    pages->SetOnChanging(MethodOf<&TGate::Changing>(&gate));
    pages->SetOnChange(changes.Event());

    gate.Allow = false;
    // The rectangle of the second tab is asked of the control, so the click does not rest on
    // assumed tab sizes. It is used for both clicks.
    TRect tab = pages->TabRect(1);
    Click(pages->Handle(), QPoint(tab.Left + 10, tab.Top + 5));
    EXPECT_EQ(pages->ActivePage(), first);
    EXPECT_EQ(changes.Count, 0);
    gate.Allow = true;
    Click(pages->Handle(), QPoint(tab.Left + 10, tab.Top + 5));
    EXPECT_EQ(pages->ActivePage(), second);
    // OnChanging was raised for the refused click and for the allowed one, OnChange only for the
    // turn that took place.
    EXPECT_EQ(gate.Asked, 2);
    EXPECT_EQ(changes.Count, 1);
    EXPECT_FALSE(pages->Focused()); // not a tab stop: the click leaves the focus

    // Setting the page from code asks nobody; showing a control turns to its page.
    pages->SetActivePage(first);
    EXPECT_EQ(gate.Asked, 2);
    // The edit is on the second page, so showing it must bring that page to the front.
    pages->ShowControl(edit);
    EXPECT_EQ(pages->ActivePage(), second);
    // A sheet of another control is refused.
    TTabSheet stray;
    // The stray sheet was never given a page control, so it cannot become the active page.
    EXPECT_THROW(pages->SetActivePage(&stray), EInvalidOperation);
    // Removing the active page shows another.
    delete second;
    EXPECT_EQ(pages->ActivePage(), first);
    // The property alone would not be enough: the window of the remaining page must really be
    // shown again.
    EXPECT_TRUE(IsWindowVisible(first->Handle()));
}

// Ctrl+Tab and Ctrl+Shift+Tab turn the pages while the focus is inside the page control. The focus on
// the page turned away goes to the new page's first control, or to the page itself when it has none
// that can take it, so the next Ctrl+Tab turns the page again.
TEST_F(ControlBehaviour, CtrlTabTurnsThePagesAndTheFocusStaysInside) {
    auto* pages = new TPageControl(Form);
    pages->SetParent(Form);
    pages->SetBounds(10, 10, 300, 200);
    pages->SetTabStop(false);
    auto* first = new TTabSheet(Form);
    first->SetPageControl(pages);
    auto* second = new TTabSheet(Form);
    second->SetPageControl(pages);
    auto* third = new TTabSheet(Form);
    third->SetPageControl(pages);
    auto* edit1 = new TEdit(Form);
    edit1->SetParent(first);
    auto* hidden = new TEdit(Form); // the second page's only control cannot take the focus
    hidden->SetParent(second);
    hidden->SetVisible(false);
    auto* edit3 = new TEdit(Form);
    edit3->SetParent(third);
    edit1->SetFocus();
    Pump();
    const auto ctrlTab = [&](bool shift) {
        const HWND h = GetFocus();
        ASSERT_NE(h, HWND(0));
        Key(h, shift ? Qt::Key_Backtab : Qt::Key_Tab, "\t",
            shift ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
        Pump();
    };
    ctrlTab(false);
    EXPECT_EQ(pages->ActivePage(), second);
    EXPECT_EQ(Form->ActiveControl(), second);
    ctrlTab(false);
    EXPECT_EQ(pages->ActivePage(), third);
    EXPECT_EQ(Form->ActiveControl(), edit3);
    EXPECT_TRUE(edit3->Focused());
    ctrlTab(true);
    EXPECT_EQ(pages->ActivePage(), second);
    ctrlTab(true);
    EXPECT_EQ(pages->ActivePage(), first);
    EXPECT_TRUE(edit1->Focused());
}

} // namespace
