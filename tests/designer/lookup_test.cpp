// Which editor class each property gets: the standard registrations, the replacement rules, the
// fallback by kind, and the component-editor registry.
#include "tests/designer/fixtures.h"

using namespace tavrin;

namespace dtest {
namespace {

// Also serves as the element type of a set, so one enumeration covers both the enum and the set
// fallback.
T_ENUM(TFruit, frApple, frBanana)

// A class with one property of every kind the fallback decides.
class TKindBag : public TPersistent {
    T_CLASS(TKindBag, TPersistent)
    static void DeclareProperties(TPublish<TKindBag>& p);

public:
    int Number = 0;
    char Letter = 'a';
    TFruit Fruit = frApple;
    bool Flag = false;
    double Real = 0;
    // Short, Long and Wide hold three different string types, and the fallback gives all of them
    // the same string editor.
    TShortString<8> Short;
    std::string Long;
    std::u16string Wide;
    TSet<TFruit> Fruits;
    TTestControl* Buddy = nullptr;
    TNotifyEvent OnPing;
    // A wide character gets the bare TPropertyEditor, unlike the plain char in Letter, which has
    // an editor of its own. Anything ends up with the same base class.
    char16_t WideLetter = u'x';
    TVariant Anything;
    // The one property here with no editor class at all: the lookup answers nullptr for it instead
    // of the base class.
    int64_t Big = 0;
    // Stays null on purpose of the lookup: the editor is chosen from the declared class, so no
    // font object has to exist.
    TTestBoldFont* BoldFont = nullptr;
    TDate Day;
    TTime Hour;
    TDateTime Stamp;
    TImeName Ime;
};

// The lookup table finds these properties by the strings given here. A row whose name is not
// published stops the test at its GetPropInfo check.
void TKindBag::DeclareProperties(TPublish<TKindBag>& p) {
    p.Property("Number", &TKindBag::Number)
        .Property("Letter", &TKindBag::Letter)
        .Property("Fruit", &TKindBag::Fruit)
        .Property("Flag", &TKindBag::Flag)
        .Property("Real", &TKindBag::Real)
        .Property("Short", &TKindBag::Short)
        .Property("Long", &TKindBag::Long)
        .Property("Wide", &TKindBag::Wide)
        .Property("Fruits", &TKindBag::Fruits)
        .Property("Buddy", &TKindBag::Buddy)
        .Property("OnPing", &TKindBag::OnPing)
        .Property("WideLetter", &TKindBag::WideLetter)
        .Property("Anything", &TKindBag::Anything)
        .Property("Big", &TKindBag::Big)
        .Property("BoldFont", &TKindBag::BoldFont)
        .Property("Day", &TKindBag::Day)
        .Property("Hour", &TKindBag::Hour)
        .Property("Stamp", &TKindBag::Stamp)
        .Property("Ime", &TKindBag::Ime);
}

// One expectation: the class the property is looked up on, its published name, and the class name
// of the editor it must get.
struct TLookupCase {
    TClass ObjClass;
    const char* Prop;
    const char* Editor; // nullptr: no editor
};

// The inherited SetUp puts the standard registrations in place before each test. TearDown restores
// only the format settings, so a test that registers something more should do it for types no
// other test looks up.
class Lookup : public DesignerTest {};

TEST_F(Lookup, StandardRegistrationsAndFallbackByKind) {
    const TLookupCase cases[] = {
        // Registered editors.
        {TTestControl::StaticClass(), "Cursor", "TCursorProperty"},
        {TTestControl::StaticClass(), "DragCursor", "TCursorProperty"}, // "Cursor" went with no class
        {TTestControl::StaticClass(), "Color", "TColorProperty"},
        {TTestFont::StaticClass(), "Color", "TColorProperty"},
        {TTestPanel::StaticClass(), "Color", "TColorProperty"},
        {TTestFont::StaticClass(), "Name", "TFontNameProperty"},
        {TTestBoldFont::StaticClass(), "Name", "TFontNameProperty"},
        {TTestFont::StaticClass(), "Charset", "TFontCharsetProperty"},
        {TTestControl::StaticClass(), "Font", "TFontProperty"},
        {TKindBag::StaticClass(), "BoldFont", "TFontProperty"}, // declared class descends from the font
        {TTestControl::StaticClass(), "Caption", "TCaptionProperty"},
        {TTestControl::StaticClass(), "ModalResult", "TModalResultProperty"},
        {TTestControl::StaticClass(), "TabOrder", "TTabOrderProperty"},
        {TTestMediaPlayer::StaticClass(), "FileName", "TMPFilenameProperty"},
        {TTestMediaPlayerChild::StaticClass(), "FileName", "TMPFilenameProperty"},
        {TTestControl::StaticClass(), "FileName", "TStringProperty"},
        {TTestPanel::StaticClass(), "FileName", "TStringProperty"},
        {TKindBag::StaticClass(), "Day", "TDateProperty"},
        {TKindBag::StaticClass(), "Hour", "TTimeProperty"},
        {TKindBag::StaticClass(), "Stamp", "TDateTimeProperty"},
        // A string property named like a registered one, on another type, keeps the string editor.
        {TTestControl::StaticClass(), "Name", "TStringProperty"},
        {TTestControl::StaticClass(), "Hint", "TStringProperty"},
        // By kind.
        {TKindBag::StaticClass(), "Number", "TIntegerProperty"},
        {TKindBag::StaticClass(), "Letter", "TCharProperty"},
        {TKindBag::StaticClass(), "Fruit", "TEnumProperty"},
        {TKindBag::StaticClass(), "Flag", "TEnumProperty"},
        {TKindBag::StaticClass(), "Real", "TFloatProperty"},
        {TKindBag::StaticClass(), "Short", "TStringProperty"},
        {TKindBag::StaticClass(), "Long", "TStringProperty"},
        {TKindBag::StaticClass(), "Wide", "TStringProperty"},
        {TKindBag::StaticClass(), "Ime", "TStringProperty"},
        {TKindBag::StaticClass(), "Fruits", "TSetProperty"},
        {TKindBag::StaticClass(), "Buddy", "TClassProperty"},
        {TKindBag::StaticClass(), "OnPing", "TMethodProperty"},
        {TKindBag::StaticClass(), "WideLetter", "TPropertyEditor"},
        {TKindBag::StaticClass(), "Anything", "TPropertyEditor"},
        {TKindBag::StaticClass(), "Big", nullptr},
    };
    // The table is checked on class information alone; no object of the listed classes is created.
    for (const TLookupCase& c : cases) {
        SCOPED_TRACE(std::string(c.ObjClass->ClassName()) + "." + c.Prop);
        const TPropInfo* prop = GetPropInfo(c.ObjClass, c.Prop);
        // Checked before the editor, so that a nullptr editor, as for TKindBag's Big, means the
        // property exists but is given none, not that its name was misspelt.
        ASSERT_NE(prop, nullptr);
        TPropertyEditorClass editor = GetEditorClass(prop, c.ObjClass);
        if (!c.Editor) {
            EXPECT_EQ(editor, nullptr);
        } else {
            // Has to be an ASSERT, since the next line dereferences the class.
            ASSERT_NE(editor, nullptr);
            EXPECT_EQ(editor->ClassName(), c.Editor);
        }
    }
}

// The table test asks GetEditorClass directly; this one goes through the enumeration and checks
// the class of the editor objects it delivers, including those of a sub-object's properties.
TEST_F(Lookup, EditorsMadeByTheEnumerationAreOfTheLookedUpClass) {
    TTestControl control;
    // The font's own rows meet the font registrations too.
    auto font = EditorOf({&control}, "Font");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->ClassType(), TFontProperty::StaticClass());
    // Each row becomes "property:editor class", so a single comparison checks the names, the
    // editor classes and the order, which is by property name.
    std::vector<std::string> subs;
    for (auto& sub : SubEditorsOf(*font))
        subs.push_back(sub->GetName() + ":" + std::string(sub->ClassName()));
    EXPECT_EQ(subs, (std::vector<std::string>{"Charset:TFontCharsetProperty", "Color:TColorProperty",
                                              "Name:TFontNameProperty", "Size:TIntegerProperty",
                                              "Style:TSetProperty"}));

