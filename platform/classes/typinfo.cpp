/*
 * Supplies the type records that describe published properties, and the conversions between their
 * values and text. Each TypeInfoOf overload builds its record on the first call and then returns
 * the same address, so a record can be kept and compared by pointer. The detail functions make the
 * records that need a parameter: enumerations, sets, short strings and method types. The TPropInfo
 * accessors here are the raising defaults, which a property overrides for the family its type
 * belongs to. The helpers near the end reach object and enumeration values through GetOrd and
 * SetOrd.
 */
#include "platform/classes/typinfo.h"

#include "platform/classes/identifiers.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

namespace tavrin {

// ---------------------------------------------------------------------------------------------------
// Records of the built-in types.

namespace {

// Both bounds are inclusive. They are 64 bits wide so that one pair of fields holds Cardinal's
// 4294967295 as well as Int64's limits.
TTypeInfo Ordinal(TTypeKind kind, std::string_view name, TOrdType ord, int64_t lo, int64_t hi) {
    TTypeInfo t;
    t.Kind = kind;
    t.Name = name;
    t.OrdType = ord;
    t.MinValue = lo;
    t.MaxValue = hi;
    return t;
}

TTypeInfo Float(std::string_view name, TFloatType ft) {
    TTypeInfo t;
    t.Kind = tkFloat;
    t.Name = name;
    t.FloatType = ft;
    return t;
}

// Also used for variants and method types, which need no more than a kind and a name.
TTypeInfo Str(TTypeKind kind, std::string_view name) {
    TTypeInfo t;
    t.Kind = kind;
    t.Name = name;
    return t;
}

} // namespace

// The pointer parameter only selects the overload and is not read, so a null pointer of the right
// type will do.
#define BUILTIN(Type, ...)                                                                                 \
    const TTypeInfo* TypeInfoOf(Type*) {                                                                   \
        static const TTypeInfo info = __VA_ARGS__;                                                         \
        return &info;                                                                                      \
    }

// Overloads are chosen by exact type, so TDate, TTime and TDateTime get records of their own
// although all three are stored as ftDouble. Int64 shares otSLong with Integer; its kind tells
// them apart.
BUILTIN(int8_t, Ordinal(tkInteger, "ShortInt", otSByte, INT8_MIN, INT8_MAX))
BUILTIN(uint8_t, Ordinal(tkInteger, "Byte", otUByte, 0, UINT8_MAX))
BUILTIN(int16_t, Ordinal(tkInteger, "SmallInt", otSWord, INT16_MIN, INT16_MAX))
BUILTIN(uint16_t, Ordinal(tkInteger, "Word", otUWord, 0, UINT16_MAX))
BUILTIN(int32_t, Ordinal(tkInteger, "Integer", otSLong, INT32_MIN, INT32_MAX))
BUILTIN(uint32_t, Ordinal(tkInteger, "Cardinal", otULong, 0, UINT32_MAX))
BUILTIN(int64_t, Ordinal(tkInt64, "Int64", otSLong, INT64_MIN, INT64_MAX))
BUILTIN(char, Ordinal(tkChar, "Char", otUByte, 0, 255))
BUILTIN(char16_t, Ordinal(tkWChar, "WideChar", otUWord, 0, 65535))
BUILTIN(TTabOrder, Ordinal(tkInteger, "TTabOrder", otSWord, -1, 32767))
BUILTIN(float, Float("Single", ftSingle))
BUILTIN(double, Float("Double", ftDouble))
BUILTIN(long double, Float("Extended", ftExtended))
BUILTIN(Currency, Float("Currency", ftCurr))
BUILTIN(Comp, Float("Comp", ftComp))
BUILTIN(TDateTime, Float("TDateTime", ftDouble))
BUILTIN(TDate, Float("TDate", ftDouble))
BUILTIN(TTime, Float("TTime", ftDouble))
BUILTIN(std::string, Str(tkLString, "String"))
BUILTIN(std::u16string, Str(tkWString, "WideString"))
BUILTIN(TCaption, Str(tkLString, "TCaption"))
BUILTIN(TFontName, Str(tkLString, "TFontName"))
BUILTIN(TImeName, Str(tkLString, "TImeName"))
BUILTIN(TVariant, Str(tkVariant, "Variant"))

const TTypeInfo* TypeInfoOf(bool*) {
    // Position gives the value: False is 0 and True is 1, matching the conversion of bool to an
    // integer.
    static const TTypeInfo info = detail::MakeEnumTypeInfo("Boolean", "False, True");
    return &info;
}

#undef BUILTIN

// Sets and classes are left out, although a set record has an OrdType and object values travel
// through GetOrd.
bool TTypeInfo::IsOrdinal() const {
    return Kind == tkInteger || Kind == tkChar || Kind == tkEnumeration || Kind == tkWChar || Kind == tkInt64;
}

namespace detail {

// The results are views into list, so its text must outlive them. For "False, True" the first
// comma is at 5, giving "False"; the rest, " True", is trimmed to "True".
std::vector<std::string_view> SplitEnumNames(std::string_view list) {
    std::vector<std::string_view> names;
    size_t pos = 0;
    while (pos <= list.size()) {
        size_t comma = list.find(',', pos);
        // The last item has no comma. Ending it at size() puts pos at size() + 1, which stops the
        // loop.
        if (comma == std::string_view::npos) comma = list.size();
        std::string_view item = list.substr(pos, comma - pos);
        while (!item.empty() && static_cast<unsigned char>(item.front()) <= ' ') item.remove_prefix(1);
        while (!item.empty() && static_cast<unsigned char>(item.back()) <= ' ') item.remove_suffix(1);
        // An empty item takes no ordinal: "A,,B" gives A the value 0 and B the value 1.
        if (!item.empty()) names.push_back(item);
        pos = comma + 1;
    }
    return names;
}

// Values are numbered from 0 in list order. The names stay views into identifiers, so that text
// must live as long as the record.
TTypeInfo MakeEnumTypeInfo(std::string_view name, std::string_view identifiers) {
    TTypeInfo t;
    t.Kind = tkEnumeration;
    t.Name = name;
    t.OrdType = otUByte;
    t.EnumNames = SplitEnumNames(identifiers);
    t.MinValue = 0;
    // The cast comes before the subtraction, so an empty list gives -1, a range holding no value,
    // instead of wrapping round.
    t.MaxValue = static_cast<int64_t>(t.EnumNames.size()) - 1;
    return t;
}

const TTypeInfo* ShortStringTypeInfo(int maxLength) {
    // One record per length; the names live as long as the records.
    static std::map<int, std::pair<std::string, std::unique_ptr<TTypeInfo>>> records;
    // A length seen for the first time gets an empty slot here; the null pointer marks it as still
    // to be filled.
    auto& slot = records[maxLength];
    if (!slot.second) {
        // The name goes into the map node first because Str takes a view of it. Nodes of a
        // std::map do not move when other lengths are added, so the text stays in place.
        slot.first = "String[" + std::to_string(maxLength) + "]";
        slot.second = std::make_unique<TTypeInfo>(Str(tkString, slot.first));
        slot.second->MaxLength = maxLength;
    }
    return slot.second.get();
}

// One record per name, compared by content. The key is a view, so the text behind name must last
// as long as the map, as a string literal does.
const TTypeInfo* MethodTypeInfo(std::string_view name) {
    static std::map<std::string_view, std::unique_ptr<TTypeInfo>> records;
    auto& slot = records[name];
    if (!slot) slot = std::make_unique<TTypeInfo>(Str(tkMethod, name));
    return slot.get();
}

// Each call makes a new record, owned by the caller. The element record must not be null and has
// to outlive the set's, which keeps a pointer to it.
std::unique_ptr<TTypeInfo> MakeSetTypeInfo(const TTypeInfo* element) {
    auto t = std::make_unique<TTypeInfo>();
    t->Kind = tkSet;
    t->CompType = element;
    t->OrdType = otULong;
    // The set's own name is not declared separately; name it after its elements.
    static std::vector<std::unique_ptr<std::string>> names;
    // Each string has its own allocation, so growth of the vector moves only the pointers and
    // earlier names stay valid.
    names.push_back(std::make_unique<std::string>("set of " + std::string(element->Name)));
    t->Name = *names.back();
    return t;
}

void RaiseOutOfRange(int64_t value, const TTypeInfo* type) {
    (void)value;
    // The message is given the bounds, not the rejected value: for TFontCharset, 0 and 255.
    throw EPropertyError(Format(SOutOfRange, {type->MinValue, type->MaxValue}));
}

void RaiseWrongClass(TObject* value, const TTypeInfo* type) {
    (void)type;
    (void)value;
    throw EInvalidCast(SInvalidCast);
}

void RaiseReadOnly(std::string_view name) {
    (void)name;
    throw EPropertyError(SReadOnlyProperty);
}

std::string Utf16ToUtf8(const std::u16string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        uint32_t c = s[i];
        // The length test comes before s[i + 1] is read. A high surrogate at the very end
        // therefore falls through to the lone-surrogate case.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            // Each half carries 10 bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600,
            // written below as F0 9F 98 80.
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD; // a lone surrogate
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Does not raise on a broken sequence: a byte that cannot start one, a bad continuation byte or a
// cut-off end puts U+FFFD in the result.
std::u16string Utf8ToUtf16(const std::string& s) {
    std::u16string out;
    size_t i = 0;
    while (i < s.size()) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        uint32_t c;
        size_t len;
        // The top bits of the first byte give the length: 110xxxxx shifts down to 6, 1110xxxx to
        // 14 and 11110xxx to 30. The masks keep the payload bits.
        if (b < 0x80) {
            c = b;
            len = 1;
        } else if ((b >> 5) == 6) {
            c = b & 0x1F;
            len = 2;
        } else if ((b >> 4) == 14) {
            c = b & 0x0F;
            len = 3;
        } else if ((b >> 3) == 30) {
            c = b & 0x07;
            len = 4;
        } else {
            // Reached by a stray continuation byte (80 to BF) and by F8 to FF.
            out += u'\uFFFD';
            ++i;
            continue;
        }
        // Keeps s[i + k] below within the string. One U+FFFD stands for all the bytes that remain.
        if (i + len > s.size()) {
            out += u'\uFFFD';
            break;
        }
        bool ok = true;
        for (size_t k = 1; k < len; ++k) {
            unsigned char cb = static_cast<unsigned char>(s[i + k]);
            if ((cb >> 6) != 2) ok = false;
            c = (c << 6) | (cb & 0x3F);
        }
        // After a bad sequence only the first byte is skipped, so the byte that broke it is read
        // again: E2 41 42 gives U+FFFD, "A", "B".
        i += ok ? len : 1;
        if (!ok) {
            out += u'\uFFFD';
        } else if (c >= 0x10000) {
            // The reverse of the pairing in Utf16ToUtf8: 0x1F600 leaves 0xF600, whose upper bits
            // 0x3D give D83D and lower bits 0x200 give DE00.
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

} // namespace detail

// ---------------------------------------------------------------------------------------------------

std::string GetEnumName(const TTypeInfo* info, int64_t value) {
    if (!info || info->Kind != tkEnumeration) return {};
    int64_t i = value - info->MinValue;
    // The sign is tested before the cast to size_t. A value without a name gives an empty text, as
    // does a record that is no enumeration.
    if (i < 0 || i >= static_cast<int64_t>(info->EnumNames.size())) return {};
    return std::string(info->EnumNames[static_cast<size_t>(i)]);
}

// Letter case is ignored. -1 means not found, which is unambiguous as long as the enumeration
// starts at 0, as those of MakeEnumTypeInfo do.
int64_t GetEnumValue(const TTypeInfo* info, std::string_view name) {
    if (!info || info->Kind != tkEnumeration) return -1;
    for (size_t i = 0; i < info->EnumNames.size(); ++i)
        if (SameText(info->EnumNames[i], name)) return info->MinValue + static_cast<int64_t>(i);
    return -1;
}

std::string SetToString(const TTypeInfo* setInfo, uint32_t bits, bool brackets) {
    std::string out;
    const TTypeInfo* element = setInfo ? setInfo->CompType : nullptr;
    if (element) {
        // The bit number is the element's own value, so bits 5 over A, B, C gives "[A,C]". The
        // bound of 32 keeps the shift within the mask.
        for (int64_t v = element->MinValue; v <= element->MaxValue && v < 32; ++v) {
            if (!(bits & (uint32_t(1) << v))) continue;
            if (!out.empty()) out += ',';
            out += GetEnumName(element, v);
        }
    }
    return brackets ? "[" + out + "]" : out;
}

// Empty and null variants both give an empty text. std::visit passes the stored type itself, so a
// bool shows as "True" and not as 1.
std::string TVariant::ToString() const {
    struct Visitor {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(TVarNull) const { return {}; }
        std::string operator()(bool b) const { return b ? "True" : "False"; }
        std::string operator()(int64_t i) const { return IntToStr(i); }
        std::string operator()(double d) const { return FloatToStr(d); }
        std::string operator()(const std::string& s) const { return s; }
    };
    return std::visit(Visitor{}, FValue);
}

Currency Currency::FromDouble(long double v) {
    Currency c;
    // Four decimals are kept, and halves round away from zero: 1.23456 becomes 12346. The scaled
    // value must fit in 64 bits.
    c.Scaled = static_cast<int64_t>(std::llround(v * 10000.0L));
    return c;
}

// ---------------------------------------------------------------------------------------------------

void TPropInfo::WrongFamily() const {
    throw EPropertyError(Format(SInvalidPropertyType, {FPropType->Name}));
}

// These have no return statement, so they depend on WrongFamily always throwing.
int64_t TPropInfo::GetOrd(TObject*) const { WrongFamily(); }
void TPropInfo::SetOrd(TObject*, int64_t) const { WrongFamily(); }
long double TPropInfo::GetFloat(TObject*) const { WrongFamily(); }
void TPropInfo::SetFloat(TObject*, long double) const { WrongFamily(); }
std::string TPropInfo::GetStr(TObject*) const { WrongFamily(); }
void TPropInfo::SetStr(TObject*, const std::string&) const { WrongFamily(); }
TMethod TPropInfo::GetMethod(TObject*) const { WrongFamily(); }
void TPropInfo::SetMethod(TObject*, const TMethod&) const { WrongFamily(); }
TVariant TPropInfo::GetVariant(TObject*) const { WrongFamily(); }
void TPropInfo::SetVariant(TObject*, const TVariant&) const { WrongFamily(); }

std::span<const TPropInfo* const> GetPropInfos(TClass cls) { return cls->PropInfos(); }

// Filtering keeps the order of the source list: by name when sorted, otherwise ancestors first.
// The pointers still belong to the classes.
std::vector<const TPropInfo*> GetPropList(TClass cls, TTypeKinds kinds, bool sorted) {
    auto all = sorted ? cls->SortedPropList() : cls->PropInfos();
    std::vector<const TPropInfo*> out;
    out.reserve(all.size());
    for (const TPropInfo* p : all)
        if (kinds.Contains(p->PropType()->Kind)) out.push_back(p);
    return out;
}

const TPropInfo* GetPropInfo(TClass cls, std::string_view name) { return cls->FindPropInfo(name); }

TObject* GetObjectProp(TObject* obj, const TPropInfo* p) {
    // Null can therefore mean an empty reference or a property that holds no object.
    if (p->PropType()->Kind != tkClass) return nullptr;
    return ObjectFromOrd(p->GetOrd(obj));
}

// The kind is not looked at here, unlike in GetObjectProp, so p must be a class property.
void SetObjectProp(TObject* obj, const TPropInfo* p, TObject* value) {
    p->SetOrd(obj, OrdFromObject(value));
}

std::string GetEnumProp(TObject* obj, const TPropInfo* p) { return GetEnumName(p->PropType(), p->GetOrd(obj)); }

void SetEnumProp(TObject* obj, const TPropInfo* p, std::string_view identifier) {
    int64_t v = GetEnumValue(p->PropType(), identifier);
    // Raised before anything is written. A property that is no enumeration ends here too, since
    // GetEnumValue gives -1 for it.
    if (v < 0) throw EPropertyError(SInvalidPropertyValue);
    p->SetOrd(obj, v);
}

// ---------------------------------------------------------------------------------------------------
// The named integer types of the identifier tables.

const TTypeInfo* TypeInfoOf(TColor*) {
    // The range needs the negative half because system colours have the top bit set: clBtnFace is
    // -2147483633.
    static const TTypeInfo info = Ordinal(tkInteger, "TColor", otSLong, TColorLow, TColorHigh);
    return &info;
}
const TTypeInfo* TypeInfoOf(TCursor*) {
    static const TTypeInfo info = Ordinal(tkInteger, "TCursor", otSWord, TCursorLow, TCursorHigh);
    return &info;
}
const TTypeInfo* TypeInfoOf(TFontCharset*) {
    static const TTypeInfo info = Ordinal(tkInteger, "TFontCharset", otUByte, TFontCharsetLow, TFontCharsetHigh);
    return &info;
}
const TTypeInfo* TypeInfoOf(TModalResult*) {
    // The range is not limited to the named results 0 to 10, so other numbers are within it too.
    static const TTypeInfo info = Ordinal(tkInteger, "TModalResult", otSLong, TModalResultLow, TModalResultHigh);
    return &info;
}

} // namespace tavrin
