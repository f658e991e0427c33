// Run-time type information of published properties.
//
// Every type a published property may have carries a TTypeInfo record: its kind, its name and the data
// of its kind (ordinal range, enumeration identifiers, set element type, float type, maximum length,
// declared class). Named types (TColor, TCaption, TDate, ...) have records of their own, so editors can
// be registered for them apart from a plain Integer, String or Double.
//
// A class publishes its properties in a static member function of its own, one line per property:
//
//   class TControl : public TComponent {
//       T_CLASS(TControl, TComponent)
//       static void DeclareProperties(TPublish<TControl>& p);   // public or not
//       ...
//   };
//   void TControl::DeclareProperties(TPublish<TControl>& p) {
//       p.Property("Left", &TControl::Left, &TControl::SetLeft)
//           .Property("OnClick", &TControl::OnClick, &TControl::SetOnClick);
//   }
//
// It runs when the class's properties are first looked up. The value type comes from the getter; a
// setter of another type is a compile error.
#pragma once

#include "platform/classes/object.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/sysutils.h"

#include <array>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#pragma GCC visibility push(default)

namespace tavrin {

// ---------------------------------------------------------------------------------------------------
// Kinds

enum TTypeKind : uint8_t {
    tkUnknown,
    tkInteger,
    tkChar,
    tkEnumeration,
    tkFloat,
    tkString, // short string with a maximum length
    tkSet,
    tkClass,
    tkMethod,
    tkWChar,
    tkLString,
    tkWString,
    tkVariant,
    tkArray,
    tkRecord,
    tkInterface,
    tkInt64,
    tkDynArray
};
enum TOrdType : uint8_t { otSByte, otUByte, otSWord, otUWord, otSLong, otULong };
enum TFloatType : uint8_t { ftSingle, ftDouble, ftExtended, ftComp, ftCurr };

// A class-typed property's ordinal value is the address of its object (0: none); these two convert.
inline TObject* ObjectFromOrd(int64_t ord) {
    return reinterpret_cast<TObject*>(static_cast<intptr_t>(ord));
}
inline int64_t OrdFromObject(const TObject* obj) {
    return static_cast<int64_t>(reinterpret_cast<intptr_t>(obj));
}

// ---------------------------------------------------------------------------------------------------
// Sets of enumerations, stored as a bit mask (bit i for the element of ordinal i).

template <class E>
class TSet {
    static_assert(std::is_enum_v<E>, "TSet holds the elements of an enumeration");

public:
    using Element = E;
    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<E> elements) {
        for (E e : elements) FBits |= Bit(e);
    }
    static constexpr TSet FromBits(uint32_t bits) {
        TSet s;
        s.FBits = bits;
        return s;
    }
    constexpr uint32_t Bits() const { return FBits; }

    constexpr bool Contains(E e) const { return (FBits & Bit(e)) != 0; }
    constexpr bool Empty() const { return FBits == 0; }
    constexpr TSet& Include(E e) {
        FBits |= Bit(e);
        return *this;
    }
    constexpr TSet& Exclude(E e) {
        FBits &= ~Bit(e);
        return *this;
    }
    constexpr TSet operator+(TSet o) const { return FromBits(FBits | o.FBits); }
    constexpr TSet operator-(TSet o) const { return FromBits(FBits & ~o.FBits); }
    constexpr TSet operator*(TSet o) const { return FromBits(FBits & o.FBits); }
    constexpr bool operator==(const TSet&) const = default;
    // Subset test, as `<=` of the class library's sets.
    constexpr bool operator<=(TSet o) const { return (FBits & ~o.FBits) == 0; }

private:
    static constexpr uint32_t Bit(E e) { return uint32_t(1) << static_cast<unsigned>(e); }
    uint32_t FBits = 0;
};

// ---------------------------------------------------------------------------------------------------
// The type information record.

