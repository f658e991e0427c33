// A control's WindowProc replaced at run time: it sees the window's key messages before the control.
#include "platform/forms/forms.h"
#include "tests/forms/support.h"

#include <gtest/gtest.h>

#include <vector>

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

} // namespace
