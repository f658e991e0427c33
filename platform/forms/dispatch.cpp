#include "platform/forms/dispatch.h"

#include <memory>
#include <unordered_map>

namespace {

using THandlerMap = std::unordered_map<UINT, TMessageThunk>;

struct TTables {
    // What each class declares itself.
    std::unordered_map<TClass, THandlerMap> Own;
    // Each class's own handlers merged with its ancestors', made at the first dispatch to the class.
    std::unordered_map<TClass, std::unique_ptr<THandlerMap>> Merged;
};

TTables& Tables() {
    static TTables tables;
    return tables;
}

const THandlerMap& MergedTable(TClass cls) {
    TTables& t = Tables();
    auto found = t.Merged.find(cls);
    if (found != t.Merged.end()) return *found->second;
    auto merged = std::make_unique<THandlerMap>();
    if (TClass parent = cls->ClassParent()) *merged = MergedTable(parent);
    auto own = t.Own.find(cls);
    if (own != t.Own.end())
        for (const auto& [msg, thunk] : own->second)
            (*merged)[msg] = thunk;
    return *t.Merged.emplace(cls, std::move(merged)).first->second;
}

} // namespace

namespace detail {

void RegisterMessageHandler(TClass cls, UINT msg, TMessageThunk thunk) {
    TTables& t = Tables();
    t.Own[cls][msg] = thunk;
    // Registrations happen at start-up; a late one must still be seen by classes merged already.
    t.Merged.clear();
}

TMessageThunk FindMessageHandler(TClass cls, UINT msg) {
    const THandlerMap& table = MergedTable(cls);
    auto found = table.find(msg);
    return found == table.end() ? nullptr : found->second;
}

} // namespace detail