struct TTypeInfo {
    TTypeKind Kind = tkUnknown;
    std::string_view Name;
    // Ordinal kinds (integer, char, enumeration, wide char, int64): storage and range.
    TOrdType OrdType = otSLong;
    int64_t MinValue = 0;
    int64_t MaxValue = 0;
    // Enumerations: the identifiers, in ordinal order from MinValue.
    std::vector<std::string_view> EnumNames;
    // Sets: the element type (an enumeration).
    const TTypeInfo* CompType = nullptr;
    // Floats.
    TFloatType FloatType = ftDouble;
    // Short strings: the declared maximum length.
    int MaxLength = 0;
    // Classes: the declared class.
    TClass ClassType = nullptr;

    bool IsOrdinal() const;
};

// Identifier of an enumeration value; a value outside the type's range gives the empty text.
std::string GetEnumName(const TTypeInfo* info, int64_t value);
// Ordinal of an identifier compared without regard to letter case, or -1 when none matches.
int64_t GetEnumValue(const TTypeInfo* info, std::string_view name);
// "[a,b]" for the members of a set, in ascending order.
std::string SetToString(const TTypeInfo* setInfo, uint32_t bits, bool brackets = true);

namespace detail {
// Splits "a, b, c" (the stringised identifier list of T_ENUM) into identifiers.
std::vector<std::string_view> SplitEnumNames(std::string_view list);
TTypeInfo MakeEnumTypeInfo(std::string_view name, std::string_view identifiers);
} // namespace detail

// Declares an enumeration whose identifiers are written once and reused by its type information.
// Values run from 0 in the order given (explicit values are not allowed).
#define T_ENUM(Name, ...)                                                                                    \
    enum Name : uint8_t { __VA_ARGS__ };                                                                     \
    inline const ::tavrin::TTypeInfo* TypeInfoOf(Name*) {                                                    \
        static const ::tavrin::TTypeInfo info = ::tavrin::detail::MakeEnumTypeInfo(#Name, #__VA_ARGS__);     \
        return &info;                                                                                        \
    }

// ---------------------------------------------------------------------------------------------------
// Method references (events).

// The code of a method reference: the address of a trampoline unique to one method of one class.
using TCodePointer = void (*)();

// A pair of code and object. Empty when it has neither. Two references to the same method of the same
// object are equal.
struct TMethod {
    TCodePointer Code = nullptr;
    void* Data = nullptr;

    bool Assigned() const { return Code != nullptr; }
    bool operator==(const TMethod&) const = default;
};

// A typed event: a method reference callable with the event's own signature. Tag names the event type
// (its type information and name); distinct tags make distinct event types even with equal signatures.
template <class Tag, class... Args>
class TEvent : public TMethod {
public:
    using Thunk = void (*)(void*, Args...);

    TEvent() = default;
    // Unchecked, as a generic write of an event property is: the code must have this signature.
    explicit TEvent(const TMethod& m) : TMethod(m) {}

    // Binds obj's Method. `Method` must be callable on C with Args.
    template <auto Method, class C>
    static TEvent Of(C* obj) {
        static_assert(std::is_invocable_v<decltype(Method), C*, Args...>,
                      "the method does not have the event's signature");
        TEvent e;
        e.Code = reinterpret_cast<TCodePointer>(&Invoke<Method, C>);
        e.Data = static_cast<void*>(obj);
        return e;
    }

    // Calls the method when assigned; an empty event does nothing.
    void operator()(Args... args) const {
        if (Code) reinterpret_cast<Thunk>(Code)(Data, std::forward<Args>(args)...);
    }

private:
    template <auto Method, class C>
    static void Invoke(void* data, Args... args) {
        (static_cast<C*>(data)->*Method)(std::forward<Args>(args)...);
    }
};

// A method bound to an object, convertible to any event type whose signature it fits:
//   Button1->SetOnClick(MethodOf<&TForm1::Button1Click>(this));
template <auto Method, class C>
struct TBoundMethod {
    C* Object;
    template <class Tag, class... Args>
    operator TEvent<Tag, Args...>() const {
        return TEvent<Tag, Args...>::template Of<Method>(Object);
    }
};
template <auto Method, class C>
TBoundMethod<Method, C> MethodOf(C* obj) {
    return {obj};
}

// Declares a named event type. Example: T_EVENT(TNotifyEvent, TObject* /*Sender*/);
#define T_EVENT(Name, ...)                                                                                   \
    struct Name##_Tag {                                                                                      \
        static constexpr std::string_view TypeName = #Name;                                                  \
    };                                                                                                       \
    using Name = ::tavrin::TEvent<Name##_Tag, __VA_ARGS__>

