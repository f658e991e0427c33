// Windowed controls over the window system's classes: painting over a native edit box, notifications
// reflected to the child's control, another object's hook on a control's window, recreated windows,
// hints, the pointer entering and leaving, the application's services.
#include "platform/forms/forms.h"
#include "tests/forms/support.h"

#include <QApplication>
#include <QStyle>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tavrin;

using namespace forms_test;

namespace {

QRgb Rgb(TColor c) {
    COLORREF ref = ColorToRGB(c);
    return qRgb(GetRValue(ref), GetGValue(ref), GetBValue(ref));
}

// An edit box that draws a black strip over its right end, as a control with a button inside does:
// every paint goes through the full paint routine, and the edit box paints around the strip.
class TStripEdit : public TWinControl {
    T_CLASS(TStripEdit, TWinControl)
public:
    explicit TStripEdit(TComponent* owner = nullptr) : TWinControl(owner) {
        SetBounds(10, 10, 120, 22);
        FParentColor = false; // an edit box keeps the window colour
    }
    static void DeclareMessages(TMessageTable<TStripEdit>& t) { t.On<&TStripEdit::WMPaint>(WM_PAINT); }

protected:
    void CreateParams(TCreateParams& params) override {
        TWinControl::CreateParams(params);
        CreateSubClass(params, "EDIT");
    }
    void WMPaint(TWMPaint& msg) { PaintHandler(msg); }
    void PaintWindow(HDC dc) override {
        RECT strip{ClientWidth() - 16, 0, ClientWidth(), ClientHeight()};
        PatBlt(dc, strip.Left, strip.Top, strip.Width(), strip.Height(), BLACKNESS);
        ExcludeClipRect(dc, strip.Left, strip.Top, strip.Right, strip.Bottom);
        TWinControl::PaintWindow(dc);
    }
};

// A push button over the window system's "BUTTON": its click comes back as CN_COMMAND.
class TTestButton : public TWinControl {
    T_CLASS(TTestButton, TWinControl)
public:
    explicit TTestButton(TComponent* owner = nullptr) : TWinControl(owner) {
        SetBounds(10, 50, 80, 24);
        // The window class reports clicks; the control must not make its own.
        FControlStyle.Exclude(csClickEvents);
    }
    static void DeclareMessages(TMessageTable<TTestButton>& t) { t.On<&TTestButton::CNCommand>(CN_COMMAND); }
    int Clicks = 0;

protected:
    void CreateParams(TCreateParams& params) override {
        TWinControl::CreateParams(params);
        CreateSubClass(params, "BUTTON");
        params.Style |= BS_PUSHBUTTON;
    }
    void CNCommand(TWMCommand& msg) {
        if (msg.NotifyCode == BN_CLICKED) ++Clicks;
    }
};

// Counts the windows made and destroyed for it.
class TRecreatable : public TStripEdit {
    T_CLASS(TRecreatable, TStripEdit)
public:
    using TStripEdit::TStripEdit;
    static void DeclareMessages(TMessageTable<TRecreatable>& t) {
        t.On<&TRecreatable::WMCreate>(WM_CREATE).On<&TRecreatable::WMDestroy>(WM_DESTROY);
    }
    void Again() { RecreateWnd(); }
    int Creates = 0;
    int Destroys = 0;

protected:
    void WMCreate(TMessage& msg) {
        ++Creates;
        DefaultHandler(msg);
    }
    void WMDestroy(TMessage& msg) {
        ++Destroys;
        DefaultHandler(msg);
    }
};

class TLabelBox : public TGraphicControl {
    T_CLASS(TLabelBox, TGraphicControl)
public:
    explicit TLabelBox(TComponent* owner = nullptr) : TGraphicControl(owner) {}
    static void DeclareMessages(TMessageTable<TLabelBox>& t) {
        t.On<&TLabelBox::CMMouseEnter>(CM_MOUSEENTER).On<&TLabelBox::CMMouseLeave>(CM_MOUSELEAVE);
    }
    std::vector<std::string> Log;

protected:
    void CMMouseEnter(TMessage&) { Log.push_back("enter"); }
    void CMMouseLeave(TMessage&) { Log.push_back("leave"); }
};

class WindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Form = NewForm<TForm>();
        Form->SetBounds(150, 150, 300, 200);
        Form->Show();
        Pump();
    }
    void TearDown() override {
        delete Form;
        Application->OnException = TExceptionEvent();
    }
    QImage Painted(HWND h) {
        WaitUntil([&] {
            RECT r;
            return !GetUpdateRect(h, &r, FALSE);
        });
        return ClientPixels(h);
    }
    TForm* Form = nullptr;
};

