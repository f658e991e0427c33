// Controls: graphic controls painted on and fed by their parent, published properties acting on the
// live control, alignment, parent fonts and colours, focus events.
#include "platform/forms/forms.h"
#include "tests/forms/support.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tavrin;

using namespace forms_test;

namespace {

// Resolves symbolic colours such as clBtnFace through ColorToRGB first, then repacks the bytes: a
// COLORREF has red in its low byte, a QRgb in bits 16 to 23, so comparing them raw would swap red
// and blue.
QRgb Rgb(TColor c) {
    COLORREF ref = ColorToRGB(c);
    return qRgb(GetRValue(ref), GetGValue(ref), GetBValue(ref));
}

// A graphic control: a filled box in its colour, with its text; it records its mouse calls.
class TBox : public TGraphicControl {
    T_CLASS(TBox, TGraphicControl)
public:
    explicit TBox(TComponent* owner = nullptr) : TGraphicControl(owner) { SetColor(clRed); }
    std::vector<std::string> Mouse;

protected:
    // Draws from the control's own origin, so a red pixel at the expected place on the form shows
    // that the parent shifted the drawing to the box's bounds.
    void Paint() override {
        Canvas()->Brush()->SetColor(Color());
        Canvas()->FillRect(ClientRect());
    }
    void MouseDown(TMouseButton, TShiftState shift, int x, int y) override {
        // The suffix comes from the shift state, so the log tells a second press of a double click
        // from a plain one.
        Mouse.push_back("down " + std::to_string(x) + "," + std::to_string(y) +
                        (shift.Contains(ssDouble) ? " double" : ""));
    }
    void MouseMove(TShiftState, int x, int y) override {
        Mouse.push_back("move " + std::to_string(x) + "," + std::to_string(y));
    }
    void MouseUp(TMouseButton, TShiftState, int x, int y) override {
        Mouse.push_back("up " + std::to_string(x) + "," + std::to_string(y));
    }
    void Click() override {
        Mouse.push_back("click");
        TGraphicControl::Click();
    }
    void DblClick() override { Mouse.push_back("dblclick"); }
};

// A custom-drawn windowed control publishing the common set: its colour with its text in its font.
class TPad : public TCustomControl {
    T_CLASS(TPad, TCustomControl)
    static void DeclareProperties(TPublish<TPad>& p);

public:
    // FTabStop lets Tab reach the pad. FParentColor is cleared so that the pad keeps its own
    // colour rather than the form's face, until a test turns it on again.
    explicit TPad(TComponent* owner = nullptr) : TCustomControl(owner) {
        FTabStop = true;
        SetBounds(10, 10, 120, 60);
        FParentColor = false;
    }

protected:
    // The text starts at 4,4, so colour checks sample near the lower right corner, such as
    // (100,50) on a 120 by 60 pad, where a short caption does not reach.
    void Paint() override {
        Canvas()->Brush()->SetColor(Color());
        Canvas()->FillRect(ClientRect());
        Canvas()->Font()->Assign(Font());
        Canvas()->TextOut(4, 4, std::string(Caption()));
    }
};
// Without this the GetPropInfo lookups by name in the tests would have no Left, Color or Font of
// the pad to write.
void TPad::DeclareProperties(TPublish<TPad>& p) {
    PublishCommon(p, kCommonWindowedProps, kCommonWindowedEvents);
}

class ControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        Form = NewForm<TForm>();
        Form->SetBounds(200, 150, 320, 220);
        Form->Show();
        Pump();
    }
    // The tests create their controls with Form as owner and delete none of them; deleting the
    // form is the only cleanup.
    void TearDown() override { delete Form; }
    // Waits for the window's pending paint.
    QImage Painted(HWND h) {
        // GetUpdateRect returns zero once nothing is left to repaint. Capturing earlier could
        // return the pixels from before the change under test.
        WaitUntil([&] {
            RECT r;
            return !GetUpdateRect(h, &r, FALSE);
        });
        return ClientPixels(h);
    }

    TForm* Form = nullptr;
};

