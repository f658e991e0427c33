/*
 * Supplies the standard property editors for fonts, colours, cursors, modal results, file names,
 * dates and times, along with the two hooks through which they reach the platform. GetValue turns
 * the stored value into text and SetValue turns text back, trying known names before plain numbers
 * where the type has names. Edit methods open a dialog through DialogService and write back only
 * when it reports success. The hooks are shared by the whole program and start empty, so a dialog
 * service must be installed before an Edit here can open a dialog.
 */
#include "platform/designer/stdeditors.h"

#include <memory>
#include <utility>

namespace tavrin {

namespace {

constexpr char SNoDialogService[] = "No dialogs are available: the design-time framework has not been started";

// Returns a reference to the pointer itself, so SetDialogService can replace it in place.
TDialogService*& InstalledDialogService() {
    static TDialogService* service = nullptr;
    return service;
}

TFontNamesProvider& InstalledFontNames() {
    static TFontNamesProvider provider;
    return provider;
}

} // namespace

// Hands back the previous service, so a caller can put it back later. Nothing here deletes a
// service: it must outlive its installation.
TDialogService* SetDialogService(TDialogService* service) {
    return std::exchange(InstalledDialogService(), service);
}

// Throws when nothing is installed, so the editors can use the result without a test.
TDialogService& DialogService() {
    TDialogService* service = InstalledDialogService();
    if (!service) throw EInvalidOperation(SNoDialogService);
    return *service;
}

void SetFontNamesProvider(TFontNamesProvider provider) {
    InstalledFontNames() = std::move(provider);
}

void GetFontNames(const TGetStrProc& proc) {
    // A copy, so that a provider replaced from inside the callback stays alive until it returns.
    const TFontNamesProvider provider = InstalledFontNames();
    // Without a provider the list is simply empty, unlike a missing dialog service, which is an
    // error.
    if (provider) provider(proc);
}

// ---------------------------------------------------------------------------------------------------

TPropertyAttributes TFontNameProperty::GetAttributes() const {
    return {paValueList, paMultiSelect, paSortList, paRevertable};
}

void TFontNameProperty::GetValues(const TGetStrProc& proc) const {
    GetFontNames(proc);
}

TPropertyAttributes TFontCharsetProperty::GetAttributes() const {
    return {paValueList, paMultiSelect, paSortList};
}

// A charset without a name is shown as its number, which SetValue passes on to the integer editor,
// so the text can be entered again.
std::string TFontCharsetProperty::GetValue() const {
    std::string ident;
    const int64_t value = GetOrdValue();
    if (CharsetToIdent(static_cast<int32_t>(value), ident)) return ident;
    return IntToStr(value);
}

void TFontCharsetProperty::GetValues(const TGetStrProc& proc) const {
    GetCharsetValues(proc);
}

void TFontCharsetProperty::SetValue(const std::string& value) {
    int32_t charset = 0;
    if (IdentToCharset(value, charset))
        SetOrdValue(charset);
    else
        TIntegerProperty::SetValue(value);
}

void TColorProperty::Edit() {
    TColor color = static_cast<TColor>(static_cast<int32_t>(GetOrdValue()));
    // The colour goes back as a signed 32-bit number: the bit pattern 0xFF000005 is stored as
    // -16777211. The cast on reading keeps the low 32 bits and so restores the same pattern.
    if (DialogService().ExecuteColor(color)) SetOrdValue(static_cast<int32_t>(color));
}

TPropertyAttributes TColorProperty::GetAttributes() const {
    return {paValueList, paDialog, paMultiSelect, paRevertable};
}

std::string TColorProperty::GetValue() const {
    return ColorToString(static_cast<TColor>(static_cast<int32_t>(GetOrdValue())));
}

void TColorProperty::GetValues(const TGetStrProc& proc) const {
    GetColorValues(proc);
}

// Names are tried first; other text is left to TIntegerProperty, including its handling of bad
// input.
void TColorProperty::SetValue(const std::string& value) {
    int32_t color = 0;
    if (IdentToColor(value, color))
        SetOrdValue(color);
    else
        TIntegerProperty::SetValue(value);
}

// The dialog starts from the first object's font, and an accepted result goes through SetOrdValue
// to the property as a whole.
void TFontProperty::Edit() {
    TObject* current = GetObjectValueAt(0);
    // The copy below is filled by Assign, which needs a TPersistent.
    if (!Is<TPersistent>(current)) return;
    // The dialog edits a copy, so Cancel leaves every object's font as it was.
    std::unique_ptr<TObject> copy(current->ClassType()->NewInstance());
    auto* font = As<TPersistent>(copy.get());
    font->Assign(static_cast<TPersistent*>(current));
    // The copy is destroyed when this method returns, so the property's setter must take over its
    // contents and not keep the pointer.
    if (DialogService().ExecuteFont(font))
        SetOrdValue(OrdFromObject(font));
}

TPropertyAttributes TFontProperty::GetAttributes() const {
    return {paSubProperties, paDialog, paMultiSelect, paReadOnly};
}

TPropertyAttributes TCursorProperty::GetAttributes() const {
    return {paValueList, paMultiSelect, paSortList, paRevertable};
}

std::string TCursorProperty::GetValue() const {
    std::string ident;
    const int64_t value = GetOrdValue();
    if (CursorToIdent(static_cast<int32_t>(value), ident)) return ident;
    return IntToStr(value);
}

void TCursorProperty::GetValues(const TGetStrProc& proc) const {
    GetCursorValues(proc);
}

// Accepts what GetValue produces: a cursor's name, or the number of one that has no name.
void TCursorProperty::SetValue(const std::string& value) {
    int32_t cursor = 0;
    if (IdentToCursor(value, cursor))
        SetOrdValue(cursor);
    else
        TIntegerProperty::SetValue(value);
}

TPropertyAttributes TCaptionProperty::GetAttributes() const {
    return {paMultiSelect, paAutoUpdate, paRevertable};
}

TPropertyAttributes TModalResultProperty::GetAttributes() const {
    return {paValueList, paMultiSelect, paRevertable};
}

std::string TModalResultProperty::GetValue() const {
    std::string ident;
    const int64_t value = GetOrdValue();
    if (ModalResultToIdent(static_cast<int32_t>(value), ident)) return ident;
    return IntToStr(value);
}

// Names come in the order of the table, and GetAttributes does not ask for sorting.
void TModalResultProperty::GetValues(const TGetStrProc& proc) const {
    for (const TIdentMapEntry& entry : ModalResultIdents())
        proc(std::string(entry.Name));
}

void TModalResultProperty::SetValue(const std::string& value) {
    int32_t result = 0;
    // Cleared text means mrNone. It is tested first because an empty string would otherwise end up
    // in the integer editor as a number to parse.
    if (value.empty())
        SetOrdValue(mrNone);
    else if (IdentToModalResult(value, result))
        SetOrdValue(result);
    else
        TIntegerProperty::SetValue(value);
}

// The dialog receives the current name and changes the local string, so the property is untouched
// unless the dialog succeeds.
void TMPFilenameProperty::Edit() {
    std::string fileName = GetValue();
    if (DialogService().ExecuteOpenFile(fileName, SMediaFilter)) SetValue(fileName);
}

TPropertyAttributes TMPFilenameProperty::GetAttributes() const {
    return {paDialog, paRevertable};
}

TPropertyAttributes TTabOrderProperty::GetAttributes() const {
    // Without paMultiSelect, GetComponentProperties leaves this property out when several objects
    // are selected, so one tab order cannot be given to all of them at once.
    return {};
}

TPropertyAttributes TDateProperty::GetAttributes() const {
    return {paMultiSelect, paRevertable};
}

// Zero stands for no date and shows as empty text, which SetValue turns back into zero.
std::string TDateProperty::GetValue() const {
    const long double value = GetFloatValue();
    return value == 0 ? std::string() : DateToStr(static_cast<double>(value));
}

void TDateProperty::SetValue(const std::string& value) {
    SetFloatValue(value.empty() ? 0.0 : StrToDate(value).Value);
}

TPropertyAttributes TTimeProperty::GetAttributes() const {
    return {paMultiSelect, paRevertable};
}

// Zero is also midnight in a TDateTime, so midnight shows as empty text, while 0.5 shows as noon.
std::string TTimeProperty::GetValue() const {
    const long double value = GetFloatValue();
    return value == 0 ? std::string() : TimeToStr(static_cast<double>(value));
}

void TTimeProperty::SetValue(const std::string& value) {
    SetFloatValue(value.empty() ? 0.0 : StrToTime(value).Value);
}

TPropertyAttributes TDateTimeProperty::GetAttributes() const {
    return {paMultiSelect, paRevertable};
}

// Only an exact zero is blank; a value with either a date or a time part is written out.
std::string TDateTimeProperty::GetValue() const {
    const long double value = GetFloatValue();
    return value == 0 ? std::string() : DateTimeToStr(static_cast<double>(value));
}

// Empty text is handled before StrToDateTime, so clearing the field resets the value and does not
// reach the parser.
void TDateTimeProperty::SetValue(const std::string& value) {
    SetFloatValue(value.empty() ? 0.0 : StrToDateTime(value).Value);
}

} // namespace tavrin
