// The object model: TObject, class references (TClass) and their metadata.
//
// Every class of the library declares itself with T_CLASS(Name, Parent) in its body. That gives it a
// metadata record (TClassInfo) reachable both statically (Name::StaticClass()) and from any instance
// (ClassType()), which carries the class name, the parent, a factory for class references used as
// factories, the published-property table and the message table. A class fills both tables in static
// member functions of its own, DeclareProperties(TPublish<C>&) (typinfo.h) and DeclareMessages(
// TMessageTable<C>&) (platform/forms/dispatch.h), which T_CLASS finds; each table is built when it is
// first needed, never by a static initialiser.
#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#pragma GCC visibility push(default)

namespace tavrin {

class TObject;
class TClassInfo;
class TPropInfo;
struct TTypeInfo;

// A class reference: the metadata record of a class. Compared by identity.
using TClass = const TClassInfo*;

// The properties a class publishes itself, in the order it declares them.
using TOwnProperties = std::vector<std::unique_ptr<TPropInfo>>;

namespace detail {
// The dispatching layer's table of one class's handlers (platform/forms/dispatch.cpp).
struct TMessageSink;
} // namespace detail

// The block a class publishes its properties in: DeclareProperties(TPublish<C>&) gets one. Each
// Property call adds one property; the members are defined in typinfo.h.
template <class C> class TPublish {
public:
    explicit TPublish(TOwnProperties& own) : FOwn(&own) {}

    template <class Getter, class Setter>
    const TPublish& Property(std::string_view name, Getter get, Setter set) const;
    // A read-only property.
    template <class Getter> const TPublish& Property(std::string_view name, Getter get) const;
    // A property read and written through one field.
    template <class V, class Base>
    requires(!std::is_member_function_pointer_v<V Base::*>) const TPublish& Property(std::string_view name,
                                                                                     V Base::*field) const;

private:
    TOwnProperties* FOwn;
};

// The block a class declares its message handlers in: DeclareMessages(TMessageTable<C>&) gets one. Each
// On adds one handler; On is defined in platform/forms/dispatch.h, where messages are.
template <class C> class TMessageTable {
public:
    explicit TMessageTable(detail::TMessageSink& sink) : FSink(&sink) {}

    template <auto Handler> TMessageTable& On(uint32_t msg);

private:
    detail::TMessageSink* FSink;
};

// A class's own declarations of its tables, null where it declares none (T_CLASS finds them).
struct TClassDeclarations {
    void (*Properties)(TOwnProperties& own) = nullptr;
    void (*Messages)(detail::TMessageSink& sink) = nullptr;
};

class TClassInfo {
public:
    using TFactory = TObject* (*)();
    using TDeclarations = TClassDeclarations;

    TClassInfo(std::string_view name, TClass parent, TFactory factory, TDeclarations declarations = {});
    TClassInfo(const TClassInfo&) = delete;
    TClassInfo& operator=(const TClassInfo&) = delete;
    ~TClassInfo();

    std::string_view ClassName() const { return FName; }
    TClass ClassParent() const { return FParent; }
    bool InheritsFrom(TClass ancestor) const;

    // A new instance made by the class's default constructor; ownership passes to the caller.
    // Raises EInvalidOperation for a class that cannot be made without arguments.
    TObject* NewInstance() const;
    bool CanCreate() const { return FFactory != nullptr; }

    // The type information of properties declared with this class (kind tkClass).
    const TTypeInfo* ClassTypeInfo() const { return FTypeInfo.get(); }

    // Published properties: ancestors' first, each class's in declaration order (index = NameIndex).
    // A descendant that publishes a name again replaces the ancestor's entry in its place. Built at the
    // first look-up, the parent's list first.
    std::span<const TPropInfo* const> PropInfos() const;
    // The same properties sorted by name without regard to letter case. Built once per class.
    std::span<const TPropInfo* const> SortedPropList() const;
    const TPropInfo* FindPropInfo(std::string_view name) const;