T_EVENT(TNotifyEvent, TObject*);

// ---------------------------------------------------------------------------------------------------
// Variants: the values a variant property may hold.

struct TVarNull {
    bool operator==(const TVarNull&) const = default;
};
class TVariant {
public:
    using Value = std::variant<std::monostate, TVarNull, bool, int64_t, double, std::string>;

    TVariant() = default;
    TVariant(bool v) : FValue(v) {}
    TVariant(int v) : FValue(int64_t(v)) {}
    TVariant(int64_t v) : FValue(v) {}
    TVariant(double v) : FValue(v) {}
    TVariant(std::string v) : FValue(std::move(v)) {}
    TVariant(const char* v) : FValue(std::string(v)) {}
    static TVariant Null() {
        TVariant v;
        v.FValue = TVarNull{};
        return v;
    }

    bool IsEmpty() const { return FValue.index() == 0; }
    bool IsNull() const { return FValue.index() == 1; }
    const Value& Get() const { return FValue; }
    // The value as text ("" for unassigned and null), as VarToStr does.
    std::string ToString() const;
    bool operator==(const TVariant&) const = default;

private:
    Value FValue;
};

// ---------------------------------------------------------------------------------------------------
// Types with type information of their own.

// A string with a declared maximum length (String[N]); longer texts are cut when assigned.
template <int N>
class TShortString : public std::string {
    static_assert(N > 0 && N <= 255, "a short string holds 1 to 255 characters");

public:
    TShortString() = default;
    TShortString(std::string_view s) : std::string(s.substr(0, N)) {}
    TShortString(const char* s) : TShortString(std::string_view(s)) {}
    static constexpr int MaxLength = N;
};

// Distinct string types: editors are registered for them apart from String.
#define T_NAMED_STRING(Name)                                                                               \
    class Name : public std::string {                                                                      \
    public:                                                                                                \
        Name() = default;                                                                                  \
        Name(std::string s) : std::string(std::move(s)) {}                                                 \
        Name(const char* s) : std::string(s) {}                                                            \
        Name(std::string_view s) : std::string(s) {}                                                       \
    }
T_NAMED_STRING(TCaption);
T_NAMED_STRING(TFontName);
T_NAMED_STRING(TImeName);

// Tab order: -1 .. 32767.
enum TTabOrder : int16_t {};

// Floats stored as scaled or whole 64-bit integers.
struct Currency {
    int64_t Scaled = 0; // value × 10000
    static Currency FromDouble(long double v);
    long double ToDouble() const { return static_cast<long double>(Scaled) / 10000.0L; }
    bool operator==(const Currency&) const = default;
};
struct Comp {
    int64_t Value = 0;
    bool operator==(const Comp&) const = default;
};

// ---------------------------------------------------------------------------------------------------
// TypeInfo<T>(): the record of a property value type. Found through TypeInfoOf(T*) overloads: the
// built-in ones below, T_ENUM's, a class's, and named types declared elsewhere (found by ADL).