TEST_F(ControlTest, GraphicControlIsPaintedOnItsParentAtItsBounds) {
    auto* box = new TBox(Form);
    box->SetBounds(40, 30, 50, 20);
    box->SetParent(Form);
    QImage image = Painted(Form->Handle());
    // The far edges are exclusive: left 40 plus width 50 makes 89 the last red column, and top 30
    // plus height 20 makes 49 the last red row.
    EXPECT_EQ(image.pixel(40, 30), Rgb(clRed));
    EXPECT_EQ(image.pixel(89, 49), Rgb(clRed));
    EXPECT_EQ(image.pixel(39, 30), Rgb(clBtnFace));
    EXPECT_EQ(image.pixel(90, 49), Rgb(clBtnFace));
    EXPECT_EQ(image.pixel(40, 50), Rgb(clBtnFace));

    // Moving it repaints both places; hiding it leaves the form's face.
    box->SetLeft(100);
    image = Painted(Form->Handle());
    EXPECT_EQ(image.pixel(40, 30), Rgb(clBtnFace));
    EXPECT_EQ(image.pixel(100, 30), Rgb(clRed));
    box->Hide();
    image = Painted(Form->Handle());
    EXPECT_EQ(image.pixel(100, 30), Rgb(clBtnFace));
}

TEST_F(ControlTest, GraphicControlGetsMouseMessagesInItsOwnCoordinates) {
    auto* box = new TBox(Form);
    box->SetBounds(40, 30, 50, 20);
    box->SetParent(Form);
    HWND h = Form->Handle();
    // The form's point 45,35 less the box's corner 40,30 is the logged 5,5. In the same way
    // 150,100 becomes 110,70, outside the 50 by 20 box.
    Press(h, QPoint(45, 35));
    // Held: the box keeps the mouse while the pointer leaves it, and a release outside is no click.
    Move(h, QPoint(150, 100), Qt::LeftButton);
    Release(h, QPoint(150, 100));
    Click(h, QPoint(89, 49));
    Click(h, QPoint(90, 49)); // outside: the form's
    // Click is logged before the up of the same release, so code in a Click handler runs before
    // MouseUp.
    EXPECT_EQ(box->Mouse, (std::vector<std::string>{"down 5,5", "move 110,70", "up 110,70", "down 49,19",
                                                    "click", "up 49,19"}));
}

TEST_F(ControlTest, DoubleClickIsDblClickThenAPressWithSsDouble) {
    auto* box = new TBox(Form);
    box->SetBounds(40, 30, 50, 20);
    box->SetParent(Form);
    HWND h = Form->Handle();
    Press(h, QPoint(45, 35));
    Release(h, QPoint(45, 35));
    Press(h, QPoint(45, 35), Qt::LeftButton, true);
    Release(h, QPoint(45, 35));
    // The second press yields dblclick and then its own down, and its release yields an up without
    // a second click.
    EXPECT_EQ(box->Mouse, (std::vector<std::string>{"down 5,5", "click", "up 5,5", "dblclick",
                                                    "down 5,5 double", "up 5,5"}));
}

TEST_F(ControlTest, PublishedPropertiesActOnTheLiveControl) {
    auto* pad = new TPad(Form);
    pad->SetParent(Form);
    pad->SetCaption("Ag");
    // The window and its widget are fetched once and used for all later checks, so each property
    // write has to act on this same window.
    HWND h = pad->Handle();
    QWidget* widget = WidgetOf(h);
    QImage before = Painted(h);
    ASSERT_EQ(before.pixel(100, 50), Rgb(clWindow));

    SetOrdProp(pad, GetPropInfo(pad, "Left"), 25);
    EXPECT_EQ(widget->geometry().x(), 25);
    SetOrdProp(pad, GetPropInfo(pad, "Width"), 77);
    EXPECT_EQ(widget->geometry().width(), 77);
    EXPECT_EQ(pad->ClientWidth(), 77);

    SetOrdProp(pad, GetPropInfo(pad, "Color"), clBlue);
    // Sampled at column 70 because the pad is now 77 wide; column 100, used above, no longer
    // exists.
    EXPECT_EQ(Painted(h).pixel(70, 50), Rgb(clBlue));

    QImage small = Painted(h);
    TFont big;
    big.SetSize(24);
    SetObjectProp(pad, GetPropInfo(pad, "Font"), &big);
    EXPECT_EQ(pad->Font()->Size(), 24);
    // Writing the Font property also detaches the pad from its parent's font.
    EXPECT_FALSE(pad->ParentFont());
    // Nothing but the font changed since the image in small was taken, so a difference can only
    // come from the text's new size.
    EXPECT_NE(Painted(h), small);

    SetStrProp(pad, GetPropInfo(pad, "Caption"), "Other");
    EXPECT_EQ(std::string(pad->Caption()), "Other");

    SetOrdProp(pad, GetPropInfo(pad, "Visible"), 0);
    EXPECT_FALSE(widget->isVisible());
    SetOrdProp(pad, GetPropInfo(pad, "Visible"), 1);
    EXPECT_TRUE(widget->isVisible());

    SetOrdProp(pad, GetPropInfo(pad, "Enabled"), 0);
    EXPECT_FALSE(IsWindowEnabled(h));
}

