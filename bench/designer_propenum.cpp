// The cost of enumerating a selection's properties: one object with many published properties, and
// many selected objects with a few each. Both should grow linearly with properties × objects: the
// registry is walked once per property and class, never searched per object.
//
// Each round delivers every editor to a callback that frees it, as a grid build followed by its clear
// would.
#include "platform/designer/dsgnintf.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace tavrin;

namespace {

// Property names live as long as the classes: kept here, made once.
const std::vector<std::string>& Names(int count) {
    static std::vector<std::vector<std::string>> lists(2001);
    auto& names = lists[static_cast<size_t>(count)];
    if (names.empty())
        for (int i = 0; i < count; ++i)
            names.push_back((i % 2 ? "prop" : "Prop") + std::to_string(100000 + (i * 7919) % count));
    return names;
}

// Classes whose published properties all read one field: the cost measured is the framework's.
template <int N> class TWide : public TPersistent {
    T_CLASS(TWide, TPersistent)
public:
    int Value() const { return FValue; }
    void SetValue(int v) { FValue = v; }

    static void DeclareProperties(TPublish<TWide>& p) {
        for (const std::string& name : Names(N))
            p.Property(name, &TWide::Value, &TWide::SetValue);
    }

private:
    int FValue = 0;
};

// A second class with the same 50 properties, for a selection of two classes.
class TFiftyToo : public TPersistent {
    T_CLASS(TFiftyToo, TPersistent)
public:
    int Value() const { return FValue; }
    void SetValue(int v) { FValue = v; }

    static void DeclareProperties(TPublish<TFiftyToo>& p) {
        for (const std::string& name : Names(50))
            p.Property(name, &TFiftyToo::Value, &TFiftyToo::SetValue);
    }

private:
    int FValue = 0;
};

// A few registrations for other types, so the walk over the records is not empty.
class TOtherEditor : public TIntegerProperty {
    T_CLASS(TOtherEditor, TIntegerProperty)
};
void RegisterSomeEditors() {
    static const bool done = [] {
        for (int i = 0; i < 12; ++i)
            RegisterPropertyEditor(TypeInfo<std::string>(), i % 2 ? TPersistent::StaticClass() : nullptr,
                                   "Name", TOtherEditor::StaticClass());
        return true;
    }();
    (void)done;
}

template <class C> void Enumerate(benchmark::State& state, int objects) {
    RegisterSomeEditors();
    GetPropInfos(C::StaticClass()); // the class's list is built before the timing, at its first look-up
    std::vector<std::unique_ptr<C>> owned;
    TComponentList selection;
    for (int i = 0; i < objects; ++i) {
        owned.push_back(std::make_unique<C>());
        selection.Add(owned.back().get());
    }
    int delivered = 0;
    for (auto _ : state) {
        delivered = 0;
        GetComponentProperties(&selection, tkProperties, nullptr,
                               [&delivered](std::unique_ptr<TPropertyEditor> editor) {
                                   benchmark::DoNotOptimize(editor.get());
                                   ++delivered;
                               });
    }
    state.counters["properties"] = delivered;
    state.counters["objects"] = objects;
    state.SetItemsProcessed(state.iterations() * int64_t(delivered) * objects);
}

// One object: 100 and 1,000 properties.
void OneObject100Properties(benchmark::State& state) {
    Enumerate<TWide<100>>(state, 1);
}
void OneObject1000Properties(benchmark::State& state) {
    Enumerate<TWide<1000>>(state, 1);
}
BENCHMARK(OneObject100Properties);
BENCHMARK(OneObject1000Properties);

// 50 properties each: 100 and 1,000 objects of one class.
void Objects50Properties(benchmark::State& state) {
    Enumerate<TWide<50>>(state, static_cast<int>(state.range(0)));
}
BENCHMARK(Objects50Properties)->Arg(100)->Arg(1000);

// 50 properties each, two classes taking turns: each other class is matched once per enumeration.
void TwoClasses50Properties(benchmark::State& state) {
    RegisterSomeEditors();
    GetPropInfos(TWide<50>::StaticClass());
    GetPropInfos(TFiftyToo::StaticClass());
    const int objects = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<TPersistent>> owned;
    TComponentList selection;
    for (int i = 0; i < objects; ++i) {
        if (i % 2)
            owned.push_back(std::make_unique<TFiftyToo>());
        else
            owned.push_back(std::make_unique<TWide<50>>());
        selection.Add(owned.back().get());
    }
    int delivered = 0;
    for (auto _ : state) {
        delivered = 0;
        GetComponentProperties(&selection, tkProperties, nullptr,
                               [&delivered](std::unique_ptr<TPropertyEditor>) { ++delivered; });
    }
    state.counters["properties"] = delivered;
    state.SetItemsProcessed(state.iterations() * int64_t(delivered) * objects);
}
BENCHMARK(TwoClasses50Properties)->Arg(100)->Arg(1000);

} // namespace