const TTypeInfo* TypeInfoOf(int8_t*);
const TTypeInfo* TypeInfoOf(uint8_t*);
const TTypeInfo* TypeInfoOf(int16_t*);
const TTypeInfo* TypeInfoOf(uint16_t*);
const TTypeInfo* TypeInfoOf(int32_t*);
const TTypeInfo* TypeInfoOf(uint32_t*);
const TTypeInfo* TypeInfoOf(int64_t*);
const TTypeInfo* TypeInfoOf(char*);
const TTypeInfo* TypeInfoOf(char16_t*);
const TTypeInfo* TypeInfoOf(bool*);
const TTypeInfo* TypeInfoOf(float*);
const TTypeInfo* TypeInfoOf(double*);
const TTypeInfo* TypeInfoOf(long double*);
const TTypeInfo* TypeInfoOf(Currency*);
const TTypeInfo* TypeInfoOf(Comp*);
const TTypeInfo* TypeInfoOf(std::string*);
const TTypeInfo* TypeInfoOf(std::u16string*);
const TTypeInfo* TypeInfoOf(TCaption*);
const TTypeInfo* TypeInfoOf(TFontName*);
const TTypeInfo* TypeInfoOf(TImeName*);
const TTypeInfo* TypeInfoOf(TTabOrder*);
const TTypeInfo* TypeInfoOf(TDateTime*);
const TTypeInfo* TypeInfoOf(TDate*);
const TTypeInfo* TypeInfoOf(TTime*);
const TTypeInfo* TypeInfoOf(TVariant*);

namespace detail {
const TTypeInfo* ShortStringTypeInfo(int maxLength);
const TTypeInfo* MethodTypeInfo(std::string_view name);
std::unique_ptr<TTypeInfo> MakeSetTypeInfo(const TTypeInfo* element);
} // namespace detail

template <int N>
const TTypeInfo* TypeInfoOf(TShortString<N>*) {
    return detail::ShortStringTypeInfo(N);
}
template <class C>
    requires std::derived_from<C, TObject>
const TTypeInfo* TypeInfoOf(C**) {
    return C::StaticClass()->ClassTypeInfo();
}
template <class Tag, class... Args>
const TTypeInfo* TypeInfoOf(TEvent<Tag, Args...>*) {
    return detail::MethodTypeInfo(Tag::TypeName);
}

template <class T>
concept HasTypeInfo = requires { { TypeInfoOf(static_cast<T*>(nullptr)) } -> std::same_as<const TTypeInfo*>; };

template <class T>
const TTypeInfo* TypeInfo();

template <class E>
const TTypeInfo* TypeInfoOf(TSet<E>*) {
    static const std::unique_ptr<TTypeInfo> info = detail::MakeSetTypeInfo(TypeInfo<E>());
    return info.get();
}

template <class T>
const TTypeInfo* TypeInfo() {
    static_assert(HasTypeInfo<T>, "this type has no type information: it cannot be published");
    return TypeInfoOf(static_cast<T*>(nullptr));
}

// ---------------------------------------------------------------------------------------------------
// Property information and generic access.

class TPropInfo {
public:
    TPropInfo(std::string_view name, const TTypeInfo* type) : FName(name), FPropType(type) {}
    virtual ~TPropInfo() = default;

    std::string_view Name() const { return FName; }
    const TTypeInfo* PropType() const { return FPropType; }
    // Position in the class's property list: the ancestors' properties come first.
    int NameIndex() const { return FNameIndex; }
    virtual bool CanRead() const = 0;
    virtual bool CanWrite() const = 0;

    // Generic access by the kind's value family. Integers, chars, enumerations and sets go through
    // the ordinal family (sets as their bit mask, classes as the object's address).
    virtual int64_t GetOrd(TObject* obj) const;
    virtual void SetOrd(TObject* obj, int64_t value) const;
    virtual long double GetFloat(TObject* obj) const;
    virtual void SetFloat(TObject* obj, long double value) const;
    virtual std::string GetStr(TObject* obj) const;
    virtual void SetStr(TObject* obj, const std::string& value) const;
    virtual TMethod GetMethod(TObject* obj) const;
    virtual void SetMethod(TObject* obj, const TMethod& value) const;
    virtual TVariant GetVariant(TObject* obj) const;
    virtual void SetVariant(TObject* obj, const TVariant& value) const;

private:
    friend class TClassInfo;
    [[noreturn]] void WrongFamily() const;