TEST_F(ControlTest, CursorChangesAtOnceUnderThePointer) {
    auto* pad = new TPad(Form);
    pad->SetParent(Form);
    auto* box = new TBox(Form);
    box->SetBounds(200, 100, 40, 40);
    box->SetParent(Form);
    // The checks read the form's widget even while the pointer is over the pad, which has a window
    // of its own.
    QWidget* top = WidgetOf(Form->Handle());

    Move(pad->Handle(), QPoint(20, 20));
    // No mouse move follows the write: the shown cursor has to change while the pointer rests.
    SetOrdProp(pad, GetPropInfo(pad, "Cursor"), crHSplit);
    EXPECT_EQ(top->cursor().shape(), Qt::SplitHCursor);
    pad->SetCursor(crDefault);
    EXPECT_EQ(top->cursor().shape(), Qt::ArrowCursor);

    // A graphic control's cursor shows over it, on its parent's window.
    box->SetCursor(crHandPoint);
    Move(Form->Handle(), QPoint(210, 110));
    EXPECT_EQ(top->cursor().shape(), Qt::PointingHandCursor);
    // This point lies outside both the pad (10,10 to 130,70) and the box (200,100 to 240,140), so
    // the form's own arrow returns.
    Move(Form->Handle(), QPoint(150, 180));
    EXPECT_EQ(top->cursor().shape(), Qt::ArrowCursor);

    // Screen's cursor wins over every control's while set.
    Screen->SetCursor(crHourGlass);
    Move(Form->Handle(), QPoint(210, 110));
    EXPECT_EQ(top->cursor().shape(), Qt::WaitCursor);
    // Again without a move: clearing the screen's cursor brings back the one of the box still
    // under the pointer.
    Screen->SetCursor(crDefault);
    EXPECT_EQ(top->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(ControlTest, AlignedPanelsFillTheClientAreaAndFollowResizes) {
    auto* top = new TPad(Form);
    top->SetHeight(30);
    top->SetAlign(alTop);
    top->SetParent(Form);
    // The client pad gets its parent before the bottom box does, yet must end up with what the box
    // leaves over: alClient is laid out last whatever the order of creation.
    auto* client = new TPad(Form);
    client->SetAlign(alClient);
    client->SetParent(Form);
    auto* bottom = new TBox(Form);
    bottom->SetHeight(15);
    bottom->SetAlign(alBottom);
    bottom->SetParent(Form);

    auto check = [&](int w, int h) {
        EXPECT_EQ(top->BoundsRect(), Rect(0, 0, w, 30));
        EXPECT_EQ(bottom->BoundsRect(), Rect(0, h - 15, w, h));
        EXPECT_EQ(client->BoundsRect(), Rect(0, 30, w, h - 15));
        // Rect takes edges but QRect takes a size, so the height is h less 30 and 15. For h = 250
        // the pad spans 30 to 235, which is 205 rows.
        EXPECT_EQ(WidgetOf(client->Handle())->geometry(), QRect(0, 30, w, h - 45));
    };
    check(Form->ClientWidth(), Form->ClientHeight());
    Form->SetClientWidth(400);
    Form->SetClientHeight(250);
    EXPECT_EQ(Form->ClientWidth(), 400);
    check(400, 250);
    // A control that stops being aligned keeps its place; the others close the gap.
    top->SetAlign(alNone);
    top->SetTop(200);
    EXPECT_EQ(client->BoundsRect(), Rect(0, 0, 400, 235));
}

TEST_F(ControlTest, ParentFontAndColourFollowTheParent) {
    auto* pad = new TPad(Form);
    pad->SetParent(Form);
    auto* own = new TPad(Form);
    own->SetParent(Form);
    // Changing the name or colour directly cuts this pad loose from its parent, so the later
    // changes to the form must pass it by.
    own->Font()->SetName("Courier New");
    own->SetColor(clYellow);
    EXPECT_EQ(std::string(pad->Font()->Name()), "MS Sans Serif");

    Form->Font()->SetSize(14);
    EXPECT_EQ(pad->Font()->Size(), 14);
    EXPECT_TRUE(pad->ParentFont());
    EXPECT_EQ(own->Font()->Size(), 8);

    // Must come before the form's colour changes, since the pad's constructor turned parent colour
    // off.
    pad->SetParentColor(true);
    Form->SetColor(clAqua);
    EXPECT_EQ(pad->Color(), clAqua);
    EXPECT_EQ(own->Color(), clYellow);
    EXPECT_EQ(Painted(pad->Handle()).pixel(100, 50), Rgb(clAqua));
}

TEST_F(ControlTest, FocusMovesWithEnterAndExitAndTab) {
    std::vector<std::string> log;
    struct TLog {
        std::vector<std::string>* Log;
        void Enter(TObject* s) { Log->push_back("enter " + static_cast<TComponent*>(s)->Name()); }
        void Exit(TObject* s) { Log->push_back("exit " + static_cast<TComponent*>(s)->Name()); }
    } l{&log};
    TPad* pads[3];
    for (int i = 0; i < 3; ++i) {
        pads[i] = new TPad(Form);
        pads[i]->SetName("Pad" + std::to_string(i));
        pads[i]->SetTop(10 + 65 * i);
        pads[i]->SetParent(Form);
        pads[i]->SetOnEnter(MethodOf<&TLog::Enter>(&l));
        pads[i]->SetOnExit(MethodOf<&TLog::Exit>(&l));
    }
    // Moving Pad2 to the front pushes the other two back by one place, which makes the order
    // differ from that of creation.
    pads[2]->SetTabOrder(TTabOrder(0));
    pads[2]->SetFocus();
    EXPECT_TRUE(pads[2]->Focused());
    EXPECT_EQ(Form->ActiveControl(), pads[2]);
    EXPECT_EQ(Screen->ActiveControl(), pads[2]);

    Key(pads[2]->Handle(), Qt::Key_Tab, "\t"); // tab order: Pad2, Pad0, Pad1
    EXPECT_TRUE(pads[0]->Focused());
    pads[1]->SetEnabled(false);
    Key(pads[0]->Handle(), Qt::Key_Tab, "\t"); // Pad1 cannot take it
    EXPECT_TRUE(pads[2]->Focused());
    // The control losing the focus gets its exit before the next one gets its enter. With Pad1
    // disabled, Tab from Pad0 wraps round to Pad2.
    EXPECT_EQ(log,
              (std::vector<std::string>{"enter Pad2", "exit Pad2", "enter Pad0", "exit Pad0", "enter Pad2"}));

    // A control that can no longer have the focus gives it back to the form.
    pads[2]->Hide();
    EXPECT_EQ(Form->ActiveControl(), nullptr);
    EXPECT_THROW(pads[2]->SetFocus(), EInvalidOperation);
}

TEST(ControlHandles, NoParentNoWindow) {
    TPad pad;
    EXPECT_FALSE(pad.HandleAllocated());
    // HandleAllocated only asks, whereas Handle needs a window, which a control without a parent
    // cannot have.
    EXPECT_THROW(pad.Handle(), EInvalidOperation);
    // Without a window the text and bounds are kept by the control.
    pad.SetCaption("kept");
    pad.SetWidth(33);
    EXPECT_EQ(std::string(pad.Caption()), "kept");
    EXPECT_EQ(pad.ClientWidth(), 33);
}

} // namespace
