/*
 * Turns a published property of one or several selected objects into text and back. Create makes
 * an editor with empty entries, SetPropEntry fills them, and reads then go through CheckIndex to
 * one entry's property information, entry 0 supplying the value shown. Value writes end in
 * WriteEach, which visits the entries and then notifies the designer. Set and class editors hand
 * out further editors for their parts, while event editors leave naming, creating and showing
 * handlers to the designer and raise when they need one and have none.
 */
#include "platform/designer/dsgnintf.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tavrin {

namespace {

constexpr char SUnknownValue[] = "(Unknown)";
constexpr char SNotPropertyEditor[] = "%s is not a property editor class";
constexpr char SNoDesigner[] = "Property %s has no designer to handle its events";
constexpr char SCannotCreateName[] = "Cannot create a method for an unnamed component";
constexpr char SEntryNotSet[] = "Property editor entry %d is not set";

} // namespace

// ---------------------------------------------------------------------------------------------------
// TPropertyEditor

std::unique_ptr<TPropertyEditor> TPropertyEditor::Create(TPropertyEditorClass editorClass,
                                                         TFormDesigner* designer, int propCount) {
    // The nil test comes first because the other two dereference editorClass. InheritsFrom is what
    // makes the static_cast of the new instance below valid.
    if (!editorClass || !editorClass->InheritsFrom(TPropertyEditor::StaticClass()) ||
        !editorClass->CanCreate())
        throw EPropertyError(Format(SNotPropertyEditor, {editorClass ? editorClass->ClassName() : "nil"}));
    // At least one entry is required: GetPropInfo, GetPropType and the reads without an index all
    // use entry 0.
    if (propCount < 1) throw EListError(Format(SListCountError, {propCount}));
    std::unique_ptr<TPropertyEditor> editor(static_cast<TPropertyEditor*>(editorClass->NewInstance()));
    editor->FDesigner = designer;
    // The entries start with a null Instance, which CheckIndex refuses until SetPropEntry has
    // filled them.
    editor->FPropList.Resize(static_cast<size_t>(propCount));
    return editor;
}

void TPropertyEditor::TEntries::Resize(size_t count) {
    // Old entries are dropped, not kept. A count of 1 uses FOne and frees the array; a count of 3
    // allocates three elements and leaves FOne unused. FCount is set last because data() picks the
    // storage by it: if the allocation throws, count and storage still match.
    FOne = {};
    FMore.reset(count > 1 ? new TInstProp[count] : nullptr);
    FCount = count;
}

TPropertyEditor::TEntries& TPropertyEditor::TEntries::operator=(const TEntries& other) {
    // Without this test a self-assignment would clear the entries in Resize before they could be
    // copied.
    if (this == &other) return *this;
    Resize(other.FCount);
    for (size_t i = 0; i < FCount; ++i)
        (*this)[i] = other[i];
    // The copy has its own array, so the two editors can be freed in either order; only the object
    // and property pointers are shared.
    return *this;
}

void TPropertyEditor::SetPropEntry(int index, TPersistent* instance, const TPropInfo* propInfo) {
    if (index < 0 || index >= PropCount()) throw EListError(Format(SListIndexError, {index}));
    // Refusing either null here lets CheckIndex test Instance alone and still vouch for PropInfo.
    if (!instance || !propInfo) throw EPropertyError(Format(SEntryNotSet, {index}));
    FPropList[static_cast<size_t>(index)] = {instance, propInfo};
}

void TPropertyEditor::CheckIndex(int index) const {
    if (index < 0 || index >= PropCount()) throw EListError(Format(SListIndexError, {index}));
    // Catches a read between Create and SetPropEntry, where the index is valid but the entry is
    // still empty.
    if (!FPropList[static_cast<size_t>(index)].Instance) throw EPropertyError(Format(SEntryNotSet, {index}));
}

TPersistent* TPropertyEditor::GetComponent(int index) const {
    CheckIndex(index);
    return FPropList[static_cast<size_t>(index)].Instance;
}