    std::string_view FName;
    const TTypeInfo* FPropType;
    mutable int FNameIndex = -1;
};

using TTypeKinds = TSet<TTypeKind>;
inline constexpr TTypeKinds tkProperties{tkInteger, tkChar,  tkEnumeration, tkFloat, tkString, tkSet,
                                         tkClass,   tkWChar, tkLString,     tkWString, tkVariant, tkInt64};
inline constexpr TTypeKinds tkMethods{tkMethod};
inline constexpr TTypeKinds tkAny = TTypeKinds::FromBits((1u << (tkDynArray + 1)) - 1);

// Published properties of a class, ancestors first, in declaration order.
std::span<const TPropInfo* const> GetPropInfos(TClass cls);
// Published properties whose kind is in `kinds`, sorted by name without regard to letter case when
// `sorted` (the sorted list is built once per class).
std::vector<const TPropInfo*> GetPropList(TClass cls, TTypeKinds kinds = tkAny, bool sorted = true);
const TPropInfo* GetPropInfo(TClass cls, std::string_view name);
inline const TPropInfo* GetPropInfo(const TObject* obj, std::string_view name) {
    return GetPropInfo(obj->ClassType(), name);
}

inline int64_t GetOrdProp(TObject* obj, const TPropInfo* p) { return p->GetOrd(obj); }
inline void SetOrdProp(TObject* obj, const TPropInfo* p, int64_t v) { p->SetOrd(obj, v); }
inline long double GetFloatProp(TObject* obj, const TPropInfo* p) { return p->GetFloat(obj); }
inline void SetFloatProp(TObject* obj, const TPropInfo* p, long double v) { p->SetFloat(obj, v); }
inline std::string GetStrProp(TObject* obj, const TPropInfo* p) { return p->GetStr(obj); }
inline void SetStrProp(TObject* obj, const TPropInfo* p, const std::string& v) { p->SetStr(obj, v); }
inline TMethod GetMethodProp(TObject* obj, const TPropInfo* p) { return p->GetMethod(obj); }
inline void SetMethodProp(TObject* obj, const TPropInfo* p, const TMethod& v) { p->SetMethod(obj, v); }
inline TVariant GetVariantProp(TObject* obj, const TPropInfo* p) { return p->GetVariant(obj); }
inline void SetVariantProp(TObject* obj, const TPropInfo* p, const TVariant& v) { p->SetVariant(obj, v); }
inline int64_t GetInt64Prop(TObject* obj, const TPropInfo* p) { return p->GetOrd(obj); }
inline void SetInt64Prop(TObject* obj, const TPropInfo* p, int64_t v) { p->SetOrd(obj, v); }
TObject* GetObjectProp(TObject* obj, const TPropInfo* p);
void SetObjectProp(TObject* obj, const TPropInfo* p, TObject* value);
// The identifier of an enumeration property's value.
std::string GetEnumProp(TObject* obj, const TPropInfo* p);
void SetEnumProp(TObject* obj, const TPropInfo* p, std::string_view identifier);

// ---------------------------------------------------------------------------------------------------
// The accessor behind one published property: getter and setter are member functions or fields.

