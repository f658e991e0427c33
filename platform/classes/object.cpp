#include "platform/classes/object.h"

#include "platform/classes/typinfo.h"

#include <algorithm>
#include <unordered_map>

namespace tavrin {

TClassInfo::TClassInfo(std::string_view name, TClass parent, TFactory factory, TDeclarations declarations)
    : FName(name), FParent(parent), FFactory(factory), FDeclarations(declarations),
      FTypeInfo(std::make_unique<TTypeInfo>()) {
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

void TClassInfo::BuildPropInfos() const {
    // The class library runs on one thread, so a plain flag is enough; std::call_once would also hang
    // forever on a re-entrant look-up, where this flag refuses it with an exception instead. A
    // declaration that raises leaves the class as it was, to be built again at the next look-up.
    if (FPropInfosBuilt == TBuild::Building)
        throw EInvalidOperation(
            Format("The published properties of %s are looked up while they are declared", {FName}));
    FPropInfosBuilt = TBuild::Building;
    std::vector<const TPropInfo*> all;
    try {
        if (FParent) {
            auto inherited = FParent->PropInfos();
            all.assign(inherited.begin(), inherited.end());
        }
        if (FDeclarations.Properties) FDeclarations.Properties(FOwnProps);
    } catch (...) {
        FOwnProps.clear();
        FPropInfosBuilt = TBuild::None;
        throw;
    }
    // Names fold to upper case for the look-up of republished properties; one pass, no quadratic scan.
    std::unordered_map<std::string, size_t> index;
    index.reserve(all.size() + FOwnProps.size());
    for (size_t i = 0; i < all.size(); ++i)
        index.emplace(UpperCase(all[i]->Name()), i);
    for (const auto& own : FOwnProps) {
        auto [it, added] = index.emplace(UpperCase(own->Name()), all.size());
        if (!added) {
            own->FNameIndex = all[it->second]->NameIndex();
            all[it->second] = own.get();
        } else {
            own->FNameIndex = static_cast<int>(all.size());
            all.push_back(own.get());
        }
    }
    FPropInfos = std::move(all);
    FPropInfosBuilt = TBuild::Built;
}

std::span<const TPropInfo* const> TClassInfo::PropInfos() const {
    if (FPropInfosBuilt != TBuild::Built) BuildPropInfos();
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

void TClassInfo::DeclareOwnMessages(detail::TMessageSink& sink) const {
    if (FDeclarations.Messages) FDeclarations.Messages(sink);
}

TClass TObject::StaticClass() {
    static const TClassInfo info("TObject", nullptr, detail::FactoryOf<TObject>());
    return &info;
}

void RaiseInvalidCast() { throw EInvalidCast(SInvalidCast); }

} // namespace tavrin