TEST_F(WindowsTest, PaintWindowDrawsOverANativeEditBox) {
    auto* edit = new TStripEdit(Form);
    edit->SetParent(Form);
    edit->SetText("x");
    HWND h = edit->Handle();
    QImage image = Painted(h);
    int w = edit->ClientWidth(), ht = edit->ClientHeight();
    EXPECT_EQ(image.pixel(w - 16, ht / 2), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(w - 1, 0), qRgb(0, 0, 0));
    // Left of the strip the edit box painted its own background.
    EXPECT_EQ(image.pixel(w - 17, ht / 2), Rgb(clWindow));

    // Invalidated again: the strip survives the edit box's repaint.
    InvalidateRect(h, nullptr, TRUE);
    image = Painted(h);
    EXPECT_EQ(image.pixel(w - 8, ht / 2), qRgb(0, 0, 0));
}

TEST_F(WindowsTest, ParentNotificationsComeBackToTheChildsControl) {
    auto* button = new TTestButton(Form);
    button->SetParent(Form);
    Click(button->Handle(), QPoint(5, 5));
    EXPECT_EQ(button->Clicks, 1);
    // Sent to the parent by anyone, a notification naming the child's window reaches its control.
    SendMessageA(Form->Handle(), WM_COMMAND, MAKEWPARAM(0, BN_CLICKED),
                 reinterpret_cast<LPARAM>(button->Handle()));
    EXPECT_EQ(button->Clicks, 2);
}

// Another object's procedure on a control's window, as a pop-up hooks the window it serves.
struct TWindowHook {
    WNDPROC Old = nullptr;
    HWND Window = nullptr;
    std::vector<UINT> Taken;
    void Proc(TMessage& msg) {
        if (msg.Msg == WM_CHAR) {
            Taken.push_back(msg.Msg);
            return;
        }
        msg.Result = CallWindowProcA(Old, Window, msg.Msg, msg.WParam, msg.LParam);
    }
};

TEST_F(WindowsTest, AnotherObjectsWindowProcedureChainsToTheControl) {
    auto* edit = new TStripEdit(Form);
    edit->SetParent(Form);
    edit->SetFocus();
    TWindowHook hook;
    hook.Window = edit->Handle();
    WNDPROC instance = MakeObjectInstance(MethodOf<&TWindowHook::Proc>(&hook));
    hook.Old = SetWindowProc(hook.Window, instance);
    std::vector<WORD> keys;
    struct TKeys {
        std::vector<WORD>* Keys;
        void Down(TObject*, WORD& key, TShiftState) { Keys->push_back(key); }
    } k{&keys};
    edit->SetOnKeyDown(MethodOf<&TKeys::Down>(&k));
    Type(hook.Window, "ab");
    // The key downs went on to the control; the characters stopped at the hook.
    EXPECT_EQ(keys, (std::vector<WORD>{'A', 'B'}));
    EXPECT_EQ(hook.Taken.size(), 2u);
    EXPECT_EQ(std::string(edit->Text()), "");
    SetWindowProc(hook.Window, hook.Old);
    FreeObjectInstance(instance);
    Type(edit->Handle(), "c");
    EXPECT_EQ(std::string(edit->Text()), "c");
}

