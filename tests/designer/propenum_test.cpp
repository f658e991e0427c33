// The enumeration of a selection: order, drops, the intersection across several objects, one editor
// covering every selected object, and sub-properties of held objects.
#include "tests/designer/fixtures.h"

using namespace tavrin;

namespace dtest {
namespace {

class Enumeration : public DesignerTest {};

TEST_F(Enumeration, OneObjectInNameOrderWithTheDrops) {
    TTestControl control;
    // Left out: ReadOnlyNumber (no write access, not a class), Big (Int64: no editor), Broken (its value
    // cannot be read), the events (not in the filter). FixedFont has no setter but holds an object.
    EXPECT_EQ(NamesOf(Enumerate({&control})),
              (std::vector<std::string>{"Align", "Anything", "Caption", "Color", "Cursor", "DragCursor",
                                        "FileName", "FixedFont", "Font", "Hint", "Left", "ModalResult",
                                        "Name", "TabOrder", "Tag", "Visible", "Width"}));
    EXPECT_EQ(NamesOf(Enumerate({&control}, tkMethods)), (std::vector<std::string>{}));
    TRuntimeDesigner designer;
    EXPECT_EQ(NamesOf(Enumerate({&control}, tkMethods, &designer)),
              (std::vector<std::string>{"OnChange", "OnClick"}));
}

TEST_F(Enumeration, EachEditorIsNewAndInitialisedForTheSelection) {
    TTestControl control;
    TRuntimeDesigner designer;
    for (auto& editor : Enumerate({&control}, tkAny, &designer)) {
        SCOPED_TRACE(editor->GetName());
        EXPECT_EQ(editor->PropCount(), 1);
        EXPECT_EQ(editor->GetComponent(0), &control);
        EXPECT_EQ(editor->Designer(), &designer);
        EXPECT_EQ(editor->GetPropInfo(), GetPropInfo(&control, editor->GetName()));
        EXPECT_EQ(editor->GetPropInfo()->NameIndex(), GetPropInfo(&control, editor->GetName())->NameIndex());
    }
}

TEST_F(Enumeration, NothingForAnEmptySelectionOrOneHoldingNil) {
    TTestControl control;
    EXPECT_TRUE(Enumerate({}).empty());
    EXPECT_TRUE(Enumerate({nullptr}).empty());
    EXPECT_TRUE(Enumerate({&control, nullptr}).empty());
    int calls = 0;
    GetComponentProperties(nullptr, tkAny, nullptr, [&calls](std::unique_ptr<TPropertyEditor>) { ++calls; });
    EXPECT_EQ(calls, 0);
}

TEST_F(Enumeration, TwoClassesShareOnlyPropertiesOfTheSameNameTypeAndEditor) {
    TTestControl control;
    TTestPanel panel;
    // Left survives though the panel spells it "LEFT"; the panel's Width is a string and is dropped;
    // TabOrder is not multi-select.
    EXPECT_EQ(NamesOf(Enumerate({&control, &panel})),
              (std::vector<std::string>{"Caption", "Color", "FileName", "Left", "Name", "Tag", "Visible"}));

    // The media player's FileName has an editor of its own: with a control it is dropped.
    TTestMediaPlayer player;
    EXPECT_EQ(NamesOf(Enumerate({&control, &player})),
              (std::vector<std::string>{"Color", "Name", "Tag", "Visible"}));
    EXPECT_EQ(NamesOf(Enumerate({&player, &control})),
              (std::vector<std::string>{"Color", "Name", "Tag", "Visible"}));
}

// A class whose Hint has an editor of its own that allows multi-selection.
class TNoted : public TComponent {
    T_CLASS(TNoted, TComponent)
    static void DeclareProperties(TPublish<TNoted>& p);

public:
    std::string Hint;
};
class TNotedChild : public TNoted {
    T_CLASS(TNotedChild, TNoted)
};
class TNoteProperty : public TStringProperty {
    T_CLASS(TNoteProperty, TStringProperty)
};
void TNoted::DeclareProperties(TPublish<TNoted>& p) {
    p.Property("Hint", &TNoted::Hint);
}

TEST_F(Enumeration, AnotherClassMustGetTheSameEditorClass) {
    static const bool registered = [] {
        RegisterPropertyEditor(TypeInfo<std::string>(), TNoted::StaticClass(), "Hint",
                               TNoteProperty::StaticClass());
        return true;
    }();
    (void)registered;
    TNoted noted;
    TNotedChild child;
    TTestControl control;
    auto shared = EditorOf({&noted, &child}, "Hint");
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->ClassType(), TNoteProperty::StaticClass());
    EXPECT_EQ(shared->PropCount(), 2);
    EXPECT_EQ(EditorOf({&noted, &control}, "Hint"), nullptr);
    EXPECT_EQ(EditorOf({&control, &noted}, "Hint"), nullptr);
    EXPECT_NE(EditorOf({&control, &control}, "Hint"), nullptr);
}

TEST_F(Enumeration, OneEditorCoversEverySelectedObject) {
    TTestControl a;
    TTestPanel b;
    TTestControl c;
    auto left = EditorOf({&a, &b, &c}, "Left");
    ASSERT_NE(left, nullptr);
    ASSERT_EQ(left->PropCount(), 3);
    EXPECT_EQ(left->GetComponent(0), &a);
    EXPECT_EQ(left->GetComponent(1), &b);
    EXPECT_EQ(left->GetComponent(2), &c);
    // The panel's entry is the panel's own property.
    a.Left = 1;
    b.Left = 2;
    c.Left = 3;
    EXPECT_EQ(left->GetOrdValueAt(1), 2);
    EXPECT_EQ(left->GetValue(), "1"); // the first object's
    EXPECT_FALSE(left->AllEqual());
    EXPECT_EQ(left->GetVisualValue(), "");
}

TEST_F(Enumeration, TabOrderOnlyWithOneObject) {
    TTestControl a;
    TTestControl b;
    auto one = EditorOf({&a}, "TabOrder");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->ClassType(), TTabOrderProperty::StaticClass());
    EXPECT_TRUE(one->GetAttributes().Empty());
    EXPECT_EQ(EditorOf({&a, &b}, "TabOrder"), nullptr);
}

