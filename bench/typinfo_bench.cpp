// Generic property access against a direct call, and the cost of the sorted property list.
#include "platform/classes/classes.h"

#include <benchmark/benchmark.h>

namespace {

class TPoint : public TPersistent {
    T_CLASS(TPoint, TPersistent)
public:
    int Left() const;
    void SetLeft(int v);

private:
    int FLeft = 3;
};

// Out of line, as a real getter in another unit is: the direct call is a real call.
[[gnu::noinline]] int TPoint::Left() const { return FLeft; }
[[gnu::noinline]] void TPoint::SetLeft(int v) { FLeft = v; }

[[maybe_unused]] const TPublish<TPoint> published = TPublish<TPoint>().Property("Left", &TPoint::Left, &TPoint::SetLeft);

void DirectRead(benchmark::State& state) {
    TPoint p;
    TPoint* volatile target = &p;
    for (auto _ : state) benchmark::DoNotOptimize(target->Left());
}
BENCHMARK(DirectRead);

void GenericRead(benchmark::State& state) {
    TPoint p;
    TObject* volatile target = &p;
    const TPropInfo* prop = GetPropInfo(TPoint::StaticClass(), "Left");
    for (auto _ : state) benchmark::DoNotOptimize(GetOrdProp(target, prop));
}
BENCHMARK(GenericRead);

// A class with 1,000 published properties, added in reverse name order so the sort has work to do.
class TWide : public TPersistent {
    T_CLASS(TWide, TPersistent)
public:
    int Values[1000] = {};
    int Value() const { return Values[0]; }
    void SetValue(int v) { Values[0] = v; }
};

std::vector<std::string>& WideNames() {
    static std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (int i = 999; i >= 0; --i) n.push_back((i % 2 ? "prop" : "Prop") + std::to_string(100000 + i * 7919 % 1000));
        return n;
    }();
    return names;
}

const bool wideRegistered = [] {
    auto publish = TPublish<TWide>();
    for (const std::string& name : WideNames()) publish.Property(name, &TWide::Value, &TWide::SetValue);
    return true;
}();

void SortedListFirstRequest(benchmark::State& state) {
    // Each round measures a class whose list has not been built yet.
    for (auto _ : state) {
        state.PauseTiming();
        auto* info = new TClassInfo("TWideCopy", TPersistent::StaticClass(), nullptr);
        for (const TPropInfo* p : GetPropInfos(TWide::StaticClass()))
            info->AddPublished(std::make_unique<detail::TPropAccessor<TWide, int, int (TWide::*)() const,
                                                                      void (TWide::*)(int)>>(
                p->Name(), &TWide::Value, &TWide::SetValue));
        state.ResumeTiming();
        benchmark::DoNotOptimize(info->SortedPropList().data());
        state.PauseTiming();
        delete info;
        state.ResumeTiming();
    }
}
BENCHMARK(SortedListFirstRequest);

void SortedListLaterRequests(benchmark::State& state) {
    (void)wideRegistered;
    TWide::StaticClass()->SortedPropList();
    for (auto _ : state) benchmark::DoNotOptimize(TWide::StaticClass()->SortedPropList().data());
}
BENCHMARK(SortedListLaterRequests);

} // namespace
