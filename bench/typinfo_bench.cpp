// Generic property access against a direct call, and the cost of the sorted property list.
#include "platform/classes/classes.h"

#include <benchmark/benchmark.h>

using namespace tavrin;

namespace {

class TPoint : public TPersistent {
    T_CLASS(TPoint, TPersistent)
    static void DeclareProperties(TPublish<TPoint>& p) {
        p.Property("Left", &TPoint::Left, &TPoint::SetLeft);
    }

public:
    int Left() const;
    void SetLeft(int v);

private:
    int FLeft = 3;
};

// Out of line, as a real getter in another unit is: the direct call is a real call.
[[gnu::noinline]] int TPoint::Left() const { return FLeft; }
[[gnu::noinline]] void TPoint::SetLeft(int v) { FLeft = v; }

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

std::vector<std::string>& WideNames() {
    static std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (int i = 999; i >= 0; --i) n.push_back((i % 2 ? "prop" : "Prop") + std::to_string(100000 + i * 7919 % 1000));
        return n;
    }();
    return names;
}

// A class with 1,000 published properties, declared in reverse name order so the sort has work to do.
class TWide : public TPersistent {
    T_CLASS(TWide, TPersistent)
public:
    static void DeclareProperties(TPublish<TWide>& p) {
        for (const std::string& name : WideNames())
            p.Property(name, &TWide::Value, &TWide::SetValue);
    }

    int Values[1000] = {};
    int Value() const { return Values[0]; }
    void SetValue(int v) { Values[0] = v; }
};

void SortedListFirstRequest(benchmark::State& state) {
    // Each round measures a class whose list has not been sorted yet: a new record of TWide's, its
    // property list built before the timing.
    for (auto _ : state) {
        state.PauseTiming();
        auto* info = new TClassInfo("TWideCopy", TPersistent::StaticClass(), nullptr,
                                    {.Properties = [](TOwnProperties& own) {
                                        TPublish<TWide> p(own);
                                        TWide::DeclareProperties(p);
                                    }});
        info->PropInfos();
        state.ResumeTiming();
        benchmark::DoNotOptimize(info->SortedPropList().data());
        state.PauseTiming();
        delete info;
        state.ResumeTiming();
    }
}
BENCHMARK(SortedListFirstRequest);

void SortedListLaterRequests(benchmark::State& state) {
    TWide::StaticClass()->SortedPropList();
    for (auto _ : state) benchmark::DoNotOptimize(TWide::StaticClass()->SortedPropList().data());
}
BENCHMARK(SortedListLaterRequests);

} // namespace
