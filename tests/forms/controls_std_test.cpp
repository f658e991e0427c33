// Labels, buttons, edit boxes, list boxes and combo boxes: every published property written through the
// type information shows at once.
#include "platform/forms/stdctrls.h"
#include "platform/windows/gdi.h"
#include "tests/forms/controls_table.h"

using namespace tavrin;

using namespace ctl_test;
using namespace forms_test;

namespace {

// Serves list boxes and combo boxes alike, since LB_GETTEXT and CB_GETLBTEXT take the index and
// the buffer in the same places. The zeroed buffer makes a call that writes nothing read as an
// empty string.
std::string ListText(HWND h, UINT msg, int index) {
    char buffer[256] = {};
    SendMessageA(h, msg, WPARAM(index), reinterpret_cast<LPARAM>(buffer));
    return buffer;
}

std::string WindowText(HWND h) {
    char buffer[256] = {};
    GetWindowTextA(h, buffer, sizeof buffer);
    return buffer;
}

// SendMessageA returns after the window has handled the character, so callers can check the text
// straight away without pumping messages.
void TypeChars(HWND h, const std::string& text) {
    // Going through unsigned char keeps a byte above 127 from being sign-extended into a huge
    // WPARAM. The last argument is a repeat count of one.
    for (char ch : text)
        SendMessageA(h, WM_CHAR, static_cast<unsigned char>(ch), 1);
}

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class StdControlTable : public ControlTable {};

// The rows share one label and run in the order listed, so a setting made by one row stays for the
// next unless a preparation step or the end of a check puts it back. Moving a row can therefore
// break a later one.
TEST_F(StdControlTable, Label) {
    auto* label = new TLabel(Form);
    label->SetParent(Form);
    // The label must keep its 160 by 90 box: Alignment and Layout need spare room to move the text
    // in, and the AutoSize row needs a starting value of false.
    label->SetAutoSize(false);
    label->SetBounds(10, 10, 160, 90);
    label->SetCaption("&Hello");
    auto* target = new TEdit(Form);
    target->SetBounds(300, 200, 80, 21);
    target->SetParent(Form);
    // The focus is parked on a third control so that the FocusControl row can first show that the
    // target does not have it.
    Other->SetFocus();
    // A point near the bottom right corner, (157, 87) in a 160 by 90 label, which text at the top
    // left does not reach.
    auto background = [](TControl* c) { return TPoint{c->Width() - 3, c->Height() - 3}; };
    // The label inherits the form's blue font, so the bounds of the bluish pixels are the bounds
    // of the text, measured from the label's own corner.
    auto text = [](TControl* c) { return PixelBounds(Surface(c), Bluish()); };
    std::vector<TRow> own = {
        {"Caption", std::string("&Hello"),
         [&](TControl* c, const QImage&) {
             EXPECT_EQ(std::string(c->Caption()), "&Hello");
             EXPECT_GT(CountPixels(Surface(c), Bluish()), 0);
         }},
        {"Alignment", int64_t(taRightJustify),
         [&](TControl* c, const QImage&) {
             // With a width of 160 the text has to end at 157 or later and start beyond 80, so
             // text that is centred or merely wide does not pass.
             TRect t = text(c);
             EXPECT_GE(t.Right, c->Width() - 3);
             EXPECT_GT(t.Left, c->Width() / 2);
         }},
        {"Layout", int64_t(tlBottom),
         [&](TControl* c, const QImage&) {
             // Looser than the alignment check, 6 pixels instead of 3, because letters without
             // descenders end above the bottom of their line.
             TRect t = text(c);
             EXPECT_GE(t.Bottom, c->Height() - 6);
             EXPECT_GT(t.Top, c->Height() / 2);
         }},
        {"WordWrap", int64_t(1),
         [&](TControl* c, const QImage& before) {
             // One line became several.
             EXPECT_GT(text(c).Height(), 2 * PixelBounds(before, Bluish()).Height());
         },
         [](TControl* c) {
             // Undoes the Layout and Alignment rows and sets a caption too long for one line of
             // 160 pixels. The earlier picture is taken after this step, so it shows the single
             // line the check compares with.
             static_cast<TLabel*>(c)->SetLayout(tlTop);
             static_cast<TLabel*>(c)->SetAlignment(taLeftJustify);
             c->SetCaption("one two three four five six seven");
         }},
        {"ShowAccelChar", int64_t(0),
         [&](TControl* c, const QImage& before) {
             // The ampersand shows as a character: more ink than the underline it replaced.
             EXPECT_GT(CountPixels(Surface(c), Bluish()), CountPixels(before, Bluish()));
         },
         [](TControl* c) {
             // The earlier picture must show an underlined F on one line, so wrapping goes off and
             // the caption gets an ampersand before the property is written.
             static_cast<TLabel*>(c)->SetWordWrap(false);
             c->SetCaption("&File");
         }},
        {"Transparent", int64_t(1),
         [&](TControl* c, const QImage& before) {
             // The same pixel goes from the label's aqua to the form's lime. The masks drop the
             // alpha byte, which is no part of the comparison.
             TPoint p = background(c);
             EXPECT_EQ(before.pixel(p.X, p.Y) & 0xFFFFFF, Rgb(clAqua) & 0xFFFFFF);
             EXPECT_EQ(Surface(c).pixel(p.X, p.Y) & 0xFFFFFF, Rgb(clLime) & 0xFFFFFF);
             // The label must be opaque again, or the common Color row would find the form's lime
             // where it expects yellow.
             static_cast<TLabel*>(c)->SetTransparent(false);
         },
         [](TControl* c) { c->SetColor(clAqua); }},
        {"FocusControl", static_cast<TObject*>(target),
         [&](TControl*, const QImage&) {
             EXPECT_FALSE(target->Focused());
             // A lower case h has to match the accelerator in "&Hello". The label cannot take the
             // focus itself, so it hands it to the target.
             Form->Perform(CM_DIALOGCHAR, 'h', 0);
             EXPECT_TRUE(target->Focused());
         },
         [](TControl* c) {
             // The ShowAccelChar row left the property off, which makes the ampersand plain text
             // and leaves no accelerator to match.
             static_cast<TLabel*>(c)->SetShowAccelChar(true);
             c->SetCaption("&Hello");
         }},
        {"AutoSize", int64_t(1),
         [&](TControl* c, const QImage&) {
             // The bitmap merely supplies a canvas to measure on, so its size is irrelevant. The
             // text measured is "Hello", because the ampersand is not drawn while it marks an
             // accelerator.
             TBitmap b;
             b.SetSize(4, 4);
             b.Canvas()->Font()->Assign(c->Font());
             TSize size = b.Canvas()->TextExtent("Hello");
             EXPECT_EQ(c->Width(), size.cx);
             EXPECT_EQ(c->Height(), size.cy);
             // Fitting to the text has to stop here, since the common Width and Height rows expect
             // 160 and 90 to stick.
             static_cast<TLabel*>(c)->SetAutoSize(false);
         }},
    };
    Run(label, own, CommonRows(label, background, true));
}

TEST_F(StdControlTable, Button) {
    auto* button = new TButton(Form);
    button->SetParent(Form);
    button->SetBounds(10, 10, 160, 40);
    button->SetCaption("&Push");
    // One counter serves two rows: Escape in the Cancel row brings it to 1, and Return in the
    // Default row brings it to 2.
    TCounter clicks;
    button->SetOnClick(clicks.Event());
    std::vector<TRow> own = {
        {"Caption", std::string("&Push"),
         [&](TControl* c, const QImage& before) {
             EXPECT_EQ(WindowText(static_cast<TButton*>(c)->Handle()), "&Push");
             // The preparation step emptied the caption, so the picture differs once the text is
             // drawn.
             EXPECT_NE(Surface(c), before);
         },
         [](TControl* c) { c->SetCaption(""); }},
        {"Cancel", int64_t(1),
         [&](TControl*, const QImage&) {
             Form->Perform(CM_DIALOGKEY, VK_ESCAPE, 0);
             EXPECT_EQ(clicks.Count, 1);
         }},
        {"Default", int64_t(1),
         [&](TControl* c, const QImage& before) {
             HWND h = static_cast<TButton*>(c)->Handle();
             // The button type is a number in the low style bits rather than a flag, so it is
             // masked out and compared whole.
             EXPECT_EQ(GetWindowLongA(h, GWL_STYLE) & BS_TYPEMASK, LONG_PTR(BS_DEFPUSHBUTTON));
             EXPECT_NE(Surface(c), before); // the default frame
             Form->Perform(CM_DIALOGKEY, VK_RETURN, 0);
             EXPECT_EQ(clicks.Count, 2);
         }},
        {"ModalResult", int64_t(mrRetry),
         [&](TControl* c, const QImage&) { EXPECT_EQ(static_cast<TButton*>(c)->ModalResult(), mrRetry); }},
    };
    // No probe is given, which holds as long as the button publishes neither Color nor
    // ParentColor: those are the two rows that would call it.
    Run(button, own, CommonRows(button, nullptr, kTextSized));
}

// The text is carried from row to row: "hello" until MaxLength clears it, then "xxx", "XXX" and
// finally "AB", which the password and read-only rows still expect.
TEST_F(StdControlTable, Edit) {
    auto* edit = new TEdit(Form);
    edit->SetParent(Form);
    edit->SetBounds(10, 10, 160, 24);
    edit->SetText("abc");
    // Near the right edge at mid height, where a short text aligned to the left leaves bare
    // background.
    auto background = [](TControl* c) { return TPoint{c->ClientWidth() - 3, c->ClientHeight() / 2}; };
    auto h = [](TControl* c) { return static_cast<TEdit*>(c)->Handle(); };
    std::vector<TRow> own = {
        {"Text", std::string("hello"),
         [&](TControl* c, const QImage&) { EXPECT_EQ(WindowText(h(c)), "hello"); }},
        {"AutoSelect", int64_t(1),
         [&](TControl* c, const QImage&) {
             auto* e = static_cast<TEdit*>(c);
             // Starting with the caret at 1 means that a selection from 0 over 5 characters can
             // come only from regaining the focus, which is why the focus first moves away.
             e->SetSelStart(1);
             Other->SetFocus();
             e->SetFocus();
             EXPECT_EQ(e->SelStart(), 0);
             EXPECT_EQ(e->SelLength(), 5);
         },
         [](TControl* c) { static_cast<TEdit*>(c)->SetAutoSelect(false); }},
        {"BorderStyle", int64_t(bsNone),
         [&](TControl* c, const QImage&) {
             EXPECT_FALSE(GetWindowLongA(h(c), GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
             EXPECT_EQ(c->ClientWidth(), c->Width());
             EXPECT_EQ(WindowText(h(c)), "hello"); // the new window keeps the text
         }},
        {"MaxLength", int64_t(3),
         [&](TControl* c, const QImage&) {
             TypeChars(h(c), "xxxxx");
             EXPECT_EQ(std::string(c->Text()), "xxx");
         },
         [](TControl* c) { c->SetText(""); }},
        {"CharCase", int64_t(ecUpperCase),
         [&](TControl* c, const QImage&) {
             // Text already in the box is converted too; the typed "ab" then shows that new input
             // follows the same rule.
             EXPECT_EQ(std::string(c->Text()), "XXX");
             c->SetText("");
             TypeChars(h(c), "ab");
             EXPECT_EQ(std::string(c->Text()), "AB");
         }},
        {"HideSelection", int64_t(0),
         [&](TControl* c, const QImage&) { EXPECT_TRUE(GetWindowLongA(h(c), GWL_STYLE) & ES_NOHIDESEL); }},
        {"PasswordChar", int64_t('*'),
         [&](TControl* c, const QImage& before) {
             EXPECT_EQ(SendMessageA(h(c), EM_GETPASSWORDCHAR, 0, 0), '*');
             EXPECT_NE(Surface(c), before);
             EXPECT_EQ(std::string(c->Text()), "AB");
             // Masking ends here so that the common rows see the real text again.
             static_cast<TEdit*>(c)->SetPasswordChar('\0');
         }},
        {"ReadOnly", int64_t(1),
         [&](TControl* c, const QImage&) {
             // The limit of 3 from the MaxLength row still leaves room for one more character
             // after "AB", so it is the read-only state that refuses the q.
             TypeChars(h(c), "q");
             EXPECT_EQ(std::string(c->Text()), "AB");
         }},
    };
    Run(edit, own, CommonRows(edit, background, true, true));
}

TEST_F(StdControlTable, ListBox) {
    auto* list = new TListBox(Form);
    list->SetParent(Form);
    list->SetBounds(10, 10, 160, 120);
    list->Items()->SetText("pear\napple\nfig\n");
    // The Items row holds a pointer to this list, so it has to live until Run returns.
    TStringList fruit;
    fruit.SetText("kiwi\ndate\nlime\n");
    std::vector<int> drawn;
    // Records the index of each item it is asked to draw. It fills the rectangle without drawing
    // text, so the list has no visible words while this style is on.
    struct TDrawer {
        std::vector<int>* Drawn;
        void Draw(TWinControl* c, int index, TRect r, TOwnerDrawState) {
            Drawn->push_back(index);
            static_cast<TListBox*>(c)->Canvas()->FillRect(r);
        }
    } drawer{&drawn};
    list->SetOnDrawItem(MethodOf<&TDrawer::Draw>(&drawer));
    auto background = [](TControl* c) { return TPoint{4, c->ClientHeight() - 4}; };
    auto h = [](TControl* c) { return static_cast<TListBox*>(c)->Handle(); };
    std::vector<TRow> own = {
        {"Items", static_cast<TObject*>(&fruit),
         [&](TControl* c, const QImage&) {
             EXPECT_EQ(SendMessageA(h(c), LB_GETCOUNT, 0, 0), 3);
             EXPECT_EQ(ListText(h(c), LB_GETTEXT, 0), "kiwi");
             EXPECT_GT(CountPixels(Surface(c), Bluish()), 0);
         }},
        {"Sorted", int64_t(1),
         [&](TControl* c, const QImage&) {
             // Sorting turns kiwi, date, lime into date, kiwi, lime; the first and last entries
             // are enough to tell the two orders apart.
             EXPECT_EQ(ListText(h(c), LB_GETTEXT, 0), "date");
             EXPECT_EQ(ListText(h(c), LB_GETTEXT, 2), "lime");
         }},
        {"Style", int64_t(lbOwnerDrawFixed),
         [&](TControl* c, const QImage&) {
             EXPECT_TRUE(GetWindowLongA(h(c), GWL_STYLE) & LBS_OWNERDRAWFIXED);
             // Called for its effect and not its picture: it waits for painting to finish, which
             // is when the items are drawn. The next line expects exactly one pass, so a second
             // full repaint would fail it.
             Surface(c);
             EXPECT_EQ(drawn, (std::vector<int>{0, 1, 2}));
         }},
        {"ItemHeight", int64_t(20),
         [&](TControl* c, const QImage&) {
             auto* l = static_cast<TListBox*>(c);
             // Item 1 starts right below item 0, so its top equals one item height.
             EXPECT_EQ(l->ItemRect(1).Top, 20);
             EXPECT_EQ(l->ItemRect(1).Height(), 20);
         }},
        {"IntegralHeight", int64_t(1),
         [&](TControl* c, const QImage&) { EXPECT_EQ(c->ClientHeight() % 20, 0); },
         [](TControl* c) { c->SetHeight(75); }},
        {"BorderStyle", int64_t(bsNone),
         [&](TControl* c, const QImage&) {
             EXPECT_FALSE(GetWindowLongA(h(c), GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
             EXPECT_EQ(SendMessageA(h(c), LB_GETCOUNT, 0, 0), 3); // the new window has the items
             // Back to system drawing, because the common Font rows look for text in the font's
             // colour and the drawer paints none.
             static_cast<TListBox*>(c)->SetStyle(lbStandard);
             // Whole-item heights would keep the common Height row from getting exactly 90.
             static_cast<TListBox*>(c)->SetIntegralHeight(false);
         }},
    };
    Run(list, own, CommonRows(list, background, true));
}

TEST_F(StdControlTable, ComboBox) {
    auto* combo = new TComboBox(Form);
    combo->SetParent(Form);
    combo->SetBounds(10, 10, 160, 24);
    combo->Items()->SetText("one\ntwo\nthree\nfour\nfive\n");
    // Index 1 is chosen before the items are replaced, so the Items and Style rows can show that
    // the selection survives.
    combo->SetItemIndex(1);
    TStringList numbers;
    numbers.SetText("zeta\nalpha\nmu\nbeta\ngamma\n");
    auto background = [](TControl*) { return TPoint{3, 3}; };
    auto h = [](TControl* c) { return static_cast<TComboBox*>(c)->Handle(); };
    std::vector<TRow> own = {
        {"Items", static_cast<TObject*>(&numbers),
         [&](TControl* c, const QImage&) {
             EXPECT_EQ(SendMessageA(h(c), CB_GETCOUNT, 0, 0), 5);
             EXPECT_EQ(ListText(h(c), CB_GETLBTEXT, 0), "zeta");
             EXPECT_EQ(static_cast<TComboBox*>(c)->ItemIndex(), 1); // kept: still within the items
         }},
        {"Sorted", int64_t(1),
         [&](TControl* c, const QImage&) { EXPECT_EQ(ListText(h(c), CB_GETLBTEXT, 0), "alpha"); }},
        {"Style", int64_t(csDropDownList),
         [&](TControl* c, const QImage&) {
             // The three combo styles are the numbers 1 to 3 in the lowest two bits, so they are
             // masked and compared as a number.
             EXPECT_EQ(GetWindowLongA(h(c), GWL_STYLE) & 3, LONG_PTR(CBS_DROPDOWNLIST));
             EXPECT_EQ(static_cast<TComboBox*>(c)->ItemIndex(), 1);
         }},
        {"Text", std::string("mu"), [&](TControl* c, const QImage&) { EXPECT_EQ(WindowText(h(c)), "mu"); }},
        {"ItemHeight", int64_t(18),
         [&](TControl* c, const QImage&) { EXPECT_EQ(SendMessageA(h(c), CB_GETITEMHEIGHT, 0, 0), 18); }},
        {"DropDownCount", int64_t(3),
         [&](TControl* c, const QImage&) {
             auto* cb = static_cast<TComboBox*>(c);
             // Five items against a limit of three make the limit count: 3 rows of 18 pixels, set
             // by the row before, plus 2 give 56.
             cb->SetDroppedDown(true);
             RECT r{};
             SendMessageA(h(c), CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&r));
             EXPECT_EQ(r.Height(), 3 * 18 + 2);
             // The list is closed again so that it is not left open over the form for the rows
             // that follow.
             cb->SetDroppedDown(false);
         }},
        {"MaxLength", int64_t(4),
         [&](TControl* c, const QImage&) { EXPECT_EQ(static_cast<TComboBox*>(c)->MaxLength(), 4); }},
    };
    Run(combo, own, CommonRows(combo, background, true, true));
}

} // namespace