namespace detail {

template <class M>
struct MemberTraits;
template <class C, class R>
struct MemberTraits<R (C::*)() const> {
    using Class = C;
    using Value = std::remove_cvref_t<R>;
};
template <class C, class R>
struct MemberTraits<R (C::*)()> {
    using Class = C;
    using Value = std::remove_cvref_t<R>;
};
template <class C, class V>
struct MemberTraits<V C::*> {
    using Class = C;
    using Value = V;
};
template <class S>
struct SetterTraitsOf {
    using Value = void;
};
template <class C, class A>
struct SetterTraitsOf<void (C::*)(A)> {
    using Value = std::remove_cvref_t<A>;
};
template <class C, class V>
struct SetterTraitsOf<V C::*> {
    using Value = V;
};

template <class V>
constexpr bool IsOrdinalValue = std::is_integral_v<V> || std::is_enum_v<V>;
template <class V>
struct IsSet : std::false_type {};
template <class E>
struct IsSet<TSet<E>> : std::true_type {};
template <class V>
constexpr bool IsFloatValue =
    std::is_floating_point_v<V> || std::is_base_of_v<TDateTime, V> || std::is_same_v<V, Currency> ||
    std::is_same_v<V, Comp>;
template <class V>
struct IsEvent : std::false_type {};
template <class Tag, class... A>
struct IsEvent<TEvent<Tag, A...>> : std::true_type {};
template <class V>
constexpr bool IsObjectPointer =
    std::is_pointer_v<V> && std::is_base_of_v<TObject, std::remove_cv_t<std::remove_pointer_t<V>>>;

[[noreturn]] void RaiseOutOfRange(int64_t value, const TTypeInfo* type);
[[noreturn]] void RaiseWrongClass(TObject* value, const TTypeInfo* type);
[[noreturn]] void RaiseReadOnly(std::string_view name);
std::string Utf16ToUtf8(const std::u16string& s);
std::u16string Utf8ToUtf16(const std::string& s);

template <class C, class V, class Getter, class Setter>
class TPropAccessor final : public TPropInfo {
public:
    TPropAccessor(std::string_view name, Getter get, Setter set)
        : TPropInfo(name, TypeInfo<V>()), FGet(get), FSet(set) {}

    bool CanRead() const override { return FGet != nullptr; }
    bool CanWrite() const override {
        if constexpr (std::is_same_v<Setter, std::nullptr_t>)
            return false;
        else
            return FSet != nullptr;
    }

