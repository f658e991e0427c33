/*
 * Checks what the start-up steps of the designer and the inspector leave behind: which editor
 * class each kind of property gets, what a font's row expands into, which names the font list
 * offers, and the global cursor image and drawer list. A test environment runs those steps once
 * before the first test and undoes them after the last, so the tests share the registrations and
 * only read them. The lookups work on classes alone, while the row tests collect live editors from
 * a selected object.
 */
#include "objinsp/registrations.h"

#include "platform/designer/startup.h"
#include "platform/designer/stdeditors.h"
#include "platform/forms/forms.h"
#include "platform/forms/mplayer.h"

#include <gtest/gtest.h>

using namespace tavrin;

namespace {

// The start-up and closing steps run once per process, around everything else, as in the program.
class TUnitSteps : public ::testing::Environment {
public:
    // Application comes first and the inspector's step follows the designer's; TearDown undoes the
    // two in reverse.
    void SetUp() override {
        Application->Initialize();
        DsgnIntfInitialization();
        ObjInspInitialization();
    }
    void TearDown() override {
        ObjInspFinalization();
        DsgnIntfFinalization();
    }
};
// Initializing this variable registers the environment before main starts. GoogleTest owns the
// object and deletes it, so nothing here may free it.
[[maybe_unused]] ::testing::Environment* const unitSteps =
    ::testing::AddGlobalTestEnvironment(new TUnitSteps);

using Registrations = ::testing::Test;

// Stands in for a control: the property types the inspector meets on real controls.
class TSample : public TComponent {
    T_CLASS(TSample, TComponent)
    static void DeclareProperties(TPublish<TSample>& p);

public:
    TSample() { Font.SetName("Tahoma"); }
    // The getter is const but hands out the font itself for editing, hence the cast.
    TFont* GetFont() const { return const_cast<TFont*>(&Font); }
    // Copies into the member, so the sample never holds on to the caller's font.
    void SetFont(TFont* f) { Font.Assign(f); }
    TFont Font;
    TColor Color = clBtnFace;
    TCursor Cursor = crDefault;
    TCursor DragCursor = crDrag;
    // Has a type of its own, unlike the plain string Hint, and that type alone earns it the
    // caption editor.
    TCaption Caption;
    TModalResult ModalResult = mrNone;
    TTabOrder TabOrder = TTabOrder(0);
    TImeName ImeName;
    TDate Day;
    TTime Clock;
    TDateTime Stamp;
    // The same name and kind as the media player's property, but on this class it must get the
    // ordinary string editor.
    std::string FileName;
    std::string Hint;
};

void TSample::DeclareProperties(TPublish<TSample>& p) {
    p.Property("Font", &TSample::GetFont, &TSample::SetFont)
        .Property("Color", &TSample::Color)
        .Property("Cursor", &TSample::Cursor)
        .Property("DragCursor", &TSample::DragCursor)
        .Property("Caption", &TSample::Caption)
        .Property("ModalResult", &TSample::ModalResult)
        .Property("TabOrder", &TSample::TabOrder)
        .Property("ImeName", &TSample::ImeName)
        .Property("Day", &TSample::Day)
        .Property("Clock", &TSample::Clock)
        .Property("Stamp", &TSample::Stamp)
        .Property("FileName", &TSample::FileName)
        .Property("Hint", &TSample::Hint);
}

// The property must exist on the class, so callers check GetPropInfo first.
TClass EditorOf(TClass cls, const char* name) {
    return GetEditorClass(GetPropInfo(cls, name), cls);
}

TEST_F(Registrations, EachPropertyGetsItsEditor) {
    // Each line gives a class, one of its properties and the editor expected. FileName stands here
    // twice: TSample gets TStringProperty and TMediaPlayer gets TMPFilenameProperty, so a
    // registration can depend on the class as well as on the type.
    const struct {
        TClass Cls;
        const char* Prop;
        TClass Editor;
    } cases[] = {
        {TSample::StaticClass(), "Font", TFontProperty::StaticClass()},
        {TSample::StaticClass(), "Color", TColorProperty::StaticClass()},
        {TSample::StaticClass(), "Cursor", TCursorProperty::StaticClass()},
        {TSample::StaticClass(), "DragCursor", TCursorProperty::StaticClass()},
        {TSample::StaticClass(), "Caption", TCaptionProperty::StaticClass()},
        {TSample::StaticClass(), "ModalResult", TModalResultProperty::StaticClass()},
        {TSample::StaticClass(), "TabOrder", TTabOrderProperty::StaticClass()},
        {TSample::StaticClass(), "ImeName", TStringProperty::StaticClass()},
        {TSample::StaticClass(), "Day", TDateProperty::StaticClass()},
        {TSample::StaticClass(), "Clock", TTimeProperty::StaticClass()},
        {TSample::StaticClass(), "Stamp", TDateTimeProperty::StaticClass()},
        {TSample::StaticClass(), "FileName", TStringProperty::StaticClass()},
        {TMediaPlayer::StaticClass(), "FileName", TMPFilenameProperty::StaticClass()},
        {TSample::StaticClass(), "Hint", TStringProperty::StaticClass()},
        // The font's own properties, as its sub-rows meet them.
        {TFont::StaticClass(), "Name", TFontNameProperty::StaticClass()},
        {TFont::StaticClass(), "Charset", TFontCharsetProperty::StaticClass()},
        {TFont::StaticClass(), "Color", TColorProperty::StaticClass()},
        {TFont::StaticClass(), "Height", TIntegerProperty::StaticClass()},
        {TFont::StaticClass(), "Style", TSetProperty::StaticClass()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Prop);
        // A missing property ends the test here, before its null info reaches the lookup; a wrong
        // editor only fails its own line and the loop goes on.
        ASSERT_NE(GetPropInfo(c.Cls, c.Prop), nullptr);
        EXPECT_EQ(EditorOf(c.Cls, c.Prop), c.Editor) << EditorOf(c.Cls, c.Prop)->ClassName();
    }
}

TEST_F(Registrations, FontRowExpandsIntoItsOwnProperties) {
    TSample sample;
    TComponentList selection;
    // The list holds a plain pointer to the sample, which is declared before it and so outlives
    // it.
    selection.Add(&sample);
    std::unique_ptr<TPropertyEditor> font;
    // The callback owns each editor it is given; all but the font's are freed as it returns.
    GetComponentProperties(&selection, tkProperties, nullptr, [&](std::unique_ptr<TPropertyEditor> e) {
        if (e->GetName() == "Font") font = std::move(e);
    });
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetValue(), "(TFont)");
    std::vector<std::pair<std::string, std::string>> subRows;
    // Only the names and classes are kept, since the sub-editors go with each call.
    font->GetProperties([&](std::unique_ptr<TPropertyEditor> e) {
        subRows.emplace_back(e->GetName(), std::string(e->ClassName()));
    });
    // The whole list is compared, so a sub-row added, lost or out of name order fails.
    EXPECT_EQ(subRows, (std::vector<std::pair<std::string, std::string>>{{"Charset", "TFontCharsetProperty"},
                                                                         {"Color", "TColorProperty"},
                                                                         {"Height", "TIntegerProperty"},
                                                                         {"Name", "TFontNameProperty"},
                                                                         {"Pitch", "TEnumProperty"},
                                                                         {"Size", "TIntegerProperty"},
                                                                         {"Style", "TSetProperty"}}));
}

