// A control's WindowProc replaced at run time: it sees the window's key messages before the control.
#include "platform/forms/forms.h"
#include "tests/forms/support.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tavrin;

using namespace forms_test;

namespace {

// An edit box: a windowed control over the window system's "EDIT" class.
class TTestEdit : public TWinControl {
    T_CLASS(TTestEdit, TWinControl)
public:
    explicit TTestEdit(TComponent* owner = nullptr) : TWinControl(owner) {
        FTabStop = true;
        SetBounds(10, 10, 120, 22);
    }

protected:
    void CreateParams(TCreateParams& params) override {
        TWinControl::CreateParams(params);
        CreateSubClass(params, "EDIT");
        params.Style |= ES_AUTOHSCROLL;
    }
};

// Takes the key messages, passes every other message to the WindowProc it replaced.
struct TKeyThief {
    TWndMethod Old;
    std::vector<UINT> Taken;
    int Passed = 0;
    void Proc(TMessage& msg) {
        if (msg.Msg == WM_KEYDOWN || msg.Msg == WM_CHAR) {
            Taken.push_back(msg.Msg);
            msg.Result = 0;
            return;
        }
        ++Passed;
        Old(msg);
    }
};

class WindowProcTest : public ::testing::Test {
protected:
    void SetUp() override {
        Form = NewForm<TForm>();
        Form->SetBounds(100, 100, 300, 200);
        Edit = new TTestEdit(Form);
        Edit->SetParent(Form);
        Form->Show();
        Pump();
        Edit->SetFocus();
        Pump();
    }
    void TearDown() override { delete Form; }

    TForm* Form = nullptr;
    TTestEdit* Edit = nullptr;
};

TEST_F(WindowProcTest, ReplacedWindowProcSwallowsKeysUntilRestored) {
    ASSERT_TRUE(Edit->Focused());
    Type(Edit->Handle(), "ab");
    ASSERT_EQ(std::string(Edit->Text()), "ab");

    TKeyThief thief;
    thief.Old = Edit->WindowProc();
    Edit->SetWindowProc(MethodOf<&TKeyThief::Proc>(&thief));
    Type(Edit->Handle(), "xy");
    // Both keys reached the replacement first (a key down and a character each) and no further.
    EXPECT_EQ(thief.Taken, (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYDOWN, WM_CHAR}));
    EXPECT_EQ(std::string(Edit->Text()), "ab");
    // Everything else went on to the control: the key releases, the dialog-key checks, reading the text.
    EXPECT_GT(thief.Passed, 0);

    Edit->SetWindowProc(thief.Old);
    Type(Edit->Handle(), "c");
    EXPECT_EQ(std::string(Edit->Text()), "abc");
    EXPECT_EQ(thief.Taken.size(), 4u);
}

TEST_F(WindowProcTest, KeyEventsMayChangeOrDropTheKey) {
    // OnKeyPress sees each character byte by reference: a changed byte is typed, a zero one is dropped.
    struct TFilter {
        void Press(TObject*, char& key) {
            if (key == 'q') key = 0;
            if (key == 'a') key = 'A';
        }
    } filter;
    Edit->SetOnKeyPress(MethodOf<&TFilter::Press>(&filter));
    Type(Edit->Handle(), "aqb");
    EXPECT_EQ(std::string(Edit->Text()), "Ab");
}

// A window procedure put in front of the control's takes the window's keys; the form's dialog keys are
// taken before any window procedure, as the message loop does, so they still work.
struct TProcThief {
    static inline WNDPROC Old = nullptr;
    static inline std::vector<UINT> Taken;
    static LRESULT Proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
        if (msg == WM_KEYDOWN || msg == WM_CHAR) {
            Taken.push_back(msg);
            return 0;
        }
        return CallWindowProcA(Old, h, msg, w, l);
    }
};

// Counts the dialog-key steps the control runs.
class TCountingEdit : public TTestEdit {
    T_CLASS(TCountingEdit, TTestEdit)
public:
    using TTestEdit::TTestEdit;
    int KeySteps = 0;
    void WndProc(TMessage& msg) override {
        if (msg.Msg == CN_KEYDOWN) ++KeySteps;
        TTestEdit::WndProc(msg);
    }
};

TEST_F(WindowProcTest, DialogKeysComeBeforeAReplacedWindowProcedure) {
    auto* next = new TTestEdit(Form);
    next->SetParent(Form);
    next->SetTop(50);
    Edit->SetFocus();
    TProcThief::Taken.clear();
    TProcThief::Old = SetWindowProc(Edit->Handle(), &TProcThief::Proc);
    Type(Edit->Handle(), "x");
    EXPECT_EQ(TProcThief::Taken, (std::vector<UINT>{WM_KEYDOWN, WM_CHAR}));
    Key(Edit->Handle(), Qt::Key_Tab, "\t");
    EXPECT_EQ(Form->ActiveControl(), next) << "Tab moved the focus on";
    EXPECT_EQ(TProcThief::Taken.size(), 2u) << "the procedure never saw the Tab";
    SetWindowProc(Edit->Handle(), TProcThief::Old);
}

TEST_F(WindowProcTest, EachKeyFromInputRunsTheDialogKeyStepOnce) {
    auto* counting = new TCountingEdit(Form);
    counting->SetParent(Form);
    counting->SetTop(50);
    counting->SetFocus();
    Key(counting->Handle(), Qt::Key_A, "a");
    EXPECT_EQ(counting->KeySteps, 1);
    EXPECT_EQ(std::string(counting->Text()), "a");
    // A key sent by code, not from input, gets the step where the control handles it.
    SendMessageA(counting->Handle(), WM_KEYDOWN, 'B', 0);
    EXPECT_EQ(counting->KeySteps, 2);
}

} // namespace
