// The message path of a control: message tables with inheritance, typed views, WindowProc.
#include "platform/forms/controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tavrin;

namespace {

// The offsets from WM_USER show up in traces: DefaultHandler subtracts WM_USER, so MSG_UNHANDLED
// is logged as "default 3".
enum : UINT { MSG_A = WM_USER + 1, MSG_B = WM_USER + 2, MSG_UNHANDLED = WM_USER + 3 };

// One list shared by the table handlers and never reset on its own. Each test clears it after
// building its control and just before the first Perform, so only the messages it sends itself are
// compared.
std::vector<std::string>& Trace() {
    static std::vector<std::string> trace;
    return trace;
}

class TBase : public TControl {
    T_CLASS(TBase, TControl)
public:
    using TControl::TControl;
    static void DeclareMessages(TMessageTable<TBase>& t) {
        t.On<&TBase::MsgA>(MSG_A).On<&TBase::MsgB>(MSG_B).On<&TBase::Mouse>(WM_LBUTTONDOWN);
    }
    // Reached when no table in the class chain has an entry for the message. It logs first and
    // leaves Result to the inherited call, which is expected to keep it at 0.
    void DefaultHandler(TMessage& msg) override {
        Trace().push_back("default " + std::to_string(msg.Msg - WM_USER));
        TControl::DefaultHandler(msg);
    }

protected:
    void MsgA(TMessage& msg) {
        Trace().push_back("base A");
        msg.Result = 10;
    }
    void MsgB(TMessage& msg) {
        Trace().push_back("base B");
        msg.Result = 20;
    }
    // A view decodes the parameters; its Result writes through.
    void Mouse(TWMMouse& msg) {
        Trace().push_back("mouse " + std::to_string(msg.XPos) + "," + std::to_string(msg.YPos) + " keys " +
                          std::to_string(msg.Keys));
        msg.Result = 7;
    }
};

class TDerived : public TBase {
    T_CLASS(TDerived, TBase)
public:
    using TBase::TBase;
    // MsgA is not virtual, so this entry, not overriding, is what puts TDerived's method ahead of
    // TBase's for MSG_A. MSG_B and the mouse message have no entry here and stay with TBase.
    static void DeclareMessages(TMessageTable<TDerived>& t) { t.On<&TDerived::MsgA>(MSG_A); }

protected:
    void MsgA(TMessage& msg) {
        Trace().push_back("derived A");
        // Must come before the increment: TBase::MsgA assigns 10, giving 10 + 1 = 11. Called
        // afterwards, it would overwrite the sum with 10.
        inherited::MsgA(msg);
        msg.Result += 1;
    }
};

// Declares no handlers of its own: its parent's apply.
class TGrandChild : public TDerived {
    T_CLASS(TGrandChild, TDerived)
public:
    using TDerived::TDerived;
};

// Declares its table privately, with one handler; the rest comes from its ancestors.
class TPrivateTable : public TDerived {
    T_CLASS(TPrivateTable, TDerived)
    static void DeclareMessages(TMessageTable<TPrivateTable>& t) {
        ++Declarations;
        t.On<&TPrivateTable::MsgB>(MSG_B);
    }

public:
    using TDerived::TDerived;
    // Static and never reset, so it counts table declarations over the whole program run, not per
    // object or per test.
    static inline int Declarations = 0;

private:
    // Does not call its ancestor, so "base B" must be missing from the trace and Result stays 30.
    void MsgB(TMessage& msg) {
        Trace().push_back("private B");
        msg.Result = 30;
    }
};

struct TCase {
    // Becomes the suffix of the generated test's name, so it must be unique among the cases and
    // hold only characters that are valid there.
    const char* Name;
    UINT Msg;
    LRESULT Result;
    std::vector<std::string> Trace;
};

class DispatchTest : public ::testing::TestWithParam<TCase> {};

TEST_P(DispatchTest, NearestHandlerRunsAndMayCallItsAncestors) {
    const TCase& c = GetParam();
    // The class without a table: MSG_A has to climb one level to TDerived, MSG_B two levels to
    // TBase.
    TGrandChild control;
    Trace().clear();
    EXPECT_EQ(control.Perform(c.Msg, 0, 0), c.Result);
    EXPECT_EQ(Trace(), c.Trace);
}

INSTANTIATE_TEST_SUITE_P(Tables, DispatchTest,
                         ::testing::Values(TCase{"Replaced", MSG_A, 11, {"derived A", "base A"}},
                                           TCase{"Inherited", MSG_B, 20, {"base B"}},
                                           TCase{"NoHandler", MSG_UNHANDLED, 0, {"default 3"}}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Dispatch, PrivateTableIsFoundOnceAndAncestorsHandleTheRest) {
    TPrivateTable control;
    Trace().clear();
    EXPECT_EQ(control.Perform(MSG_B), 30);
    EXPECT_EQ(control.Perform(MSG_A), 11); // declared by TDerived and TBase only
    EXPECT_EQ(control.Perform(WM_LBUTTONDOWN, 0, MAKELPARAM(1, 2)), 7); // TBase only
    EXPECT_EQ(Trace(), (std::vector<std::string>{"private B", "derived A", "base A", "mouse 1,2 keys 0"}));
    // Made at the first dispatch and kept.
    EXPECT_EQ(TPrivateTable::Declarations, 1);
}

// Guards against a derived class's entries leaking into its parent's table: a leak of TDerived's
// MSG_A handler would show as "derived A" and 11 instead of 10.
TEST(Dispatch, AncestorObjectsUseTheirOwnTable) {
    TBase base;
    Trace().clear();
    EXPECT_EQ(base.Perform(MSG_A), 10);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"base A"}));
}

