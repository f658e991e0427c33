#include "platform/forms/dispatch.h"

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>

namespace tavrin {

using THandlerMap = std::unordered_map<UINT, TMessageThunk>;

struct detail::TMessageSink {
    THandlerMap& Table;
};

namespace {

// Each class's own handlers merged with its ancestors', made at the first dispatch to the class.
std::unordered_map<TClass, std::unique_ptr<THandlerMap>>& MergedTables() {
    static std::unordered_map<TClass, std::unique_ptr<THandlerMap>> tables;
    return tables;
}

const THandlerMap& MergedTable(TClass cls) {
    auto& tables = MergedTables();
    auto found = tables.find(cls);
    if (found != tables.end()) return *found->second;
    // The parent's table first, then the class's own entries over it. Built aside and put in place
    // whole, so a dispatch that came back here while the class declares would build its own copy and
    // leave this one consistent (the first one put in place is kept).
    auto merged = std::make_unique<THandlerMap>();
    if (TClass parent = cls->ClassParent()) *merged = MergedTable(parent);
    detail::TMessageSink sink{*merged};
    cls->DeclareOwnMessages(sink);
    return *tables.emplace(cls, std::move(merged)).first->second;
}

} // namespace

namespace detail {

void AddMessageHandler(TMessageSink& sink, UINT msg, TMessageThunk thunk) {
    sink.Table[msg] = thunk;
}

TMessageThunk FindMessageHandler(TClass cls, UINT msg) {
    // A class's table never changes once it is in place, so answers are kept in a small direct-mapped
    // cache: a message that comes again and again (mouse moves, paints) costs no hash look-ups.
    struct TAnswer {
        TClass Class = nullptr;
        UINT Msg = 0;
        TMessageThunk Handler = nullptr;
    };
    static std::array<TAnswer, 256> answers;
    const size_t slot =
        ((reinterpret_cast<uintptr_t>(cls) >> 4) ^ (size_t(msg) * 0x9E3779B1u)) % answers.size();
    if (answers[slot].Class == cls && answers[slot].Msg == msg) return answers[slot].Handler;
    const THandlerMap& table = MergedTable(cls);
    auto found = table.find(msg);
    const TMessageThunk handler = found == table.end() ? nullptr : found->second;
    answers[slot] = {cls, msg, handler};
    return handler;
}

} // namespace detail

} // namespace tavrin
