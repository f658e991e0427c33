/*
 * Runs table-driven checks on a control: a row names a published property, a value and a check,
 * and the value is written through the type information as a form loader would. SetUp builds a
 * lime form with a blue font, so inherited colours are easy to find in pixels. CommonRows supplies
 * the rows shared by many controls, and Run first reports published properties without a row, then
 * plays the test's own rows and the common ones on the same control. State carries over between
 * rows, so their order matters. The pixel helpers take pictures after painting has settled.
 */
#include "tests/forms/controls_table.h"

#include "platform/forms/stdctrls.h"
#include "platform/windows/gdi.h"

#include <algorithm>
#include <set>

using namespace tavrin;

using namespace forms_test;

namespace ctl_test {

// A control without a window of its own paints on its parent, so it must have a parent before this
// is called.
HWND SurfaceWindow(TControl* c) {
    if (Is<TWinControl>(c)) return static_cast<TWinControl*>(c)->Handle();
    return c->Parent()->Handle();
}

// The result is in client coordinates of the window from SurfaceWindow: the control's whole client
// area, or its place inside the parent.
TRect SurfaceRect(TControl* c) {
    if (Is<TWinControl>(c)) return c->ClientRect();
    return c->BoundsRect();
}

// The picture starts at the control's own corner, so probes and bounds are relative to it. For a
// windowed control it covers the client area without the border.
QImage Surface(TControl* c) {
    HWND h = SurfaceWindow(c);
    Pump();
    // GetUpdateRect returns zero once nothing is left to repaint. Copying earlier could catch the
    // state before the property was written.
    WaitUntil([&] {
        RECT r;
        return !GetUpdateRect(h, &r, FALSE);
    });
    TRect r = SurfaceRect(c);
    return ClientPixels(h).copy(r.Left, r.Top, r.Width(), r.Height());
}

int CountPixels(const QImage& image, const TPixelTest& pred) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (pred(image.pixel(x, y))) ++n;
    return n;
}

TRect PixelBounds(const QImage& image, const TPixelTest& pred) {
    // Starts inside out so that the first match sets all four sides. Right and bottom are
    // exclusive: a single match at (5, 7) gives 5, 7, 6, 8.
    TRect b{image.width(), image.height(), -1, -1};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (pred(image.pixel(x, y))) {
                b.Left = std::min(b.Left, x);
                b.Top = std::min(b.Top, y);
                b.Right = std::max(b.Right, x + 1);
                b.Bottom = std::max(b.Bottom, y + 1);
            }
    // A match makes the right side at least 1, so a negative value means there was none, and the
    // result is an empty rectangle of height 0.
    return b.Right < 0 ? TRect{} : b;
}

TPixelTest Exactly(TColor c) {
    QRgb want = Rgb(c) & 0xFFFFFF;
    return [want](QRgb p) { return (p & 0xFFFFFF) == want; };
}

// Thresholds instead of an exact colour let blended edge pixels of text count. The yellow, lime
// and aqua backgrounds fail because of their full green.
TPixelTest Reddish() {
    return [](QRgb p) { return qRed(p) > 150 && qGreen(p) < 110 && qBlue(p) < 110; };
}

TPixelTest Bluish() {
    return [](QRgb p) { return qBlue(p) > 150 && qRed(p) < 110 && qGreen(p) < 110; };
}