TEST_F(Registrations, FontNameRowListsTheScreenFonts) {
    TFont font;
    TComponentList selection;
    // A font is no component, yet it can be selected directly, which makes its Name a top-level
    // property here.
    selection.Add(&font);
    std::vector<std::string> names;
    GetComponentProperties(&selection, tkProperties, nullptr, [&](std::unique_ptr<TPropertyEditor> e) {
        // The values are fetched inside the callback, while the editor is still alive.
        if (e->GetName() == "Name") e->GetValues([&](const std::string& s) { names.push_back(s); });
    });
    ASSERT_FALSE(names.empty());
    // Equal counts mean that the editor neither drops nor adds names against the screen's list.
    EXPECT_EQ(int(names.size()), Screen->Fonts()->Count());
    // This needs the DejaVu Sans font installed on the machine that runs the tests.
    EXPECT_NE(std::find(names.begin(), names.end(), "DejaVu Sans"), names.end());
}

TEST_F(Registrations, CursorImagesHoldTheStrip) {
    // The test makes nothing itself: both globals have to be there once the start-up steps have
    // run.
    ASSERT_NE(CursorImages, nullptr);
    EXPECT_EQ(CursorImages->Width(), 32);
    EXPECT_EQ(CursorImages->Height(), 672);
    EXPECT_EQ(CursorImages->PixelFormat(), pf1bit);
    ASSERT_NE(ValueListDrawers, nullptr);
    // The two drawer registrations, in their order.
    ASSERT_EQ(ValueListDrawers->Count(), 2);
    // Entries are found by the name of the property editor's class, so renaming such a class
    // changes what is expected here.
    EXPECT_EQ(ValueListDrawers->Strings(0), "TColorProperty");
    EXPECT_EQ(ValueListDrawers->Strings(1), "TCursorProperty");
}

} // namespace
