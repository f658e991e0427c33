/*
 * Publishes a gadget's properties to the inspector and supplies the text editing and list drawing
 * for its percent type. A typed value goes through TPercentProperty::SetValue, which strips the
 * sign and hands the number to the integer editor. The strings from GetValues serve both as
 * choices for SetValue and as input for TPercentDrawer, so all three must agree on the form "75%".
 */
#include "gadget.h"

#include "platform/rtl/sysutils.h"

namespace workshop {

// One line per published property; a setter of another type than its getter does not compile.
void TGadget::DeclareProperties(TPublish<TGadget>& p) {
    p.Property("Level", &TGadget::Level, &TGadget::SetLevel)
        .Property("Title", &TGadget::Title, &TGadget::SetTitle)
        .Property("Enabled", &TGadget::Enabled)
        .Property("Mood", &TGadget::Mood)
        .Property("Color", &TGadget::Color)
        .Property("Font", &TGadget::Font, &TGadget::SetFont)
        .Property("OnChange", &TGadget::OnChange);
}

// An equal value returns early, so OnChange reports real changes only. The field is stored first,
// letting a handler read the new level. The range is checked by the property editor, not here.
void TGadget::SetLevel(TPercent value) {
    if (value == FLevel) return;
    FLevel = value;
    OnChange(this);
}

void TGadget::SetTitle(std::string value) {
    if (value == FTitle) return;
    FTitle = std::move(value);
    OnChange(this);
}

TPropertyAttributes TPercentProperty::GetAttributes() const {
    TPropertyAttributes a = TIntegerProperty::GetAttributes();
    a.Include(paValueList);
    return a;
}

std::string TPercentProperty::GetValue() const {
    return TIntegerProperty::GetValue() + "%";
}

// Trimming comes first so that a trailing space can't hide the sign: " 75% " becomes "75". Just
// one sign is dropped, and a lone "%" reaches the integer editor as empty text.
void TPercentProperty::SetValue(const std::string& value) {
    std::string number = Trim(value);
    if (!number.empty() && number.back() == '%') number.pop_back();
    // The integer editor converts and checks the range, with its own messages.
    TIntegerProperty::SetValue(number);
}

void TPercentProperty::GetValues(const TGetStrProc& proc) const {
    for (const char* s : {"0%", "25%", "50%", "75%", "100%"})
        proc(s);
}

void TPercentDrawer::DrawListItem(TWinControl* control, int index, TRect rect, TOwnerDrawState) {
    auto* list = As<TCustomListBox>(control);
    TCanvas* c = list->Canvas();
    c->FillRect(rect); // the item's background, as the list prepared it
    if (index < 0 || index >= list->Items()->Count()) return;
    std::string s = list->Items()->Strings(index);
    // Without a '%', find gives npos and substr takes the whole string; text that isn't a number
    // counts as 0.
    int percent = StrToIntDef(s.substr(0, s.find('%')), 0);
    TColor background = c->Brush()->Color();
    c->Brush()->SetColor(PercentBarColor);
    // For "75%" the bar is 40 * 75 / 100 = 30 pixels wide; multiplying before dividing keeps the
    // integer division from giving 0 below 100.
    c->FillRect(Rect(rect.Left + 2, rect.Top + 3, rect.Left + 2 + PercentBarWidth * percent / 100, rect.Bottom - 3));
    c->Brush()->SetColor(background);
    c->TextOut(rect.Left + PercentBarWidth + 6, rect.Top + 1, s);
}

void RegisterGadgetEditors() {
    RegisterPropertyEditor(TypeInfo<TPercent>(), nullptr, "", TPercentProperty::StaticClass());
    RegisterValueListDrawer(TPercentProperty::StaticClass(), DrawerClassOf<TPercentDrawer>());
}

} // namespace workshop