TEST_F(WindowsTest, RecreatedWindowKeepsTextAndPlace) {
    auto* edit = new TRecreatable(Form);
    edit->SetParent(Form);
    edit->SetText("kept");
    edit->SetLeft(40);
    ASSERT_EQ(edit->Creates, 1);
    edit->Again();
    EXPECT_EQ(edit->Creates, 2);
    EXPECT_EQ(edit->Destroys, 1);
    HWND after = edit->Handle();
    EXPECT_TRUE(IsWindowVisible(after));
    EXPECT_EQ(std::string(edit->Text()), "kept");
    EXPECT_EQ(WidgetOf(after)->geometry().x(), 40);
}

TEST_F(WindowsTest, PointerEntersAndLeavesGraphicControls) {
    auto* box = new TLabelBox(Form);
    box->SetBounds(100, 100, 40, 20);
    box->SetParent(Form);
    HWND h = Form->Handle();
    Move(h, QPoint(10, 10));
    Move(h, QPoint(110, 110));
    Move(h, QPoint(120, 105));
    Move(h, QPoint(200, 150));
    EXPECT_EQ(box->Log, (std::vector<std::string>{"enter", "leave"}));
}

TEST_F(WindowsTest, HintShowsAfterThePauseAndGoesOnAPress) {
    auto* box = new TLabelBox(Form);
    box->SetBounds(100, 100, 40, 20);
    box->SetParent(Form);
    box->SetHint("Short|Long text");
    box->SetShowHint(true);
    int pause = Application->HintPause();
    Application->SetHintPause(20);
    Move(Form->Handle(), QPoint(110, 110));
    ASSERT_TRUE(WaitUntil([] { return Application->HintWindow() != nullptr; }));
    THintWindow* hint = Application->HintWindow();
    EXPECT_EQ(std::string(hint->Caption()), "Short");
    EXPECT_TRUE(IsWindowVisible(hint->Handle()));
    // A top-level window on top of the others that does not take the focus from the form.
    EXPECT_TRUE(GetWindowLongA(hint->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_TRUE(WidgetOf(hint->Handle())->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    Press(Form->Handle(), QPoint(110, 110));
    Release(Form->Handle(), QPoint(110, 110));
    EXPECT_EQ(Application->HintWindow(), nullptr);
    EXPECT_FALSE(IsWindowVisible(hint->Handle()));
    Application->SetHintPause(pause);
}

TEST_F(WindowsTest, FormPaintsOnItsCanvasUnderItsGraphicControls) {
    struct TPainter {
        TForm* Form;
        void Paint(TObject*) {
            Form->Canvas()->Brush()->SetColor(clLime);
            Form->Canvas()->FillRect(Rect(0, 0, 100, 100));
        }
    } painter{Form};
    Form->SetOnPaint(MethodOf<&TPainter::Paint>(&painter));
    struct TFrame : TGraphicControl {
        void Paint() override {
            Canvas()->Brush()->SetStyle(bsClear);
            Canvas()->Pen()->SetColor(clBlack);
            Canvas()->Rectangle(ClientRect());
        }
    };
    auto* frame = new TFrame;
    frame->SetBounds(10, 10, 50, 50);
    frame->SetParent(Form);
    Form->Invalidate();
    QImage image = Painted(Form->Handle());
    EXPECT_EQ(image.pixel(10, 30), qRgb(0, 0, 0));    // the frame's outline, over the form's painting
    EXPECT_EQ(image.pixel(30, 30), Rgb(clLime));      // inside the clear frame: the form's painting
    EXPECT_EQ(image.pixel(150, 150), Rgb(clBtnFace)); // the rest: the form's colour
}

TEST_F(WindowsTest, F1AsksForTheNearestHelpContextUpward) {
    auto* edit = new TStripEdit(Form);
    edit->SetParent(Form);
    Form->SetHelpContext(26030);
    edit->SetFocus();
    Key(edit->Handle(), Qt::Key_F1);
    EXPECT_EQ(Application->LastHelpCommand(), HELP_CONTEXT);
    EXPECT_EQ(Application->LastHelpData(), 26030);
    edit->SetHelpContext(27000);
    Key(edit->Handle(), Qt::Key_F1);
    EXPECT_EQ(Application->LastHelpData(), 27000);
}

TEST(ApplicationServices, ExceptionsFromQtsSideReachOnException) {
    std::vector<std::string> errors;
    struct TCatcher {
        std::vector<std::string>* Errors;
        void OnException(TObject*, Exception& e) { Errors->push_back(e.Message()); }
    } catcher{&errors};
    Application->OnException = MethodOf<&TCatcher::OnException>(&catcher);
    static bool fired;
    fired = false;
    // The timer kills itself before it throws: a repeating one could fire again (a slow machine) before
    // the wait below sees the first, and report twice.
    UINT_PTR timer = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        fired = true;
        throw EConvertError("from a timer");
    });
    ASSERT_NE(timer, 0u);
    EXPECT_TRUE(WaitUntil([] { return fired; }));
    EXPECT_FALSE(KillTimer(nullptr, timer)); // it went in its own callback
    Application->OnException = TExceptionEvent();
    EXPECT_EQ(errors, (std::vector<std::string>{"from a timer"}));
}

TEST(ApplicationServices, HelpRequestsAreKeptAndOfferedToOnHelp) {
    EXPECT_FALSE(Application->HelpContext(26030));
    EXPECT_EQ(Application->LastHelpCommand(), HELP_CONTEXT);
    EXPECT_EQ(Application->LastHelpData(), 26030);
    struct THelper {
        void OnHelp(WORD, intptr_t data, bool& callHelp) { callHelp = data != 27000; }
    } helper;
    Application->OnHelp = MethodOf<&THelper::OnHelp>(&helper);
    EXPECT_TRUE(Application->HelpContext(27000));
    EXPECT_FALSE(Application->HelpContext(27010));
    Application->OnHelp = THelpEvent();
}

// The test program made the QApplication, as a host does: its application-wide settings stay its own.
TEST(ApplicationServices, InitializeLeavesTheHostsApplicationAlone) {
    QString style = QApplication::style()->name();
    QPalette palette = QApplication::palette();
    bool quits = QGuiApplication::quitOnLastWindowClosed();
    Application->Initialize();
    EXPECT_EQ(QApplication::style()->name(), style);
    EXPECT_EQ(QApplication::palette(), palette);
    EXPECT_EQ(QGuiApplication::quitOnLastWindowClosed(), quits);
}

TEST(ApplicationServices, ScreenSizeFontsAndCursors) {
    EXPECT_EQ(Screen->Width(), GetSystemMetrics(SM_CXSCREEN));
    EXPECT_GT(Screen->Height(), 0);
    TStrings* fonts = Screen->Fonts();
    ASSERT_GT(fonts->Count(), 0);
    for (int i = 1; i < fonts->Count(); ++i)
        EXPECT_LE(CompareText(fonts->Strings(i - 1), fonts->Strings(i)), 0);
    // The library's own cursors are shapes of their own.
    EXPECT_NE(Screen->Cursors(crHSplit), Screen->Cursors(crDefault));
    EXPECT_NE(Screen->Cursors(crHSplit), Screen->Cursors(crVSplit));
    EXPECT_EQ(Screen->Cursors(crIBeam), LoadCursorA(nullptr, IDC_IBEAM));
    EXPECT_EQ(Screen->Cursors(TCursor(5)), Screen->Cursors(crDefault));
    HCURSOR own = LoadCursorA(nullptr, IDC_CROSS);
    Screen->SetCursors(TCursor(5), own);
    EXPECT_EQ(Screen->Cursors(TCursor(5)), own);
    Screen->SetCursors(TCursor(5), nullptr);
    EXPECT_EQ(Screen->Cursors(TCursor(5)), Screen->Cursors(crDefault));
}

} // namespace