// For a label at (13, 17) of 160 by 90 the point is (93, 62) in the parent, which is then turned
// into screen coordinates.
HCURSOR CursorOver(TControl* c) {
    HWND h = SurfaceWindow(c);
    TRect r = SurfaceRect(c);
    POINT p{r.Left + r.Width() / 2, r.Top + r.Height() / 2};
    ClientToScreen(h, &p);
    // The pointer really has to move, because WM_SETCURSOR carries no position. Clearing the
    // cursor next keeps one left from earlier from passing the check.
    SetCursorPos(p.X, p.Y);
    ::SetCursor(nullptr);
    SendMessageA(h, WM_SETCURSOR, reinterpret_cast<WPARAM>(h), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    return GetCursor();
}

// The value must hold the alternative that fits the property's kind: ordinals, sets and booleans
// are int64_t. A mismatch makes std::get throw.
void Write(TObject* obj, const TPropInfo* p, const TValue& v) {
    switch (p->PropType()->Kind) {
    case tkInteger:
    case tkChar:
    case tkWChar:
    case tkEnumeration:
    case tkSet:
    case tkInt64:
        SetOrdProp(obj, p, std::get<int64_t>(v));
        break;
    case tkClass:
        SetObjectProp(obj, p, std::get<TObject*>(v));
        break;
    case tkFloat:
        SetFloatProp(obj, p, std::get<double>(v));
        break;
    case tkString:
    case tkLString:
    case tkWString:
        SetStrProp(obj, p, std::get<std::string>(v));
        break;
    default:
        // FAIL leaves this function but not its caller, so the row's check still runs afterwards.
        FAIL() << "no generic write for " << p->Name();
    }
}

void ControlTable::SetUp() {
    Form = NewForm<TForm>();
    Form->SetBounds(120, 100, 420, 300);
    // Lime and blue differ from the yellow and red that the rows write, so a pixel tells whether a
    // value is the control's own or inherited.
    Form->SetColor(clLime);
    Form->Font()->SetColor(clBlue);
    Form->Font()->SetSize(10);
    // A place to park the focus, and the starting point for the tab order checks. It lies clear of
    // the controls under test.
    Other = new TEdit(Form);
    Other->SetBounds(300, 250, 80, 21);
    Other->SetParent(Form);
    RedFont.SetColor(clRed);
    RedFont.SetSize(12);
    RedFont.SetName("MS Sans Serif");
    Form->Show();
    Pump();
}

void ControlTable::TearDown() {
    // The tests create their controls with the form as owner and do not delete them; they go with
    // it.
    delete Form;
    Pump();
}

// Builds the full list first and drops what the control does not publish at the end. A nonzero
// text means that font changes must alter the picture; fixedHeight is for controls that choose
// their own height.
std::vector<TRow> ControlTable::CommonRows(TControl* c, std::function<TPoint(TControl*)> probe, int text,
                                           bool fixedHeight) {
    bool windowed = Is<TWinControl>(c);
    auto windowBounds = [](TControl* ctl) {
        auto* w = static_cast<TWinControl*>(ctl);
        RECT r;
        // GetWindowRect answers in screen coordinates, while Left and Top count from the parent's
        // client area, so the corner is converted. The size needs no conversion.
        GetWindowRect(w->Handle(), &r);
        POINT tl{r.Left, r.Top};
        ScreenToClient(w->Parent()->Handle(), &tl);
        return Bounds(tl.X, tl.Y, r.Width(), r.Height());
    };
    auto pixel = [probe](TControl* ctl) {
        QImage img = Surface(ctl);
        TPoint p = probe(ctl);
        return img.pixel(p.X, p.Y) & 0xFFFFFF;
    };
    TForm* form = Form;
    TWinControl* other = Other;
    std::vector<TRow> rows = {
        {"Name", "Probe" + std::string(c->ClassName()),
         [=](TControl* ctl, const QImage&) {
             EXPECT_EQ(ctl->Name(), "Probe" + std::string(ctl->ClassName()));
         }},
        {"Tag", int64_t(7), [=](TControl* ctl, const QImage&) { EXPECT_EQ(ctl->Tag(), 7); }},
        {"Left", int64_t(13),
         [=](TControl* ctl, const QImage&) {
             EXPECT_EQ(ctl->Left(), 13);
             if (windowed) {
                 // Checks the real window as well as the property, since the two could disagree.
                 EXPECT_EQ(windowBounds(ctl).Left, 13);
             }
         }},
        {"Top", int64_t(17),
         [=](TControl* ctl, const QImage&) {
             EXPECT_EQ(ctl->Top(), 17);
             if (windowed) {
                 EXPECT_EQ(windowBounds(ctl).Top, 17);
             }
         }},
        {"Width", int64_t(160),
         [=](TControl* ctl, const QImage&) {
             EXPECT_EQ(ctl->Width(), 160);
             if (windowed) {
                 EXPECT_EQ(windowBounds(ctl).Width(), 160);
             }
             EXPECT_EQ(Surface(ctl).width(), windowed ? ctl->ClientWidth() : 160);
         }},
        {"Height", int64_t(90),
         [=](TControl* ctl, const QImage&) {
             if (!fixedHeight) {
                 EXPECT_EQ(ctl->Height(), 90);
             }
             if (windowed) {
                 // Holds for fixed heights too: whatever height the control settled on, its window
                 // must have the same.
                 EXPECT_EQ(windowBounds(ctl).Height(), ctl->Height());
             }
         }},
        {"Color", int64_t(clYellow),
         [=](TControl* ctl, const QImage&) {
             EXPECT_EQ(pixel(ctl), Rgb(clYellow) & 0xFFFFFF);
             // Writing a colour cuts the link to the parent. The next row restores it and expects
             // lime again, so these two stay in this order.
             EXPECT_FALSE(ctl->ParentColor());
         }},
        {"ParentColor", int64_t(1),
         [=](TControl* ctl, const QImage&) {
             EXPECT_EQ(ctl->Color(), clLime);
             EXPECT_EQ(pixel(ctl), Rgb(clLime) & 0xFFFFFF);
         }},
        {"Cursor", int64_t(crHandPoint),
         [=](TControl* ctl, const QImage&) { EXPECT_EQ(CursorOver(ctl), Screen->Cursors(crHandPoint)); }},
        {"Font", static_cast<TObject*>(&RedFont),
         [=](TControl* ctl, const QImage& before) {
             EXPECT_EQ(ctl->Font()->Color(), clRed);
             EXPECT_FALSE(ctl->ParentFont());
             if (text) {
                 EXPECT_NE(Surface(ctl), before);
             }
             if (text == kTextInFontColour) {
                 EXPECT_GT(CountPixels(Surface(ctl), Reddish()), 0);
                 // The earlier picture must be free of red, or the red found now would prove
                 // nothing.
                 EXPECT_EQ(CountPixels(before, Reddish()), 0);
             }
         }},
        {"ParentFont", int64_t(1),
         [=](TControl* ctl, const QImage& before) {
             EXPECT_EQ(ctl->Font()->Color(), clBlue);
             if (text) {
                 EXPECT_NE(Surface(ctl), before);
             }
             if (text == kTextInFontColour) {
                 QImage now = Surface(ctl);
                 EXPECT_EQ(CountPixels(now, Reddish()), 0);
                 // Red has to be gone and blue back, which shows that the text was redrawn in the
                 // form's font.
                 EXPECT_GT(CountPixels(now, Bluish()), 0);
             }
         }},
        {"HelpContext", int64_t(42),
         [=](TControl* ctl, const QImage&) {
             EXPECT_EQ(ctl->HelpContext(), 42);
             if (!windowed) return;
             // F1 on the focused control asks for its topic.
             auto* w = static_cast<TWinControl*>(ctl);
             w->SetFocus();
             Key(w->Handle(), Qt::Key_F1);
             // The preparation step set the last topic to 0, so 42 must come from this key press.
             EXPECT_EQ(Application->LastHelpData(), 42);
             // The control gives up the focus before later rows disable and hide it.
             other->SetFocus();
         },
         [](TControl*) { Application->HelpContext(0); }},
        {"Hint", std::string("Tip"), [=](TControl* ctl, const QImage&) { EXPECT_EQ(ctl->Hint(), "Tip"); }},
        {"ShowHint", int64_t(1),
         [=](TControl* ctl, const QImage&) {
             EXPECT_TRUE(ctl->ShowHint());
             EXPECT_FALSE(ctl->ParentShowHint());
         }},
        {"ParentShowHint", int64_t(1),
         [=](TControl* ctl, const QImage&) { EXPECT_EQ(ctl->ShowHint(), form->ShowHint()); }},
        {"TabOrder", int64_t(0),
         [=](TControl* ctl, const QImage&) {
             std::vector<TWinControl*> order;
             form->GetTabOrderList(order);
             ASSERT_FALSE(order.empty());
             EXPECT_EQ(order.front(), ctl);
         }},
        {"TabStop", int64_t(0),
         [=](TControl* ctl, const QImage&) {
             auto* w = static_cast<TWinControl*>(ctl);
             EXPECT_FALSE(GetWindowLongA(w->Handle(), GWL_STYLE) & WS_TABSTOP);
             // Tab passes it by.
             EXPECT_NE(form->FindNextControl(other, true, true, false), w);
             EXPECT_NE(form->FindNextControl(other, false, true, false), w);
         }},
        {"Enabled", int64_t(0),
         [=](TControl* ctl, const QImage&) {
             if (windowed) {
                 EXPECT_FALSE(IsWindowEnabled(static_cast<TWinControl*>(ctl)->Handle()));
             } else {
                 // The mouse passes a disabled graphic control by.
                 TPoint mid{ctl->Left() + ctl->Width() / 2, ctl->Top() + ctl->Height() / 2};
                 EXPECT_NE(ctl->Parent()->ControlAtPos(mid, false), ctl);
             }
             // Turned on again because the rows after this one use the same control.
             ctl->SetEnabled(true);
         }},
        {"Visible", int64_t(0),
         [=](TControl* ctl, const QImage&) {
             if (windowed) {
                 EXPECT_FALSE(IsWindowVisible(static_cast<TWinControl*>(ctl)->Handle()));
             } else {
                 QImage now = Surface(ctl);
                 // With the control hidden, its whole area must show the form's lime, so one
                 // leftover pixel fails the check.
                 EXPECT_EQ(CountPixels(now, Exactly(clLime)), now.width() * now.height());
             }
             ctl->SetVisible(true);
         }},
        {"Align", int64_t(alBottom),
         [=](TControl* ctl, const QImage&) {
             EXPECT_EQ(ctl->Left(), 0);
             EXPECT_EQ(ctl->Width(), form->ClientWidth());
             EXPECT_EQ(ctl->Top() + ctl->Height(), form->ClientHeight());
             // Alignment has moved and stretched the control, which is why this row comes after
             // those that depend on its position and size.
             ctl->SetAlign(alNone);
         }},
    };
    std::vector<TRow> kept;
    // A control that does not publish TabOrder, for example, simply loses that row. Rows are moved
    // out, so the full list is not usable afterwards.
    for (TRow& r : rows)
        if (GetPropInfo(c, r.Name)) kept.push_back(std::move(r));
    return kept;
}

// Both lists count as coverage, so a newly published property fails the test until it gets a row.
void ControlTable::Run(TControl* c, const std::vector<TRow>& own, const std::vector<TRow>& common) {
    std::set<std::string> covered;
    for (const TRow& r : own)
        covered.insert(r.Name);
    for (const TRow& r : common)
        covered.insert(r.Name);
    for (const TPropInfo* p : GetPropList(c->ClassType(), tkProperties))
        if (!covered.count(std::string(p->Name())))
            ADD_FAILURE() << c->ClassName() << "." << p->Name() << " is published but has no row";

    auto run = [&](const TRow& r) {
        SCOPED_TRACE(std::string(c->ClassName()) + "." + r.Name);
        const TPropInfo* p = GetPropInfo(c, r.Name);
        // Leaves just this lambda: a misspelt name in a test's own row fails that row and the next
        // one still runs.
        ASSERT_NE(p, nullptr) << "not published";
        // Preparation comes before the picture, so the difference between the two pictures is due
        // to the write alone.
        if (r.Prepare) r.Prepare(c);
        QImage before = Surface(c);
        Write(c, p, r.Value);
        r.Check(c, before);
    };
    // The test's own rows go first and rely on the bounds and colours set up by the test, which
    // the common rows then change.
    for (const TRow& r : own)
        run(r);
    for (const TRow& r : common)
        run(r);
}

} // namespace ctl_test
