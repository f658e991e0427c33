// Event rows: the event editor does all its work through the designer. With the run-time designer's
// answers every event shows "还没做" and only the empty text changes anything; with a designer of a form
// that has handlers the same editor names, renames, creates and shows them.
#include "tests/designer/fixtures.h"

using namespace tavrin;

namespace dtest {
namespace {

// Shared ground for the tests: three named controls and one run-time designer, built anew for each
// test, so handlers and logged calls never carry over from one test to the next.
class Events : public DesignerTest {
protected:
    void SetUp() override {
        DesignerTest::SetUp();
        // The names count. A default handler name is built from them, such as "Button1Click"
        // further down, and an object without a name gets none.
        a.SetName("Button1");
        b.SetName("Button2");
        c.SetName("Panel1");
    }
    // Some method of some object, as an assigned handler is.
    struct THandlerOwner {
        void Click(TObject*) {}
    } owner;
    // Each call binds the same method to the same owner, so two results compare equal. That lets a
    // test check later that an event still holds the very handler it was given.
    TNotifyEvent Handler() { return MethodOf<&THandlerOwner::Click>(&owner); }

    TTestControl a;
    TTestControl b;
    TTestControl c;
    TRuntimeDesigner designer;
};

TEST_F(Events, EveryEventShowsTheFixedTextWithOrWithoutAHandler) {
    a.OnClick = Handler();
    auto onClick = EditorOf({&a}, "OnClick", &designer, tkMethods);
    ASSERT_NE(onClick, nullptr);
    EXPECT_EQ(onClick->ClassType(), TMethodProperty::StaticClass());
    EXPECT_EQ(onClick->GetValue(), "还没做");
    // Neither an unassigned event nor a mixed selection, where only one of three objects has a
    // handler, alters the text.
    EXPECT_EQ(EditorOf({&b}, "OnClick", &designer, tkMethods)->GetValue(), "还没做");
    EXPECT_EQ(EditorOf({&a, &b, &c}, "OnClick", &designer, tkMethods)->GetValue(), "还没做");
    EXPECT_EQ(AttrTextOf(onClick->GetAttributes()), "ValueList,MultiSelect,SortList,Revertable");
}

TEST_F(Events, TheValueListIsEmpty) {
    auto onClick = EditorOf({&a}, "OnClick", &designer, tkMethods);
    EXPECT_TRUE(ValuesOf(*onClick).empty());
    // The log is compared whole and was not cleared before, so this also shows that building the
    // editor recorded no call of its own.
    EXPECT_EQ(designer.Calls, (std::vector<TDesignerCall>{{"GetMethods", {}, {}}}));
}

TEST_F(Events, ANonEmptyCommitChangesNothingAndSendsNoNotice) {
    a.OnClick = Handler();
    auto onClick = EditorOf({&a, &b, &c}, "OnClick", &designer, tkMethods);
    ASSERT_NE(onClick, nullptr);
    // The samples include the displayed text itself and the same text with a trailing space, so
    // committing what is already shown is covered along with real names.
    for (const char* text : {"Button1Click", "还没做", "还没做 ", "x"}) {
        SCOPED_TRACE(text);
        // Clearing per round makes the last logged call belong to the current text.
        designer.Calls.clear();
        onClick->SetValue(text);
        EXPECT_TRUE(a.OnClick == Handler());
        EXPECT_FALSE(b.OnClick.Assigned());
        EXPECT_EQ(designer.ModifiedCount, 0);
        // The present handler is renamed, which this designer ignores.
        ASSERT_FALSE(designer.Calls.empty());
        // The old name sent is the fixed text, because that is what this designer answers for the
        // handler's name.
        EXPECT_EQ(designer.Calls.back(), (TDesignerCall{"RenameMethod", "还没做", text}));
    }
}

TEST_F(Events, TheEmptyCommitRemovesTheHandlerFromEverySelectedObject) {
    a.OnClick = Handler();
    b.OnClick = Handler();
    c.OnChange = Handler();
    auto onClick = EditorOf({&a, &b, &c}, "OnClick", &designer, tkMethods);
    onClick->SetValue("");
    EXPECT_FALSE(a.OnClick.Assigned());
    EXPECT_FALSE(b.OnClick.Assigned());
    EXPECT_FALSE(c.OnClick.Assigned());
    EXPECT_TRUE(c.OnChange == Handler()); // another event keeps its handler
    // One notice covers the whole commit, though three objects were selected.
    EXPECT_EQ(designer.ModifiedCount, 1);
    for (const TDesignerCall& call : designer.Calls)
        EXPECT_NE(call.Operation, "ShowMethod");
}

TEST_F(Events, EditShowsTheFixedTextAndChangesNothing) {
    a.OnClick = Handler();
    auto onClick = EditorOf({&a}, "OnClick", &designer, tkMethods);
    // Drops whatever was logged while the editor was built, so the exact list below holds only
    // what Edit sends.
    designer.Calls.clear();
    onClick->Edit();
    EXPECT_EQ(designer.Calls,
              (std::vector<TDesignerCall>{{"MethodFromAncestor", {}, {}}, {"ShowMethod", "还没做", {}}}));
    EXPECT_TRUE(a.OnClick == Handler());
    EXPECT_EQ(designer.ModifiedCount, 0);
}

TEST_F(Events, WithoutADesignerEventsAreLeftOut) {
    // The control does publish OnClick and OnChange, so an empty result comes from the null
    // designer and not from a lack of events.
    EXPECT_TRUE(Enumerate({&a}, tkMethods, nullptr).empty());
}

// The same editor with a designer whose form has handlers.
class FormEvents : public Events {
protected:
    TMethodsDesigner form;
};

TEST_F(FormEvents, ValueAndValueListComeFromTheDesigner) {
    a.OnClick = TNotifyEvent(form.Handler("DoClick"));
    // The result is dropped on purpose: the call is made only to register a second name, which no
    // object uses.
    form.Handler("Other");
    auto onClick = EditorOf({&a}, "OnClick", &form, tkMethods);
    EXPECT_EQ(onClick->GetValue(), "DoClick");
    EXPECT_EQ(ValuesOf(*onClick), (std::vector<std::string>{"DoClick", "Other"}));
    // With no handler assigned the designer finds no matching slot and answers with an empty
    // string, in contrast to the fixed text of the run-time designer.
    EXPECT_EQ(EditorOf({&b}, "OnClick", &form, tkMethods)->GetValue(), "");
}

TEST_F(FormEvents, ANewNameRenamesThePresentHandler) {
    a.OnClick = TNotifyEvent(form.Handler("DoClick"));
    auto onClick = EditorOf({&a}, "OnClick", &form, tkMethods);
    onClick->SetValue("Pressed");
    EXPECT_EQ(form.Calls.back(), (TDesignerCall{"RenameMethod", "DoClick", "Pressed"}));
    // The event was not reassigned. Its handler is tied to a slot, and renaming changes the name
    // kept for that slot, so the same handler now reads "Pressed".
    EXPECT_EQ(onClick->GetValue(), "Pressed");
    // Renaming leaves the objects' properties as they were, and no notice is expected.
    EXPECT_EQ(form.ModifiedCount, 0);
}

TEST_F(FormEvents, TheNameOfAnotherMethodAssignsThatMethod) {
    a.OnClick = TNotifyEvent(form.Handler("DoClick"));
    const TMethod other = form.Handler("Other");
    auto onClick = EditorOf({&a, &b}, "OnClick", &form, tkMethods);
    form.Calls.clear();
    // Written in lower case to show that the lookup ignores case: "other" must find "Other"
    // instead of renaming DoClick.
    onClick->SetValue("other");
    EXPECT_TRUE(a.OnClick == other);
    EXPECT_TRUE(b.OnClick == other);
    EXPECT_EQ(form.ModifiedCount, 1);
    EXPECT_EQ(form.Names, (std::vector<std::string>{"DoClick", "Other"})); // nothing renamed
    for (const TDesignerCall& call : form.Calls)
        EXPECT_NE(call.Operation, "ShowMethod");
}

TEST_F(FormEvents, ANameForAnEventWithoutHandlerCreatesAndShowsIt) {
    auto onClick = EditorOf({&a}, "OnClick", &form, tkMethods);
    onClick->SetValue("Fresh");
    EXPECT_EQ(form.GetMethodName(a.OnClick), "Fresh");
    // Showing has to come last, since the method must exist before it can be shown.
    EXPECT_EQ(form.Calls.back(), (TDesignerCall{"ShowMethod", "Fresh", {}}));
    EXPECT_EQ(form.ModifiedCount, 1);
}

TEST_F(FormEvents, EditCreatesTheDefaultNameWhenThereIsNoHandler) {
    auto onClick = EditorOf({&a}, "OnClick", &form, tkMethods);
    onClick->Edit();
    // The object's name plus the event name without its "On": "Button1" and "Click".
    EXPECT_EQ(form.GetMethodName(a.OnClick), "Button1Click");
    EXPECT_EQ(form.Calls.back(), (TDesignerCall{"ShowMethod", "Button1Click", {}}));
    EXPECT_EQ(form.ModifiedCount, 1);

    // The form itself: its class name without the "T".
    form.SetForm(&b);
    EditorOf({&b}, "OnChange", &form, tkMethods)->Edit();
    EXPECT_EQ(form.GetMethodName(b.OnChange), "TestControlChange");

    // An unnamed object has no default name.
    TTestControl unnamed;
    auto nameless = EditorOf({&unnamed}, "OnClick", &form, tkMethods);
    EXPECT_EQ(MessageOf([&] { nameless->Edit(); }), "Cannot create a method for an unnamed component");
    // The failure must come before anything is assigned, leaving the event empty.
    EXPECT_FALSE(unnamed.OnClick.Assigned());
}

TEST_F(FormEvents, AnInheritedHandlerIsReplacedByOneOfTheFormsOwnWhenEdited) {
    a.OnClick = TNotifyEvent(form.Handler("Button1Click"));
    // Makes MethodFromAncestor answer true for this handler, which is what sends Edit down the
    // replacing path.
    form.Inherited = {"Button1Click"};
    auto onClick = EditorOf({&a}, "OnClick", &form, tkMethods);
    form.Calls.clear();
    onClick->Edit();
    // Not renamed: the form's handler of that name is taken and shown.
    for (const TDesignerCall& call : form.Calls)
        EXPECT_NE(call.Operation, "RenameMethod");
    EXPECT_EQ(form.Calls.back(), (TDesignerCall{"ShowMethod", "Button1Click", {}}));
    // The name is the same before and after, yet the event was set again, which counts as one
    // modification.
    EXPECT_EQ(form.ModifiedCount, 1);
}

// Names a nested object by its path, as a form designer does for sub-objects.
class TPathDesigner : public TMethodsDesigner {
    T_CLASS(TPathDesigner, TMethodsDesigner)
public:
    std::string GetObjectName(TPersistent*) override { return "Form1.Items[2]"; }
};

TEST_F(FormEvents, TheDefaultNameDropsTheEventsOnAndThePathsPunctuation) {
    TPathDesigner paths;
    auto onClick = EditorOf({&a}, "OnClick", &paths, tkMethods);
    // The two functions below are called through TMethodProperty, hence the cast. The pointer is
    // borrowed, and onClick still owns the editor.
    auto* method = static_cast<TMethodProperty*>(onClick.get());
    EXPECT_EQ(method->GetTrimmedEventName(), "Click");
    // "Form1.Items[2]" loses its dot and brackets to become "Form1Items2", then "Click" is added,
    // which yields a valid identifier.
    EXPECT_EQ(method->GetFormMethodName(), "Form1Items2Click");
}

} // namespace
} // namespace dtest