TEST(Dispatch, ViewDecodesParametersAndWritesTheResult) {
    TBase control;
    Trace().clear();
    // Negative coordinates arrive as signed 16-bit halves.
    EXPECT_EQ(control.Perform(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(-3, 40)), 7);
    // MAKELPARAM stores -3 as the low word 0xFFFD, which would read as 65533 if it were not
    // sign-extended. The keys are MK_LBUTTON (1) | MK_SHIFT (4) = 5.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"mouse -3,40 keys 5"}));
}

// A replaced WindowProc sees what Perform sends before the control, and passes on what it does not take.
struct THook {
    // Must be filled before the hook is installed, since Proc calls it for every message other
    // than MSG_B.
    TWndMethod Old;
    std::vector<UINT> Seen;
    void Proc(TMessage& msg) {
        Seen.push_back(msg.Msg);
        if (msg.Msg == MSG_B) {
            msg.Result = 99; // taken here
            // Returning without calling Old keeps MSG_B from the control altogether, so neither
            // its table nor DefaultHandler runs.
            return;
        }
        Old(msg);
    }
};

TEST(Dispatch, ReplacedWindowProcComesFirst) {
    TDerived control;
    THook hook;
    hook.Old = control.WindowProc();
    control.SetWindowProc(MethodOf<&THook::Proc>(&hook));
    Trace().clear();
    EXPECT_EQ(control.Perform(MSG_B), 99);
    EXPECT_EQ(control.Perform(MSG_A), 11);
    EXPECT_EQ(hook.Seen, (std::vector<UINT>{MSG_B, MSG_A}));
    EXPECT_EQ(Trace(), (std::vector<std::string>{"derived A", "base A"}));

    // The hook is declared after the control and so destroyed before it. Putting the old procedure
    // back keeps the control from holding a method of a dead object, and lets MSG_B reach TBase
    // again.
    control.SetWindowProc(hook.Old);
    EXPECT_EQ(control.Perform(MSG_B), 20);
    EXPECT_EQ(hook.Seen.size(), 2u);
}

} // namespace