    int64_t GetOrd(TObject* obj) const override {
        if constexpr (std::is_same_v<V, char>)
            return static_cast<unsigned char>(Read(obj)); // Char is 0..255, whatever char's sign
        else if constexpr (IsOrdinalValue<V>)
            return static_cast<int64_t>(Read(obj));
        else if constexpr (IsSet<V>::value)
            return Read(obj).Bits();
        else if constexpr (IsObjectPointer<V>)
            return OrdFromObject(Read(obj));
        else
            return TPropInfo::GetOrd(obj);
    }
    void SetOrd(TObject* obj, int64_t value) const override {
        if constexpr (IsOrdinalValue<V>) {
            // Stored values outside the type's range would wrap silently; refuse them instead.
            if (value < PropType()->MinValue || value > PropType()->MaxValue) RaiseOutOfRange(value, PropType());
            Write(obj, static_cast<V>(value));
        } else if constexpr (IsSet<V>::value) {
            Write(obj, V::FromBits(static_cast<uint32_t>(value)));
        } else if constexpr (IsObjectPointer<V>) {
            SetObject(obj, ObjectFromOrd(value));
        } else {
            TPropInfo::SetOrd(obj, value);
        }
    }
    long double GetFloat(TObject* obj) const override {
        if constexpr (std::is_same_v<V, Currency>)
            return Read(obj).ToDouble();
        else if constexpr (std::is_same_v<V, Comp>)
            return static_cast<long double>(Read(obj).Value);
        else if constexpr (std::is_base_of_v<TDateTime, V>)
            return Read(obj).Value;
        else if constexpr (std::is_floating_point_v<V>)
            return Read(obj);
        else
            return TPropInfo::GetFloat(obj);
    }
    void SetFloat(TObject* obj, long double value) const override {
        if constexpr (std::is_same_v<V, Currency>)
            Write(obj, Currency::FromDouble(value));
        else if constexpr (std::is_same_v<V, Comp>)
            Write(obj, Comp{static_cast<int64_t>(value)});
        else if constexpr (std::is_base_of_v<TDateTime, V>)
            Write(obj, V(static_cast<double>(value)));
        else if constexpr (std::is_floating_point_v<V>)
            Write(obj, static_cast<V>(value));
        else
            TPropInfo::SetFloat(obj, value);
    }
    std::string GetStr(TObject* obj) const override {
        if constexpr (std::is_base_of_v<std::string, V>)
            return Read(obj);
        else if constexpr (std::is_same_v<V, std::u16string>)
            return Utf16ToUtf8(Read(obj));
        else
            return TPropInfo::GetStr(obj);
    }
    void SetStr(TObject* obj, const std::string& value) const override {
        if constexpr (std::is_base_of_v<std::string, V>)
            Write(obj, V(value));
        else if constexpr (std::is_same_v<V, std::u16string>)
            Write(obj, Utf8ToUtf16(value));
        else
            TPropInfo::SetStr(obj, value);
    }
    TMethod GetMethod(TObject* obj) const override {
        if constexpr (IsEvent<V>::value)
            return Read(obj);
        else
            return TPropInfo::GetMethod(obj);
    }
    void SetMethod(TObject* obj, const TMethod& value) const override {
        if constexpr (IsEvent<V>::value)
            Write(obj, V(value));
        else
            TPropInfo::SetMethod(obj, value);
    }
    TVariant GetVariant(TObject* obj) const override {
        if constexpr (std::is_same_v<V, TVariant>)
            return Read(obj);
        else
            return TPropInfo::GetVariant(obj);
    }
    void SetVariant(TObject* obj, const TVariant& value) const override {
        if constexpr (std::is_same_v<V, TVariant>)
            Write(obj, value);
        else
            TPropInfo::SetVariant(obj, value);
    }

private:
    V Read(TObject* obj) const {
        C* self = static_cast<C*>(obj);
        if constexpr (std::is_member_function_pointer_v<Getter>)
            return (self->*FGet)();
        else
            return self->*FGet;
    }
    void Write(TObject* obj, const V& value) const {
        if constexpr (std::is_same_v<Setter, std::nullptr_t>) {
            (void)obj;
            (void)value;
            RaiseReadOnly(Name());
        } else {
            C* self = static_cast<C*>(obj);
            if constexpr (std::is_member_function_pointer_v<Setter>)
                (self->*FSet)(value);
            else
                self->*FSet = value;
        }
    }
    void SetObject(TObject* obj, TObject* value) const {
        if constexpr (IsObjectPointer<V>) {
            using Target = std::remove_cv_t<std::remove_pointer_t<V>>;
            if (value && !value->InheritsFrom(Target::StaticClass())) RaiseWrongClass(value, PropType());
            Write(obj, static_cast<V>(value));
        }
    }

    Getter FGet;
    Setter FSet;
};

} // namespace detail

// The members of TPublish (object.h). Each Property call adds one published property to C's own list.
template <class C>
template <class Getter, class Setter>
const TPublish<C>& TPublish<C>::Property(std::string_view name, Getter get, Setter set) const {
    using GT = detail::MemberTraits<Getter>;
    using V = typename GT::Value;
    static_assert(std::is_base_of_v<typename GT::Class, C>, "the getter is not a member of this class");
    if constexpr (!std::is_same_v<Setter, std::nullptr_t>) {
        using SV = typename detail::SetterTraitsOf<Setter>::Value;
        static_assert(!std::is_void_v<SV>,
                      "the setter must be a member function taking one value, or a field");
        static_assert(std::is_same_v<SV, V>, "getter and setter of a property must have the same type");
    }
    static_assert(HasTypeInfo<V>, "the property's type has no type information");
    FOwn->push_back(std::make_unique<detail::TPropAccessor<C, V, Getter, Setter>>(name, get, set));
    return *this;
}

template <class C>
template <class Getter>
const TPublish<C>& TPublish<C>::Property(std::string_view name, Getter get) const {
    return Property(name, get, nullptr);
}

template <class C> template <class V, class Base>
requires(!std::is_member_function_pointer_v<V Base::*>) const TPublish<C>& TPublish<C>::Property(
    std::string_view name, V Base::*field) const {
    return Property(name, field, field);
}

} // namespace tavrin

#pragma GCC visibility pop
