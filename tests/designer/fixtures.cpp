/*
 * Supplies what the designer tests run on: controls with published properties, the editor
 * registrations, a designer that keeps a table of methods, dialogs with preset answers, and
 * helpers that collect editors and their output. A test usually builds controls, asks EditorOf for
 * one property's editor, acts on it, and then looks at the control and at what the designer or
 * dialogs recorded. The designer keeps names and slots side by side, and an event handler is
 * recognised by the slot it points to. The helpers turn the callback style of the editor functions
 * into plain vectors and strings that can be compared.
 */
#include "tests/designer/fixtures.h"

using namespace tavrin;

namespace dtest {

void TTestFont::Assign(TPersistent* source) {
    auto* font = dynamic_cast<TTestFont*>(source);
    // A null source or one of another class ends up here, and the base class decides what to do
    // with it. Nothing has been copied by then.
    if (!font) {
        TPersistent::Assign(source);
        return;
    }
    // The five values are copied one by one, while the published OnChange event is left out, so
    // the target keeps its own handler.
    Name = font->Name;
    Charset = font->Charset;
    Color = font->Color;
    Size = font->Size;
    Style = font->Style;
}

int TTestControl::Broken() const {
    // Reading this property fails each time, which gives tests a property whose getter throws.
    throw EPropertyError("Not available in this state");
}

void TTestFont::DeclareProperties(TPublish<TTestFont>& p) {
    p.Property("Name", &TTestFont::Name)
        .Property("Charset", &TTestFont::Charset)
        .Property("Color", &TTestFont::Color)
        .Property("Size", &TTestFont::Size)
        .Property("Style", &TTestFont::Style)
        .Property("OnChange", &TTestFont::OnChange);
}

void TTestControl::DeclareProperties(TPublish<TTestControl>& p) {
    // Name is read and written through functions, so an edit passes through SetName. A field given
    // alone, such as Cursor, is bound directly.
    p.Property("Name", &TComponent::Name, &TComponent::SetName)
        .Property("Cursor", &TTestControl::Cursor)
        .Property("DragCursor", &TTestControl::DragCursor)
        .Property("Color", &TTestControl::Color)
        .Property("Font", &TTestControl::Font, &TTestControl::SetFont)
        .Property("Caption", &TTestControl::Caption)
        .Property("Hint", &TTestControl::Hint)
        .Property("FileName", &TTestControl::FileName)
        .Property("TabOrder", &TTestControl::TabOrder)
        .Property("ModalResult", &TTestControl::ModalResult)
        .Property("Left", &TTestControl::Left)
        .Property("Width", &TTestControl::Width)
        .Property("Visible", &TTestControl::Visible)
        .Property("Align", &TTestControl::Align)
        .Property("Anything", &TTestControl::Anything)
        .Property("Big", &TTestControl::Big)
        .Property("ReadOnlyNumber", &TTestControl::ReadOnlyNumber)
        .Property("FixedFont", &TTestControl::FixedFont)
        .Property("Broken", &TTestControl::Broken, &TTestControl::SetBroken)
        .Property("OnClick", &TTestControl::OnClick)
        .Property("OnChange", &TTestControl::OnChange);
}

void TTestPanel::DeclareProperties(TPublish<TTestPanel>& p) {
    // "LEFT" differs only in case from the "Left" of TTestControl, so selecting both kinds of
    // object brings the two spellings together.
    p.Property("Name", &TComponent::Name, &TComponent::SetName)
        .Property("Color", &TTestPanel::Color)
        .Property("LEFT", &TTestPanel::Left)
        .Property("Width", &TTestPanel::Width)
        .Property("Caption", &TTestPanel::Caption)
        .Property("FileName", &TTestPanel::FileName)
        .Property("TabOrder", &TTestPanel::TabOrder)
        .Property("Visible", &TTestPanel::Visible);
}

void TTestMediaPlayer::DeclareProperties(TPublish<TTestMediaPlayer>& p) {
    p.Property("Name", &TComponent::Name, &TComponent::SetName)
        .Property("FileName", &TTestMediaPlayer::FileName)
        .Property("Color", &TTestMediaPlayer::Color)
        .Property("Visible", &TTestMediaPlayer::Visible);
}

namespace {

// One function serves as the code of every handler the designer makes. Handlers therefore differ
// only in their data pointer.
void HandlerCode() {}

} // namespace

void RegisterStandardEditors() {
    // The initialiser of a local static runs once, so any number of tests may call this function
    // without registering the editors again.
    static const bool registered = [] {
        RegisterPropertyEditor(TypeInfo<TFontName>(), TTestFont::StaticClass(), "Name",
                               TFontNameProperty::StaticClass());
        RegisterPropertyEditor(TypeInfo<TFontCharset>(), TTestFont::StaticClass(), "Charset",
                               TFontCharsetProperty::StaticClass());
        RegisterPropertyEditor(TypeInfo<TColor>(), nullptr, "", TColorProperty::StaticClass());
        RegisterPropertyEditor(TypeInfo<TTestFont*>(), nullptr, "", TFontProperty::StaticClass());
        // Tied to the property name Cursor, whereas TTestControl also publishes DragCursor, which
        // this line does not name.
        RegisterPropertyEditor(TypeInfo<TCursor>(), nullptr, "Cursor", TCursorProperty::StaticClass());
        RegisterPropertyEditor(TypeInfo<TCaption>(), nullptr, "Caption", TCaptionProperty::StaticClass());
        RegisterPropertyEditor(TypeInfo<TModalResult>(), nullptr, "ModalResult",
                               TModalResultProperty::StaticClass());
        // A plain string type says little about a property, so both class and name are given. The
        // registration is aimed at the media player, though other test classes publish a FileName
        // too.
        RegisterPropertyEditor(TypeInfo<std::string>(), TTestMediaPlayer::StaticClass(), "FileName",
                               TMPFilenameProperty::StaticClass());
        RegisterPropertyEditor(TypeInfo<TTabOrder>(), nullptr, "TabOrder", TTabOrderProperty::StaticClass());
        RegisterPropertyEditor(TypeInfo<TDate>(), nullptr, "", TDateProperty::StaticClass());
        RegisterPropertyEditor(TypeInfo<TTime>(), nullptr, "", TTimeProperty::StaticClass());
        RegisterPropertyEditor(TypeInfo<TDateTime>(), nullptr, "", TDateTimeProperty::StaticClass());
        return true;
    }();
    (void)registered;
}

// ---------------------------------------------------------------------------------------------------

TMethodsDesigner::TMethodsDesigner() = default;

// Gives the position of the first name that matches regardless of case, or -1. With DoClick and
// Other registered, "other" gives 1.
int TMethodsDesigner::IndexOf(const std::string& name) const {
    for (size_t i = 0; i < Names.size(); ++i)
        if (SameText(Names[i], name)) return static_cast<int>(i);
    return -1;
}

// Compares the address of the slot, not its content or the code pointer. Any method that does not
// point into this designer's slots gives -1, which is how foreign and unassigned handlers are told
// apart.
int TMethodsDesigner::IndexOf(const TMethod& method) const {
    for (size_t i = 0; i < FSlots.size(); ++i)
        if (method.Data == &FSlots[i]) return static_cast<int>(i);
    return -1;
}

// Finds or adds. A known name returns its existing slot and keeps the spelling first registered. A
// new one is appended to both lists together, since they must stay equally long for an index to
// fit both: a third name gets index 2.
TMethod TMethodsDesigner::Handler(const std::string& name) {
    int i = IndexOf(name);
    if (i < 0) {
        Names.push_back(name);
        FSlots.push_back(0);
        i = static_cast<int>(Names.size()) - 1;
    }
    // The pointer leads into this designer, so the handler may be used only as long as the
    // designer lives.
    return {&HandlerCode, &FSlots[static_cast<size_t>(i)]};
}

TMethod TMethodsDesigner::CreateMethod(const std::string& name, const TTypeInfo*) {
    // Logged before the check, so a request with an empty name is recorded too, although it adds
    // nothing and returns an empty method.
    Calls.push_back({"CreateMethod", name, {}});
    if (name.empty()) return {};
    return Handler(name);
}

std::string TMethodsDesigner::GetMethodName(const TMethod& method) {
    // This query is not logged, unlike its neighbours, so tests that compare the call log exactly
    // see no entry for it.
    const int i = IndexOf(method);
    return i < 0 ? std::string() : Names[static_cast<size_t>(i)];
}

void TMethodsDesigner::GetMethods(const TTypeInfo*, const TGetStrProc& proc) {
    Calls.push_back({"GetMethods", {}, {}});
    // Names come in the order they were registered and the type is ignored. The callback must not
    // add methods, because that would change the list while it is being walked.
    for (const std::string& name : Names)
        proc(name);
}

bool TMethodsDesigner::MethodExists(const std::string& name) {
    Calls.push_back({"MethodExists", name, {}});
    return IndexOf(name) >= 0;
}

void TMethodsDesigner::RenameMethod(const std::string& curName, const std::string& newName) {
    Calls.push_back({"RenameMethod", curName, newName});
    const int i = IndexOf(curName);
    // Only the name changes and the slot stays, so events already assigned follow along. An
    // unknown current name leaves just the log entry.
    if (i >= 0) Names[static_cast<size_t>(i)] = newName;
}

bool TMethodsDesigner::MethodFromAncestor(const TMethod& method) {
    Calls.push_back({"MethodFromAncestor", {}, {}});
    const std::string name = GetMethodName(method);
    for (const std::string& inherited : Inherited)
        if (!name.empty() && SameText(inherited, name)) return true;
    return false;
}

// ---------------------------------------------------------------------------------------------------

bool TFakeDialogs::ExecuteColor(TColor& color) {
    ++Runs;
    // Saved first, because the same reference carries the answer back and may be overwritten on
    // the next line.
    GivenColor = color;
    if (Ok) color = ChosenColor;
    return Ok;
}

bool TFakeDialogs::ExecuteFont(TPersistent* font) {
    ++Runs;
    GivenFont = font;
    // The font handed in has to be a TTestFont, as its fields are used directly afterwards.
    auto* f = As<TTestFont>(font);
    // The name is copied in addition to the pointer, since the object itself may change below and
    // would no longer show what the dialog was given.
    GivenFontName = f->Name;
    if (Ok) {
        f->Name = ChosenFontName;
        f->Size = ChosenFontSize;
    }
    return Ok;
}

bool TFakeDialogs::ExecuteOpenFile(std::string& fileName, const std::string& filter) {
    ++Runs;
    GivenFile = fileName;
    GivenFilter = filter;
    // With Ok false the caller's file name stays as it was, like a cancelled dialog.
    if (Ok) fileName = ChosenFile;
    return Ok;
}

// ---------------------------------------------------------------------------------------------------

std::vector<std::unique_ptr<TPropertyEditor>> Enumerate(const std::vector<TPersistent*>& objects,
                                                        TTypeKinds filter, TFormDesigner* designer) {
    TComponentList list;
    for (TPersistent* obj : objects)
        list.Add(obj);
    std::vector<std::unique_ptr<TPropertyEditor>> editors;
    // Each editor is handed over to the callback, and moving it into the vector makes the caller
    // of Enumerate its owner.
    GetComponentProperties(&list, filter, designer, [&editors](std::unique_ptr<TPropertyEditor> e) {
        editors.push_back(std::move(e));
    });
    return editors;
}

std::unique_ptr<TPropertyEditor> EditorOf(const std::vector<TPersistent*>& objects, std::string_view name,
                                          TFormDesigner* designer, TTypeKinds filter) {
    for (auto& editor : Enumerate(objects, filter, designer))
        if (editor->GetName() == name) return std::move(editor);
    return nullptr;
}

std::vector<std::string> NamesOf(const std::vector<std::unique_ptr<TPropertyEditor>>& editors) {
    std::vector<std::string> names;
    for (const auto& e : editors)
        names.push_back(e->GetName());
    return names;
}

std::vector<std::string> ValuesOf(const TPropertyEditor& editor) {
    std::vector<std::string> values;
    editor.GetValues([&values](const std::string& s) { values.push_back(s); });
    return values;
}

std::vector<std::unique_ptr<TPropertyEditor>> SubEditorsOf(const TPropertyEditor& editor) {
    std::vector<std::unique_ptr<TPropertyEditor>> subs;
    // The sub-editors belong to the caller, in the order the editor delivered them.
    editor.GetProperties([&subs](std::unique_ptr<TPropertyEditor> e) { subs.push_back(std::move(e)); });
    return subs;
}

std::string AttrTextOf(TPropertyAttributes attrs) {
    const TTypeInfo* type = TypeInfo<TPropertyAttribute>();
    std::string text;
    // Walks the enum from its lowest to its highest value, both included, so the text follows
    // declaration order however the set was put together.
    for (int64_t v = type->MinValue; v <= type->MaxValue; ++v) {
        if (!attrs.Contains(static_cast<TPropertyAttribute>(v))) continue;
        if (!text.empty()) text += ',';
        // Cuts the two leading characters off the enum name, which gives results such as
        // "ValueList,MultiSelect".
        text += GetEnumName(type, v).substr(2);
    }
    return text;
}

} // namespace dtest