TEST_F(Enumeration, AWriteToThreeObjectsSendsOneNotice) {
    TTestControl a;
    TTestControl b;
    TTestPanel c;
    TRuntimeDesigner designer;
    auto color = EditorOf({&a, &b, &c}, "Color", &designer);
    ASSERT_NE(color, nullptr);
    color->SetValue("clRed");
    EXPECT_EQ(a.Color, clRed);
    EXPECT_EQ(b.Color, clRed);
    EXPECT_EQ(c.Color, clRed);
    EXPECT_EQ(designer.ModifiedCount, 1);
    EXPECT_TRUE(color->AllEqual());

    auto caption = EditorOf({&a, &b, &c}, "Caption", &designer);
    caption->SetValue("Same");
    EXPECT_EQ(a.Caption, "Same");
    EXPECT_EQ(c.Caption, "Same");
    EXPECT_EQ(designer.ModifiedCount, 2);
}

// A setter that refuses some values.
class TPicky : public TPersistent {
    T_CLASS(TPicky, TPersistent)
    static void DeclareProperties(TPublish<TPicky>& p);

public:
    int Value() const { return FValue; }
    void SetValue(int v) {
        if (v == Refused) throw EPropertyError("Refused by the object");
        FValue = v;
    }
    int Refused = -1;

private:
    int FValue = 0;
};
void TPicky::DeclareProperties(TPublish<TPicky>& p) {
    p.Property("Value", &TPicky::Value, &TPicky::SetValue);
}

