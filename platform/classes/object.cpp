/*
 * Holds the run-time record of a class: its name, parent, factory and published properties.
 * AddPublished collects a class's own properties; PropInfos merges them with the parent's on first
 * use and caches the result, which SortedPropList and FindPropInfo then read. Register properties
 * before a descendant's list is first asked for, because AddPublished resets only its own class's
 * caches.
 */
#include "platform/classes/object.h"

#include "platform/classes/typinfo.h"

#include <algorithm>
#include <unordered_map>

TClassInfo::TClassInfo(std::string_view name, TClass parent, TFactory factory)
    : FName(name), FParent(parent), FFactory(factory), FTypeInfo(std::make_unique<TTypeInfo>()) {
    FTypeInfo->Kind = tkClass;
    FTypeInfo->Name = name;
    FTypeInfo->ClassType = this;
}

// Defined here because the unique_ptr members need the full TTypeInfo and TPropInfo, which the
// header only forward-declares.
TClassInfo::~TClassInfo() = default;

bool TClassInfo::InheritsFrom(TClass ancestor) const {
    // The walk starts at this class, so a class inherits from itself, and it ends at the root,
    // whose parent is null.
    for (TClass c = this; c; c = c->FParent)
        if (c == ancestor) return true;
    return false;
}

TObject* TClassInfo::NewInstance() const {
    if (!FFactory)
        throw EInvalidOperation(Format("Cannot create an instance of %s without arguments", {FName}));
    return FFactory();
}

void TClassInfo::AddPublished(std::unique_ptr<TPropInfo> prop) {
    FOwnProps.push_back(std::move(prop));
    FPropInfosBuilt = false;
    FSortedBuilt = false;
}

void TClassInfo::BuildPropInfos() const {
    FPropInfos.clear();
    if (FParent) {
        auto inherited = FParent->PropInfos();
        FPropInfos.assign(inherited.begin(), inherited.end());
    }
    // Names fold to upper case for the look-up of republished properties; one pass, no quadratic scan.
    std::unordered_map<std::string, size_t> index;
    index.reserve(FPropInfos.size() + FOwnProps.size());
    for (size_t i = 0; i < FPropInfos.size(); ++i) index.emplace(UpperCase(FPropInfos[i]->Name()), i);
    for (const auto& own : FOwnProps) {
        // emplace leaves an existing key alone, and that decides the case. With inherited Left and
        // Top at 0 and 1, publishing TOP takes over slot 1, and a new Width is appended as 2.
        auto [it, added] = index.emplace(UpperCase(own->Name()), FPropInfos.size());
        if (!added) {
            own->FNameIndex = FPropInfos[it->second]->NameIndex();
            FPropInfos[it->second] = own.get();
        } else {
            own->FNameIndex = static_cast<int>(FPropInfos.size());
            FPropInfos.push_back(own.get());
        }
    }
    FPropInfosBuilt = true;
}

std::span<const TPropInfo* const> TClassInfo::PropInfos() const {
    if (!FPropInfosBuilt) BuildPropInfos();
    return FPropInfos;
}

std::span<const TPropInfo* const> TClassInfo::SortedPropList() const {
    if (!FSortedBuilt) {
        auto all = PropInfos();
        FSorted.assign(all.begin(), all.end());
        std::stable_sort(FSorted.begin(), FSorted.end(), [](const TPropInfo* a, const TPropInfo* b) {
            return CompareText(a->Name(), b->Name()) < 0;
        });
        FSortedBuilt = true;
    }
    return FSorted;
}

const TPropInfo* TClassInfo::FindPropInfo(std::string_view name) const {
    for (const TPropInfo* p : PropInfos())
        if (SameText(p->Name(), name)) return p;
    return nullptr;
}

TClass TObject::StaticClass() {
    static const TClassInfo info("TObject", nullptr, detail::FactoryOf<TObject>());
    return &info;
}

void RaiseInvalidCast() { throw EInvalidCast(SInvalidCast); }