    // A variant has only the base editor, which shows a fixed text for the value and ignores what
    // is written: after SetValue("42") the property must still be empty.
    auto variant = EditorOf({&control}, "Anything");
    ASSERT_NE(variant, nullptr);
    EXPECT_EQ(variant->GetValue(), "(Unknown)");
    variant->SetValue("42");
    EXPECT_TRUE(control.Anything.IsEmpty());
}

// Types of their own, so the registrations below meet no other test.
enum TLevel : int32_t {};
// An enum with a fixed underlying type and no enumerators is a distinct type that can hold any
// int32_t, so TGrade(0) is valid and registrations for one of these types do not touch the others.
enum TGrade : int32_t {};
enum TRank : int32_t {};
// The parameter is never read; its type alone selects the overload. The record is a function-local
// static, built on the first call, so each call returns the same address.
const TTypeInfo* TypeInfoOf(TLevel*) {
    static const TTypeInfo info = [] {
        TTypeInfo t;
        t.Kind = tkInteger;
        t.Name = "TLevel";
        t.MinValue = 0;
        t.MaxValue = 100;
        return t;
    }();
    return &info;
}
const TTypeInfo* TypeInfoOf(TGrade*) {
    static const TTypeInfo info = [] {
        // Copying TLevel's record keeps the integer kind and the range 0 to 100; only the name
        // differs. The copy has its own address, which makes it a separate type record.
        TTypeInfo t = *TypeInfo<TLevel>();
        t.Name = "TGrade";
        return t;
    }();
    return &info;
}
const TTypeInfo* TypeInfoOf(TRank*) {
    static const TTypeInfo info = [] {
        TTypeInfo t = *TypeInfo<TLevel>();
        t.Name = "TRank";
        return t;
    }();
    return &info;
}

// The A, B and C editors behave alike. They differ only in class name, which is what the test
// compares to see which registration won.
class TLevelEditorA : public TIntegerProperty {
    T_CLASS(TLevelEditorA, TIntegerProperty)
};
class TLevelEditorB : public TIntegerProperty {
    T_CLASS(TLevelEditorB, TIntegerProperty)
};
class TLevelEditorC : public TIntegerProperty {
    T_CLASS(TLevelEditorC, TIntegerProperty)
};

// Level and Other share a type, to show whether a record reaches one property or all of that type.
// Grade and Rank have types of their own, so each group of registrations in the test starts fresh.
class TLevels : public TComponent {
    T_CLASS(TLevels, TComponent)
    static void DeclareProperties(TPublish<TLevels>& p);

public:
    TLevel Level = TLevel(0);
    TLevel Other = TLevel(0);
    TGrade Grade = TGrade(0);
    TRank Rank = TRank(0);
};
// Adds no properties: it lets the same inherited property be looked up for a more derived class.
class TMoreLevels : public TLevels {
    T_CLASS(TMoreLevels, TLevels)
};

void TLevels::DeclareProperties(TPublish<TLevels>& p) {
    p.Property("Level", &TLevels::Level)
        .Property("Other", &TLevels::Other)
        .Property("Grade", &TLevels::Grade)
        .Property("Rank", &TLevels::Rank);
}

// Registrations pile up through this test and none is removed, so each expectation depends on the
// records made before it. Reordering the calls changes the winners.
TEST_F(Lookup, NewerRecordsFirstAndMoreSpecificOnesReplaceThem) {
    // Gives the class name of the winning editor, or "none" when the lookup finds nothing, so a
    // miss shows as a readable mismatch and not as a null dereference.
    auto editorFor = [](TClass cls, const char* prop) {
        TPropertyEditorClass e = GetEditorClass(GetPropInfo(cls, prop), cls);
        return e ? std::string(e->ClassName()) : std::string("none");
    };
    const TClass levels = TLevels::StaticClass();
    const TClass more = TMoreLevels::StaticClass();

    // Equally specific: the later registration wins.
    RegisterPropertyEditor(TypeInfo<TLevel>(), nullptr, "", TLevelEditorA::StaticClass());
    EXPECT_EQ(editorFor(levels, "Level"), "TLevelEditorA");
    RegisterPropertyEditor(TypeInfo<TLevel>(), nullptr, "", TLevelEditorB::StaticClass());
    EXPECT_EQ(editorFor(levels, "Level"), "TLevelEditorB");
    // A name given without a class is dropped: the record serves every property of the type.
    RegisterPropertyEditor(TypeInfo<TLevel>(), nullptr, "Level", TLevelEditorC::StaticClass());
    EXPECT_EQ(editorFor(levels, "Level"), "TLevelEditorC");
    // This is the line that proves the name was dropped: had the record kept "Level", Other would
    // still get TLevelEditorB from the registration before.
    EXPECT_EQ(editorFor(levels, "Other"), "TLevelEditorC");

    // An older record with a component class replaces a newer one without, for that class only.
    RegisterPropertyEditor(TypeInfo<TGrade>(), more, "", TLevelEditorA::StaticClass());
    RegisterPropertyEditor(TypeInfo<TGrade>(), nullptr, "", TLevelEditorB::StaticClass());
    // Both records fit TMoreLevels, and the one naming a class wins although it is older. For
    // TLevels only the second fits, because TMoreLevels is its descendant, not its ancestor.
    EXPECT_EQ(editorFor(more, "Grade"), "TLevelEditorA");
    EXPECT_EQ(editorFor(levels, "Grade"), "TLevelEditorB");

    // An older record with a name replaces a newer one of the same class without; the name is compared
    // without regard to letter case.
    RegisterPropertyEditor(TypeInfo<TRank>(), levels, "RANK", TLevelEditorA::StaticClass());
    RegisterPropertyEditor(TypeInfo<TRank>(), levels, "", TLevelEditorB::StaticClass());
    EXPECT_EQ(editorFor(levels, "Rank"), "TLevelEditorA");
    // A record for TLevels also serves its descendants, and the name still decides between the two
    // records there.
    EXPECT_EQ(editorFor(more, "Rank"), "TLevelEditorA");
    // ... but a later, equally specific record with a name beats it.
    RegisterPropertyEditor(TypeInfo<TRank>(), levels, "Rank", TLevelEditorC::StaticClass());
    EXPECT_EQ(editorFor(levels, "Rank"), "TLevelEditorC");
}

// Every refused registration must raise an Exception with the exact text. MessageOf reports a
// failure of its own if the call returns normally.
TEST_F(Lookup, RegistrationRefusesWhatCannotServe) {
    EXPECT_EQ(
        MessageOf([] { RegisterPropertyEditor(nullptr, nullptr, "", TIntegerProperty::StaticClass()); }),
        "A property editor needs the type information of its property type");
    // A valid class reference of the wrong family: TTestFont is persistent but does not descend
    // from the property editors.
    EXPECT_EQ(
        MessageOf([] { RegisterPropertyEditor(TypeInfo<TLevel>(), nullptr, "", TTestFont::StaticClass()); }),
        "TTestFont is not a property editor class");
    EXPECT_EQ(MessageOf([] { RegisterPropertyEditor(TypeInfo<TLevel>(), nullptr, "", nullptr); }),
              "nil is not a property editor class");
    // The two registries are kept apart: a property editor class is refused where a component
    // editor is expected.
    EXPECT_EQ(MessageOf([] {
                  RegisterComponentEditor(TTestControl::StaticClass(), TIntegerProperty::StaticClass());
              }),
              "TIntegerProperty is not a component editor class");
}

// ---------------------------------------------------------------------------------------------------
// Component editors

class TVerbEditor : public TComponentEditor {
    T_CLASS(TVerbEditor, TComponentEditor)
public:
    // Static because the test reads it through the class and not through an editor object. All
    // instances share it, descendants included, so it must be cleared before a check.
    static inline std::vector<std::string> Executed;
    int GetVerbCount() override { return 2; }
    // Index 0 is "Open" and any other index gives "Close"; with a verb count of 2 the valid
    // indexes are 0 and 1.
    std::string GetVerb(int index) override { return index == 0 ? "Open" : "Close"; }
    void ExecuteVerb(int index) override { Executed.push_back(GetVerb(index)); }
};
// Inherits the verbs and the Executed list, so what it runs is found in TVerbEditor::Executed.
class TNewerVerbEditor : public TVerbEditor {
    T_CLASS(TNewerVerbEditor, TVerbEditor)
};
class TBaseEditor : public TComponentEditor {
    T_CLASS(TBaseEditor, TComponentEditor)
};

// A chain of three classes of which the last is never registered itself, so its editor has to come
// from an ancestor.
class TEditedBase : public TComponent {
    T_CLASS(TEditedBase, TComponent)
};
class TEditedChild : public TEditedBase {
    T_CLASS(TEditedChild, TEditedBase)
};
class TEditedGrandChild : public TEditedChild {
    T_CLASS(TEditedGrandChild, TEditedChild)
};

TEST_F(Lookup, ComponentEditorOfTheMostDerivedRegisteredClass) {
    TRuntimeDesigner designer;
    TEditedBase base;
    TEditedChild child;
    TEditedGrandChild grandChild;
    TTestControl unregistered;

    RegisterComponentEditor(TEditedChild::StaticClass(), TVerbEditor::StaticClass());
    // Registered after the child's editor so that registration order and depth of derivation point
    // to different answers; the expectations below show that depth decides.
    RegisterComponentEditor(TEditedBase::StaticClass(), TBaseEditor::StaticClass()); // newer, less derived
    EXPECT_EQ(GetComponentEditor(&base, &designer)->ClassType(), TBaseEditor::StaticClass());
    EXPECT_EQ(GetComponentEditor(&child, &designer)->ClassType(), TVerbEditor::StaticClass());
    // Both registered classes are ancestors of the grandchild. TEditedChild is the nearer one, so
    // its editor is taken over the newer one of TEditedBase.
    EXPECT_EQ(GetComponentEditor(&grandChild, &designer)->ClassType(), TVerbEditor::StaticClass());
    EXPECT_EQ(GetComponentEditor(&unregistered, &designer)->ClassType(), TDefaultEditor::StaticClass());

    // For the same component class there is no difference in depth, so the later registration
    // takes over, for the unregistered descendant as well.
    RegisterComponentEditor(TEditedChild::StaticClass(), TNewerVerbEditor::StaticClass());
    auto editor = GetComponentEditor(&grandChild, &designer);
    EXPECT_EQ(editor->ClassType(), TNewerVerbEditor::StaticClass());
    EXPECT_EQ(editor->Component(), &grandChild);
    EXPECT_EQ(editor->Designer(), &designer);

    // Edit runs the first verb.
    TVerbEditor::Executed.clear();
    editor->Edit();
    EXPECT_EQ(TVerbEditor::Executed, std::vector<std::string>{"Open"});
}

// A component with events, edited by the default editor through a designer that makes handlers.
class TEventful : public TComponent {
    T_CLASS(TEventful, TComponent)
    static void DeclareProperties(TPublish<TEventful>& p);

public:
    // OnAfter and OnBefore come ahead of the other events both in declaration and in name order,
    // so an editor that simply took the first event would be caught.
    TNotifyEvent OnAfter;
    TNotifyEvent OnBefore;
    TNotifyEvent OnClick;
    TNotifyEvent OnChange;
    int Size = 0;
};
class TQuiet : public TComponent {
    T_CLASS(TQuiet, TComponent)
    static void DeclareProperties(TPublish<TQuiet>& p);

public:
    // Declared in reverse of name order, so that picking OnAlpha can only come from sorting by
    // name.
    TNotifyEvent OnZeta;
    TNotifyEvent OnAlpha;
};
void TEventful::DeclareProperties(TPublish<TEventful>& p) {
    p.Property("OnAfter", &TEventful::OnAfter)
        .Property("OnBefore", &TEventful::OnBefore)
        .Property("OnClick", &TEventful::OnClick)
        .Property("OnChange", &TEventful::OnChange)
        .Property("Size", &TEventful::Size);
}
// Edited by its own editor; a class of its own, so the registration meets no other test.
class TStoppable : public TEventful {
    T_CLASS(TStoppable, TEventful)
};
void TQuiet::DeclareProperties(TPublish<TQuiet>& p) {
    p.Property("OnZeta", &TQuiet::OnZeta).Property("OnAlpha", &TQuiet::OnAlpha);
}

TEST_F(Lookup, DefaultEditorEditsThePreferredEventElseTheFirst) {
    TMethodsDesigner designer;
    TEventful eventful;
    eventful.SetName("Timer1");
    // Edit does the whole job: it picks the event, has the designer create the handler and stores
    // it in the component. The handler name is the component's name plus the event's without "On":
    // "Timer1" and "OnChange" give "Timer1Change".
    GetComponentEditor(&eventful, &designer)->Edit();
    // OnChange is preferred to OnClick; a new handler gets the default name and is shown.
    EXPECT_EQ(designer.GetMethodName(eventful.OnChange), "Timer1Change");
    EXPECT_FALSE(eventful.OnClick.Assigned());
    // ShowMethod must be the last recorded call, since the handler is shown after it has been
    // created.
    EXPECT_EQ(designer.Calls.back(), (TDesignerCall{"ShowMethod", "Timer1Change", {}}));

    TQuiet quiet;
    quiet.SetName("Quiet1");
    // The same designer still holds Timer1Change from above; the handler made here takes its name
    // from the second component.
    GetComponentEditor(&quiet, &designer)->Edit();
    // No preferred event: the first in name order.
    EXPECT_EQ(designer.GetMethodName(quiet.OnAlpha), "Quiet1Alpha");
    EXPECT_FALSE(quiet.OnZeta.Assigned());
}

// Stops at the first property and keeps its editor.
class TStoppingEditor : public TDefaultEditor {
    T_CLASS(TStoppingEditor, TDefaultEditor)
public:
    // Both members are static so that the test can inspect them once Edit has returned.
    static inline std::vector<std::string> Offered;
    static inline std::unique_ptr<TPropertyEditor> Kept;

protected:
    // Does not call the inherited method, so no handler is ever created. When it keeps an editor,
    // taking it into Kept and clearing FreeEditor belong together: with FreeEditor left set, the
    // caller would free an object that Kept also owns.
    void EditProperty(TPropertyEditor* editor, bool& Continue, bool& FreeEditor) override {
        Offered.push_back(editor->GetName());
        if (editor->GetName() == "OnBefore") {
            Kept.reset(editor);
            FreeEditor = false;
            Continue = false;
        }
    }
};

TEST_F(Lookup, DefaultEditorStopsWhenContinueIsClearedAndHandsOverKeptEditors) {
    TMethodsDesigner designer;
    TStoppable eventful;
    eventful.SetName("Timer2");
    RegisterComponentEditor(TStoppable::StaticClass(), TStoppingEditor::StaticClass());
    GetComponentEditor(&eventful, &designer)->Edit();
    // Every property is offered in name order (TComponent's Name first) until Continue is cleared.
    EXPECT_EQ(TStoppingEditor::Offered, (std::vector<std::string>{"Name", "OnAfter", "OnBefore"}));
    ASSERT_NE(TStoppingEditor::Kept, nullptr);
    EXPECT_EQ(TStoppingEditor::Kept->GetComponent(0), &eventful); // still alive after Edit
    // OnChange is what the default editor would have chosen; it stays unassigned because the walk
    // ended at OnBefore and the override creates nothing.
    EXPECT_FALSE(eventful.OnChange.Assigned());
    EXPECT_TRUE(designer.Names.empty());
    // The kept editor refers to the local component and Kept is static, so it is released here,
    // while the component and the designer still exist.
    TStoppingEditor::Kept.reset();
}

} // namespace
} // namespace dtest