TEST_F(Enumeration, ASetterFailingPartWayStillReportsWhatWasWritten) {
    TPicky a;
    TPicky b;
    b.Refused = 5;
    TRuntimeDesigner designer;
    auto value = EditorOf({&a, &b}, "Value", &designer);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(MessageOf([&] { value->SetValue("5"); }), "Refused by the object");
    EXPECT_EQ(a.Value(), 5);
    EXPECT_EQ(b.Value(), 0);
    EXPECT_EQ(designer.ModifiedCount, 1);

    // Refused by the first object: nothing written, no notice.
    a.Refused = 7;
    EXPECT_EQ(MessageOf([&] { value->SetValue("7"); }), "Refused by the object");
    EXPECT_EQ(designer.ModifiedCount, 1);
}

TEST_F(Enumeration, ClassPropertiesShowTheDeclaredTypeAndEnumerateTheHeldObjects) {
    TTestControl a;
    TTestControl b;
    TRuntimeDesigner designer;
    auto font = EditorOf({&a, &b}, "Font", &designer);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetValue(), "(TTestFont)");
    auto subs = SubEditorsOf(*font);
    // No OnChange: events are not sub-properties.
    EXPECT_EQ(NamesOf(subs), (std::vector<std::string>{"Charset", "Color", "Name", "Size", "Style"}));
    for (auto& sub : subs) {
        EXPECT_EQ(sub->PropCount(), 2);
        EXPECT_EQ(sub->GetComponent(0), a.Font());
        EXPECT_EQ(sub->GetComponent(1), b.Font());
        EXPECT_EQ(sub->Designer(), &designer);
    }
    subs[3]->SetValue("14");
    EXPECT_EQ(a.Font()->Size, 14);
    EXPECT_EQ(b.Font()->Size, 14);
    EXPECT_EQ(designer.ModifiedCount, 1);

    // A set element of a held object, across both: each keeps its other members.
    a.Font()->Style = {fsBold};
    b.Font()->Style = {fsUnderline};
    auto elements = SubEditorsOf(*subs[4]);
    ASSERT_EQ(elements.size(), 4u);
    EXPECT_EQ(elements[1]->GetName(), "fsItalic");
    EXPECT_EQ(elements[1]->GetValue(), "False");
    elements[1]->SetValue("True");
    EXPECT_EQ(a.Font()->Style, (TFontStyles{fsBold, fsItalic}));
    EXPECT_EQ(b.Font()->Style, (TFontStyles{fsItalic, fsUnderline}));
    EXPECT_EQ(designer.ModifiedCount, 2);
    EXPECT_FALSE(elements[0]->AllEqual());
    EXPECT_TRUE(elements[1]->AllEqual());
}

// A class property that may hold nothing, declared with a base class and holding a descendant.
class THolder : public TPersistent {
    T_CLASS(THolder, TPersistent)
    static void DeclareProperties(TPublish<THolder>& p);

public:
    TPersistent* Held = nullptr;
};
void THolder::DeclareProperties(TPublish<THolder>& p) {
    p.Property("Held", &THolder::Held);
}

TEST_F(Enumeration, ClassPropertyOfNothingHasNoSubProperties) {
    TTestFont font;
    THolder full;
    full.Held = &font;
    THolder empty;
    auto one = EditorOf({&full}, "Held");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->ClassType(), TClassProperty::StaticClass());
    EXPECT_EQ(one->GetValue(), "(TPersistent)"); // the declared type, not the held object's class
    EXPECT_EQ(AttrTextOf(one->GetAttributes()), "SubProperties,MultiSelect,ReadOnly");
    EXPECT_EQ(SubEditorsOf(*one).size(), 5u);
    EXPECT_TRUE(SubEditorsOf(*EditorOf({&empty}, "Held")).empty());
    // One of two holds nothing: a sub-row could not reach it.
    EXPECT_TRUE(SubEditorsOf(*EditorOf({&full, &empty}, "Held")).empty());
}

} // namespace
} // namespace dtest