const TPropInfo* TPropertyEditor::PropInfoAt(int index) const {
    CheckIndex(index);
    return FPropList[static_cast<size_t>(index)].PropInfo;
}

std::unique_ptr<TPropertyEditor>
TPropertyEditor::CreateOnSameEntries(TPropertyEditorClass editorClass) const {
    // Initialize is not called here: the caller first sets what the new editor needs, as
    // TSetProperty does with SetElement, and then calls it.
    auto editor = Create(editorClass, FDesigner, PropCount());
    editor->FPropList = FPropList;
    return editor;
}

TPropertyAttributes TPropertyEditor::GetAttributes() const {
    return {paMultiSelect, paRevertable};
}

std::string TPropertyEditor::GetName() const {
    return std::string(GetPropInfo()->Name());
}

std::string TPropertyEditor::GetValue() const {
    return SUnknownValue;
}

void TPropertyEditor::SetValue(const std::string&) {}

void TPropertyEditor::GetValues(const TGetStrProc&) const {}

void TPropertyEditor::GetProperties(const TGetPropEditProc&) const {}

void TPropertyEditor::Edit() {
    std::vector<std::string> values;
    GetValues([&values](const std::string& s) { values.push_back(s); });
    if (values.empty()) return;
    // The stable sort keeps names that differ only in letter case in the order GetValues gave
    // them, so repeated steps follow the same sequence.
    if (GetAttributes().Contains(paSortList))
        std::stable_sort(values.begin(), values.end(),
                         [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
    const std::string current = GetValue();
    size_t next = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        if (SameText(values[i], current)) {
            // With the values "False" and "True" and the current text "True", i is 1 and next
            // wraps to 0, giving "False". If nothing matches, next keeps its initial 0.
            next = i + 1 < values.size() ? i + 1 : 0;
            break;
        }
    }
    // Goes through the virtual SetValue, so a stepped value is converted and written to the whole
    // selection just like typed text.
    SetValue(values[next]);
}

bool TPropertyEditor::ValueAvailable() const {
    // A getter that raises (a value that only exists in some state of its object) would otherwise fail
    // every row built on it. A standard exception from a getter counts as the library's own.
    try {
        (void)GetValue();
        return true;
    } catch (const std::exception&) {
        // The text itself is discarded; only whether GetValue completes counts. An exception not
        // derived from std::exception passes through to the caller.
        return false;
    }
}

void TPropertyEditor::Revert() {
    if (!FDesigner) return;
    // Each object is reverted separately, as the loaded values may differ between them.
    for (const TInstProp& entry : FPropList)
        FDesigner->Revert(entry.Instance, entry.PropInfo);
}

int64_t TPropertyEditor::GetOrdValueAt(int index) const {
    // Uses the property information stored with this object rather than the first object's, as
    // each entry holds its own pair. The other indexed reads do the same.
    return PropInfoAt(index)->GetOrd(GetComponent(index));
}

long double TPropertyEditor::GetFloatValueAt(int index) const {
    return PropInfoAt(index)->GetFloat(GetComponent(index));
}

std::string TPropertyEditor::GetStrValueAt(int index) const {
    return PropInfoAt(index)->GetStr(GetComponent(index));
}

TMethod TPropertyEditor::GetMethodValueAt(int index) const {
    return PropInfoAt(index)->GetMethod(GetComponent(index));
}

TVariant TPropertyEditor::GetVarValueAt(int index) const {
    return PropInfoAt(index)->GetVariant(GetComponent(index));
}

void TPropertyEditor::SetOrdValue(int64_t value) {
    WriteEach([value](TPersistent* obj, const TPropInfo* p) { p->SetOrd(obj, value); });
}

void TPropertyEditor::SetFloatValue(long double value) {
    WriteEach([value](TPersistent* obj, const TPropInfo* p) { p->SetFloat(obj, value); });
}

void TPropertyEditor::SetStrValue(const std::string& value) {
    WriteEach([&value](TPersistent* obj, const TPropInfo* p) { p->SetStr(obj, value); });
}

void TPropertyEditor::SetMethodValue(const TMethod& value) {
    WriteEach([&value](TPersistent* obj, const TPropInfo* p) { p->SetMethod(obj, value); });
}

void TPropertyEditor::SetVarValue(const TVariant& value) {
    WriteEach([&value](TPersistent* obj, const TPropInfo* p) { p->SetVariant(obj, value); });
}

void TPropertyEditor::Modified() {
    // An editor may run without a designer; the written values stay in the objects and nobody is
    // told.
    if (FDesigner) FDesigner->Modified();
}

// ---------------------------------------------------------------------------------------------------
// Ordinals

bool TOrdinalProperty::AllEqual() const {
    // With one object the loop does not run and the result is true, unlike the base class, which
    // answers false for every larger selection.
    const int64_t first = GetOrdValue();
    for (int i = 1; i < PropCount(); ++i)
        if (GetOrdValueAt(i) != first) return false;
    return true;
}

std::string TIntegerProperty::GetValue() const {
    return IntToStr(GetOrdValue());
}

void TIntegerProperty::CheckRange(int64_t value) const {
    const TTypeInfo* type = GetPropType();
    if (value < type->MinValue || value > type->MaxValue)
        throw EPropertyError(Format(SOutOfRange, {type->MinValue, type->MaxValue}));
}

void TIntegerProperty::SetValue(const std::string& value) {
    // An unsigned 32-bit type reaches beyond Integer; every other integer type fits it.
    const int64_t number = GetPropType()->OrdType == otULong ? StrToInt64(value) : StrToInt(value);
    // The conversion accepts more than narrow types hold: for a type of 0 to 255, "300" converts
    // and is refused here, before an object is written.
    CheckRange(number);
    SetOrdValue(number);
}

std::string TCharProperty::GetValue() const {
    int64_t code = GetOrdValue();
    // A char is signed on this platform; the type's codes run from 0 to 255.
    if (GetPropType()->OrdType == otUByte) code &= 0xFF;
    // A space is code 32 and shows as "#32", since a bare blank would be invisible in a row; code
    // 65 shows as "A".
    if (code < 33 || code > 127) return "#" + IntToStr(code);
    return std::string(1, static_cast<char>(code));
}

void TCharProperty::SetValue(const std::string& value) {
    int64_t code = 0;
    if (value.empty()) {
        code = 0;
    } else if (value.size() == 1) {
        // The cast keeps bytes from 128 up positive: byte 233 would be -23 as a signed char. A
        // lone "#" also comes here and means its own code, 35.
        code = static_cast<unsigned char>(value[0]);
    } else {
        int number = 0;
        // Reads back the form GetValue writes: "#32" gives 32. "ab" fails on the first character
        // and "#x" on the number.
        if (value[0] != '#' || !TryStrToInt(std::string_view(value).substr(1), number))
            throw EPropertyError(SInvalidPropertyValue);
        code = number;
    }
    const TTypeInfo* type = GetPropType();
    // Needed for the "#n" form above all: "#300" is a valid number but no code of a type that ends
    // at 255.
    if (code < type->MinValue || code > type->MaxValue)
        throw EPropertyError(Format(SOutOfRange, {type->MinValue, type->MaxValue}));
    SetOrdValue(code);
}

TPropertyAttributes TEnumProperty::GetAttributes() const {
    return {paValueList, paMultiSelect, paSortList, paRevertable};
}

std::string TEnumProperty::GetValue() const {
    const TTypeInfo* type = GetPropType();
    int64_t value = GetOrdValue();
    // Keeps the name look-up within the declared identifiers. For a range of 0 to 2, both 7 and -1
    // show the name of 2; the stored value is not changed.
    if (value < type->MinValue || value > type->MaxValue) value = type->MaxValue;
    return GetEnumName(type, value);
}

void TEnumProperty::GetValues(const TGetStrProc& proc) const {
    // Names go out in declaration order; paSortList leaves the sorting to the user of the list,
    // such as the base Edit.
    for (std::string_view name : GetPropType()->EnumNames)
        proc(std::string(name));
}

void TEnumProperty::SetValue(const std::string& value) {
    const int64_t ordinal = GetEnumValue(GetPropType(), value);
    // A negative ordinal means the text names no identifier of the type; raising here leaves the
    // objects untouched.
    if (ordinal < 0) throw EPropertyError(SInvalidPropertyValue);
    SetOrdValue(ordinal);
}

// ---------------------------------------------------------------------------------------------------
// Floats

bool TFloatProperty::AllEqual() const {
    // The comparison is exact, so values that show the same rounded text can still count as
    // different. NaN differs from itself, so several objects holding NaN never agree.
    const long double first = GetFloatValue();
    for (int i = 1; i < PropCount(); ++i)
        if (GetFloatValueAt(i) != first) return false;
    return true;
}

std::string TFloatProperty::GetValue() const {
    int precision = 18;
    // The digits follow what each type can hold. A single set to 0.1 really stores about
    // 0.10000000149; seven digits show "0.1", while 18 would show the rounding error.
    switch (GetPropType()->FloatType) {
    case ftSingle:
        precision = 7;
        break;
    case ftDouble:
        precision = 15;
        break;
    case ftExtended:
    case ftComp:
    case ftCurr:
        precision = 18;
        break;
    }
    return FloatToStrF(GetFloatValue(), ffGeneral, precision, 0);
}

void TFloatProperty::SetValue(const std::string& value) {
    // Each type is read in its own precision, so a text beyond its range is refused instead of becoming
    // an infinity or an undefined integer.
    switch (GetPropType()->FloatType) {
    case ftSingle: {
        float f = 0;
        // The parse comes before the write, so a refused text such as "1e39", beyond the single
        // range of about 3.4e38, changes no object.
        if (!TryStrToFloat(value, f)) throw EConvertError(Format(SInvalidFloat, {value}));
        SetFloatValue(f);
        return;
    }
    case ftDouble: {
        double d = 0;
        if (!TryStrToFloat(value, d)) throw EConvertError(Format(SInvalidFloat, {value}));
        SetFloatValue(d);
        return;
    }
    case ftExtended:
        SetFloatValue(StrToFloat(value));
        return;
    case ftComp:
    case ftCurr: {
        const long double v = StrToFloat(value);
        // Both are stored as 64-bit integers (currency scaled by 10000).
        const long double scaled = GetPropType()->FloatType == ftCurr ? v * 10000.0L : v;
        // A currency of 1e15 scales to 1e19, above the limit of about 9.22e18, and is refused,
        // while comp takes the same number. The finite test comes first because NaN would pass
        // both comparisons.
        if (!std::isfinite(scaled) || scaled <= -9223372036854775808.0L || scaled >= 9223372036854775808.0L)
            throw EOverflow(SOverflow);
        // The unscaled number is written; scaled serves the range test only.
        SetFloatValue(v);
        return;
    }
    }
}

// ---------------------------------------------------------------------------------------------------
// Strings

bool TStringProperty::AllEqual() const {
    // The comparison respects letter case, so "OK" and "Ok" count as different.
    const std::string first = GetStrValue();
    for (int i = 1; i < PropCount(); ++i)
        if (GetStrValueAt(i) != first) return false;
    return true;
}

int TStringProperty::GetEditLimit() const {
    const TTypeInfo* type = GetPropType();
    return type->Kind == tkString ? type->MaxLength : 255;
}

// ---------------------------------------------------------------------------------------------------
// Sets

TPropertyAttributes TSetProperty::GetAttributes() const {
    return {paSubProperties, paMultiSelect, paReadOnly, paRevertable};
}

std::string TSetProperty::GetValue() const {
    return SetToString(GetPropType(), static_cast<uint32_t>(GetOrdValue()));
}

void TSetProperty::GetProperties(const TGetPropEditProc& proc) const {
    const TTypeInfo* element = GetPropType()->CompType;
    // Without type information for the elements there is nothing to name or count, so no
    // sub-properties are offered.
    if (!element) return;
    // A set holds its members as 32 bits: elements beyond them cannot be members.
    for (int64_t v = element->MinValue; v <= element->MaxValue && v < 32; ++v) {
        auto editor = CreateOnSameEntries(TSetElementProperty::StaticClass());
        // The element is set before Initialize and before the editor is handed over, because its
        // name, value and writes all depend on it. After the move the editor belongs to proc and
        // must not be touched here.
        static_cast<TSetElementProperty*>(editor.get())->SetElement(static_cast<int>(v));
        editor->Initialize();
        proc(std::move(editor));
    }
}

bool TSetElementProperty::InSet(int index) const {
    // For element 2 the mask is 4, so a set stored as 5 (bits 0 and 2) contains it. The unsigned
    // shift keeps element 31 well defined.
    return (static_cast<uint32_t>(GetOrdValueAt(index)) & (uint32_t(1) << FElement)) != 0;
}

bool TSetElementProperty::AllEqual() const {
    // Only this element's membership is compared: the sets [a,b] and [a,c] agree on a and differ
    // on b.
    const bool first = InSet(0);
    for (int i = 1; i < PropCount(); ++i)
        if (InSet(i) != first) return false;
    return true;
}

TPropertyAttributes TSetElementProperty::GetAttributes() const {
    // paRevertable is left out, unlike in TSetProperty: the inherited Revert names only the object
    // and the property, so it would put back the whole set, not one element.
    return {paValueList, paMultiSelect, paSortList};
}

std::string TSetElementProperty::GetName() const {
    // All element editors share the set's property information, so the inherited name would be the
    // same on every row.
    return GetEnumName(GetPropType()->CompType, FElement);
}

std::string TSetElementProperty::GetValue() const {
    return InSet(0) ? "True" : "False";
}

void TSetElementProperty::GetValues(const TGetStrProc& proc) const {
    proc("False");
    proc("True");
}

void TSetElementProperty::SetValue(const std::string& value) {
    const bool include = SameText(value, "True");
    const uint32_t bit = uint32_t(1) << FElement;
    // Each object keeps its other members: only this element changes.
    WriteEach([include, bit](TPersistent* obj, const TPropInfo* p) {
        // The bits are read afresh from each object. A set of 5 becomes 7 when element 1 is put in
        // and 4 when element 0 is taken out.
        const uint32_t bits = static_cast<uint32_t>(p->GetOrd(obj));
        p->SetOrd(obj, include ? (bits | bit) : (bits & ~bit));
    });
}

// ---------------------------------------------------------------------------------------------------
// Classes

TPropertyAttributes TClassProperty::GetAttributes() const {
    return {paSubProperties, paMultiSelect, paReadOnly};
}

std::string TClassProperty::GetValue() const {
    // Built from the property's declared type, so the text is the same whatever object the
    // property holds, or if it holds none.
    return "(" + std::string(GetPropType()->Name) + ")";
}

TObject* TClassProperty::GetObjectValueAt(int index) const {
    return ObjectFromOrd(GetOrdValueAt(index));
}

void TClassProperty::GetProperties(const TGetPropEditProc& proc) const {
    TComponentList held;
    for (int i = 0; i < PropCount(); ++i) {
        TObject* obj = GetObjectValueAt(i);
        if (!Is<TPersistent>(obj)) return;
        // Added in selection order, so object i of a sub-property editor is the one held by
        // selected object i.
        held.Add(static_cast<TPersistent*>(obj));
    }
    GetComponentProperties(&held, tkProperties, Designer(), proc);
}

// ---------------------------------------------------------------------------------------------------
// Events

TFormDesigner& TMethodProperty::RequireDesigner() const {
    // The designer is tested at each use, so an event editor can exist without one; AllEqual,
    // which only compares stored methods, still works then.
    if (!Designer()) throw EPropertyError(Format(SNoDesigner, {GetPropInfo()->Name()}));
    return *Designer();
}

bool TMethodProperty::AllEqual() const {
    const TMethod first = GetMethodValue();
    for (int i = 1; i < PropCount(); ++i)
        if (!(GetMethodValueAt(i) == first)) return false;
    return true;
}

TPropertyAttributes TMethodProperty::GetAttributes() const {
    return {paMultiSelect, paValueList, paSortList, paRevertable};
}

std::string TMethodProperty::GetValue() const {
    // Raises without a designer, which is how ValueAvailable comes to report false for events.
    return RequireDesigner().GetMethodName(GetMethodValue());
}

void TMethodProperty::GetValues(const TGetStrProc& proc) const {
    RequireDesigner().GetMethods(GetPropType(), proc);
}

void TMethodProperty::SetValue(const std::string& value) {
    TFormDesigner& designer = RequireDesigner();
    const std::string current = GetValue();
    // A present handler given a new name that no other method has is renamed rather than replaced, so
    // every object sharing it keeps it. An inherited handler belongs to the ancestor and is not renamed.
    if (!current.empty() && !value.empty() && (SameText(current, value) || !designer.MethodExists(value)) &&
        !designer.MethodFromAncestor(GetMethodValue())) {
        // SameText lets a mere change of letter case through, although MethodExists may find the
        // handler under its own name. The objects are not written, as they go on referring to the
        // same handler.
        designer.RenameMethod(current, value);
        return;
    }
    // Must be determined before CreateMethod, after which the name may exist and a new handler
    // could not be told from one that was there already.
    const bool isNew = !value.empty() && !designer.MethodExists(value);
    SetMethodValue(designer.CreateMethod(value, GetPropType()));
    // Picking an existing handler from the list assigns it without showing it.
    if (isNew) designer.ShowMethod(value);
}

void TMethodProperty::Edit() {
    TFormDesigner& designer = RequireDesigner();
    std::string name = GetValue();
    // Both cases avoid the rename in SetValue: an empty name has no current handler to rename, and
    // an inherited one is excluded by its ancestor test. An inherited handler's name is passed on
    // unchanged.
    if (name.empty() || designer.MethodFromAncestor(GetMethodValue())) {
        // An inherited handler is not edited in place: a handler of this form's own is made for it.
        if (name.empty()) name = GetFormMethodName();
        SetValue(name);
    }
    // Needed even after SetValue, which shows a handler only when its name was new.
    designer.ShowMethod(name);
}

std::string TMethodProperty::GetTrimmedEventName() const {
    std::string name = GetName();
    // "OnClick" becomes "Click"; a name with another beginning is kept whole.
    if (name.size() >= 2 && (name[0] == 'O' || name[0] == 'o') && (name[1] == 'N' || name[1] == 'n'))
        name.erase(0, 2);
    return name;
}

std::string TMethodProperty::GetFormMethodName() const {
    TFormDesigner& designer = RequireDesigner();
    // The first object names the handler even when several are selected, and SetMethodValue then
    // assigns that one handler to them all.
    TPersistent* instance = GetComponent(0);
    std::string name;
    // The form is named by its class: for TMainForm and the event OnCreate the result is
    // "MainFormCreate". Any other object uses its path without separators, so "Items[2]" and
    // OnClick give "Items2Click".
    if (designer.Form() && static_cast<TObject*>(designer.Form()) == static_cast<TObject*>(instance)) {
        name = std::string(designer.Form()->ClassName());
        if (!name.empty() && name[0] == 'T') name.erase(0, 1);
    } else {
        // A nested object's path ("Font.Name", "Items[2]") is no identifier.
        for (char c : designer.GetObjectName(instance))
            if (c != '.' && c != '[' && c != ']') name += c;
    }
    // Tested before the event name is added; otherwise an unnamed object would yield a bare
    // "Click" and appear to have a valid name.
    if (name.empty()) throw EPropertyError(SCannotCreateName);
    return name + GetTrimmedEventName();
}

} // namespace tavrin
