// The object model: TObject, class references (TClass) and their metadata.
//
// Every class of the library declares itself with T_CLASS(Name, Parent) in its body. That gives it a
// metadata record (TClassInfo) reachable both statically (Name::StaticClass()) and from any instance
// (ClassType()), which carries the class name, the parent, a factory for class references used as
// factories, and the published-property table filled by the class's TPublish block (typinfo.h).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#pragma GCC visibility push(default)

class TObject;
class TClassInfo;
class TPropInfo;
struct TTypeInfo;

// A class reference: the metadata record of a class. Compared by identity.
using TClass = const TClassInfo*;

class TClassInfo {
public:
    using TFactory = TObject* (*)();

    TClassInfo(std::string_view name, TClass parent, TFactory factory);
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
    // A descendant that publishes a name again replaces the ancestor's entry in its place.
    std::span<const TPropInfo* const> PropInfos() const;
    // The same properties sorted by name without regard to letter case. Built once per class.
    std::span<const TPropInfo* const> SortedPropList() const;
    const TPropInfo* FindPropInfo(std::string_view name) const;

    // Called by TPublish when a class registers a published property; ownership passes to the class.
    void AddPublished(std::unique_ptr<TPropInfo> prop);

private:
    void BuildPropInfos() const;

    std::string_view FName;
    TClass FParent;
    TFactory FFactory;
    std::unique_ptr<TTypeInfo> FTypeInfo;
    std::vector<std::unique_ptr<TPropInfo>> FOwnProps;
    mutable std::vector<const TPropInfo*> FPropInfos;
    mutable std::vector<const TPropInfo*> FSorted;
    mutable bool FPropInfosBuilt = false;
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
} // namespace detail

// Declares the class's metadata. Put it first in the class body; it leaves the access at private.
// `inherited` names the parent, as the class library's code is used to.
#define T_CLASS(Name, Parent)                                                                              \
public:                                                                                                    \
    using inherited = Parent;                                                                              \
    static TClass StaticClass() {                                                                          \
        static const TClassInfo info(#Name, Parent::StaticClass(), ::detail::FactoryOf<Name>());           \
        return &info;                                                                                      \
    }                                                                                                      \
    TClass ClassType() const override { return StaticClass(); }                                            \
                                                                                                           \
private:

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

#pragma GCC visibility pop