    // Adds the handlers the class declares itself (not its ancestors') to sink; the dispatching layer
    // calls it when it builds the class's table at the first dispatch.
    void DeclareOwnMessages(detail::TMessageSink& sink) const;

private:
    void BuildPropInfos() const;

    std::string_view FName;
    TClass FParent;
    TFactory FFactory;
    TDeclarations FDeclarations;
    std::unique_ptr<TTypeInfo> FTypeInfo;
    mutable TOwnProperties FOwnProps;
    mutable std::vector<const TPropInfo*> FPropInfos;
    mutable std::vector<const TPropInfo*> FSorted;
    enum class TBuild : uint8_t { None, Building, Built };
    mutable TBuild FPropInfosBuilt = TBuild::None;
    mutable bool FSortedBuilt = false;
};

namespace detail {
template <class T>
TObject* NewObject() {
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        return new T();
    else
        return nullptr;
}
template <class T>
constexpr TClassInfo::TFactory FactoryOf() {
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        return &NewObject<T>;
    else
        return nullptr;
}

// C's own declarations. A friend of C (T_CLASS), so private ones are found. A class that declares none
// inherits its parent's static member, whose type names the parent's table: only a function taking C's
// own table counts.
template <class C> struct TDeclared {
    static constexpr TClassInfo::TDeclarations Get() {
        TClassInfo::TDeclarations d;
        if constexpr (requires {
                          { &C::DeclareProperties } -> std::same_as<void (*)(TPublish<C>&)>;
                      })
            d.Properties = [](TOwnProperties& own) {
                TPublish<C> publish(own);
                C::DeclareProperties(publish);
            };
        if constexpr (requires {
                          { &C::DeclareMessages } -> std::same_as<void (*)(TMessageTable<C>&)>;
                      })
            d.Messages = [](TMessageSink& sink) {
                TMessageTable<C> table(sink);
                C::DeclareMessages(table);
            };
        return d;
    }
};
} // namespace detail

// Declares the class's metadata. Put it first in the class body; it leaves the access at private.
// `inherited` names the parent, as the class library's code is used to. The class's tables come from its
// own static DeclareProperties(TPublish<Name>&) and DeclareMessages(TMessageTable<Name>&), public or not.
#define T_CLASS(Name, Parent)                                                                                \
public:                                                                                                      \
    using inherited = Parent;                                                                                \
    static ::tavrin::TClass StaticClass() {                                                                  \
        static const ::tavrin::TClassInfo info(#Name, Parent::StaticClass(),                                 \
                                               ::tavrin::detail::FactoryOf<Name>(),                          \
                                               ::tavrin::detail::TDeclared<Name>::Get());                    \
        return &info;                                                                                        \
    }                                                                                                        \
    ::tavrin::TClass ClassType() const override {                                                            \
        return StaticClass();                                                                                \
    }                                                                                                        \
                                                                                                             \
private:                                                                                                     \
    friend struct ::tavrin::detail::TDeclared<Name>;

// The root of the class hierarchy. Objects are not copyable: they have identity.
class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;

    static TClass StaticClass();
    virtual TClass ClassType() const { return StaticClass(); }

    std::string_view ClassName() const { return ClassType()->ClassName(); }
    TClass ClassParent() const { return ClassType()->ClassParent(); }
    bool InheritsFrom(TClass ancestor) const { return ClassType()->InheritsFrom(ancestor); }
};

// `is` of the class library: true when obj is not null and its class is T or descends from it.
template <class T>
bool Is(const TObject* obj) {
    return obj && obj->InheritsFrom(T::StaticClass());
}

// `as` of the class library: null stays null; an object of another class raises EInvalidCast.
template <class T>
T* As(TObject* obj);
template <class T>
const T* As(const TObject* obj);

[[noreturn]] void RaiseInvalidCast();

template <class T>
T* As(TObject* obj) {
    if (!obj) return nullptr;
    if (!Is<T>(obj)) RaiseInvalidCast();
    return static_cast<T*>(obj);
}
template <class T>
const T* As(const TObject* obj) {
    return As<T>(const_cast<TObject*>(obj));
}

} // namespace tavrin

#pragma GCC visibility pop
