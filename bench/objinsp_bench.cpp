// The inspector's costs beside a plain QTreeWidget measured in the same run: building rows for a
// selection, expanding and collapsing, refreshing values, repainting, and the heap bytes of a row.
#include "objinsp/registrations.h"
#include "objinsp/window.h"
#include "platform/designer/startup.h"
#include "platform/rtl/slab.h"
#include "tests/objinsp/access.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QTreeWidget>

#include <atomic>
#include <cstdlib>
#include <deque>
#include <malloc.h>
#include <new>

// ---------------------------------------------------------------------------------------------------
// Heap accounting: every operator new of the process (Qt's too) counts its usable bytes, so that the
// live bytes before and after a selection give what its rows hold.

namespace {
std::atomic<int64_t> liveBytes{0};
std::atomic<int64_t> allocations{0};

void* CountedAlloc(size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    liveBytes.fetch_add(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
    allocations.fetch_add(1, std::memory_order_relaxed);
    return p;
}
void* CountedAlignedAlloc(size_t size, std::align_val_t align) {
    void* p = std::aligned_alloc(static_cast<size_t>(align),
                                 (size + static_cast<size_t>(align) - 1) & ~(static_cast<size_t>(align) - 1));
    if (!p) throw std::bad_alloc();
    liveBytes.fetch_add(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
    allocations.fetch_add(1, std::memory_order_relaxed);
    return p;
}
void CountedFree(void* p) noexcept {
    if (!p) return;
    liveBytes.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
    std::free(p);
}
} // namespace

void* operator new(size_t size) {
    return CountedAlloc(size);
}
void* operator new[](size_t size) {
    return CountedAlloc(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    try {
        return CountedAlloc(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    try {
        return CountedAlloc(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(size_t size, std::align_val_t align) {
    return CountedAlignedAlloc(size, align);
}
void* operator new[](size_t size, std::align_val_t align) {
    return CountedAlignedAlloc(size, align);
}
void operator delete(void* p, std::align_val_t) noexcept {
    CountedFree(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    CountedFree(p);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept {
    CountedFree(p);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept {
    CountedFree(p);
}
void operator delete(void* p) noexcept {
    CountedFree(p);
}
void operator delete[](void* p) noexcept {
    CountedFree(p);
}
void operator delete(void* p, size_t) noexcept {
    CountedFree(p);
}
void operator delete[](void* p, size_t) noexcept {
    CountedFree(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    CountedFree(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    CountedFree(p);
}

namespace {

// ---------------------------------------------------------------------------------------------------
// Inspected classes.

T_ENUM(TShade, shNone, shLight, shMedium, shDark)

// Names of generated properties: published names are views, so they live as long as the process.
std::string_view KeepName(std::string name) {
    static std::deque<std::string> names;
    return names.emplace_back(std::move(name));
}

// The fields behind a class with many published properties. Properties of one kind share a few slots
// (through getters instantiated per slot), so values differ between neighbours without one getter per
// property. First is published alone, as the first property: the value a refresh benchmark changes.
constexpr int Slots = 8;
class TMixFields : public TComponent {
public:
    explicit TMixFields(TComponent* owner = nullptr) : TComponent(owner) {
        for (int i = 0; i < Slots; ++i) {
            Ints[i] = i * 37;
            Strings[i] = "Text " + std::to_string(i);
            Bools[i] = i % 2 == 0;
            Shades[i] = static_cast<TShade>(i % 4);
            Colors[i] = i % 2 ? clRed : clWindow;
            Fonts[i] = std::make_unique<TFont>();
        }
    }

    template <int I> int Int() const { return Ints[I]; }
    template <int I> void SetInt(int v) { Ints[I] = v; }
    template <int I> std::string Str() const { return Strings[I]; }
    template <int I> void SetStr(std::string v) { Strings[I] = std::move(v); }
    template <int I> bool Bool() const { return Bools[I]; }
    template <int I> void SetBool(bool v) { Bools[I] = v; }
    template <int I> TShade Shade() const { return Shades[I]; }
    template <int I> void SetShade(TShade v) { Shades[I] = v; }
    template <int I> TColor Color() const { return Colors[I]; }
    template <int I> void SetColor(TColor v) { Colors[I] = v; }
    template <int I> TFont* Font() const { return Fonts[I].get(); }
    template <int I> void SetFont(TFont* v) { Fonts[I]->Assign(v); }

    int First = 0;
    int Ints[Slots] = {};
    std::string Strings[Slots];
    bool Bools[Slots] = {};
    TShade Shades[Slots] = {};
    TColor Colors[Slots] = {};
    std::unique_ptr<TFont> Fonts[Slots];
};

// The mix of kinds in every 20 properties: as on a control, mostly numbers, texts and switches, with a
// font (7 sub-rows, and 4 under its Style) now and then.
enum class Kind { Int, Str, Bool, Shade, Color, Font };
constexpr Kind Pattern[20] = {Kind::Int,  Kind::Str,   Kind::Bool, Kind::Int,  Kind::Shade,
                              Kind::Int,  Kind::Color, Kind::Str,  Kind::Bool, Kind::Int,
                              Kind::Font, Kind::Int,   Kind::Str,  Kind::Bool, Kind::Shade,
                              Kind::Int,  Kind::Color, Kind::Str,  Kind::Bool, Kind::Int};

template <class C, int... I>
void PublishSlot(const TPublish<C>& publish, Kind kind, int slot, std::string_view name,
                 std::integer_sequence<int, I...>) {
    // Picks slot's getter and setter among the instantiated ones.
    auto one = [&]<int S>() {
        if (S != slot) return;
        switch (kind) {
        case Kind::Int:
            publish.Property(name, &TMixFields::Int<S>, &TMixFields::SetInt<S>);
            break;
        case Kind::Str:
            publish.Property(name, &TMixFields::Str<S>, &TMixFields::SetStr<S>);
            break;
        case Kind::Bool:
            publish.Property(name, &TMixFields::Bool<S>, &TMixFields::SetBool<S>);
            break;
        case Kind::Shade:
            publish.Property(name, &TMixFields::Shade<S>, &TMixFields::SetShade<S>);
            break;
        case Kind::Color:
            publish.Property(name, &TMixFields::Color<S>, &TMixFields::SetColor<S>);
            break;
        case Kind::Font:
            publish.Property(name, &TMixFields::Font<S>, &TMixFields::SetFont<S>);
            break;
        }
    };
    (one.template operator()<I>(), ...);
}

// Publishes count properties of the mix on C (Name and Tag, which every component has, come first).
template <class C> void PublishMix(const TPublish<C>& publish, int count) {
    publish.Property(KeepName("First"), &TMixFields::First);
    static const char* const prefixes[] = {"Int", "Str", "Bool", "Shade", "Color", "Font"};
    for (int i = 1; i < count - 2; ++i) {
        const Kind kind = Pattern[i % 20];
        const std::string name = prefixes[static_cast<int>(kind)] + std::to_string(100000 + i);
        PublishSlot(publish, kind, i % Slots, KeepName(name), std::make_integer_sequence<int, Slots>());
    }
}

class TMix100 : public TMixFields {
    T_CLASS(TMix100, TComponent)
    static void DeclareProperties(TPublish<TMix100>& p) { PublishMix(p, 100); }

public:
    using TMixFields::TMixFields;
};
class TMix1000 : public TMixFields {
    T_CLASS(TMix1000, TComponent)
    static void DeclareProperties(TPublish<TMix1000>& p) { PublishMix(p, 1000); }

public:
    using TMixFields::TMixFields;
};
class TMix10000 : public TMixFields {
    T_CLASS(TMix10000, TComponent)
    static void DeclareProperties(TPublish<TMix10000>& p) { PublishMix(p, 10000); }

public:
    using TMixFields::TMixFields;
};

// An object with 1,000 published properties: one row with 1,000 sub-rows.
class TWide : public TPersistent {
    T_CLASS(TWide, TPersistent)
    static void DeclareProperties(TPublish<TWide>& p) {
        for (int i = 0; i < 1000; ++i)
            p.Property(KeepName("W" + std::to_string(10000 + i)), &TWide::Value);
    }

public:
    int Value = 7;
};

// Classes whose rows are count lines, the TWide one in the middle.
class TTallFields : public TComponent {
public:
    TWide* Wide() const { return FWide.get(); }
    void SetWide(TWide*) {}
    int Value = 1;

private:
    std::unique_ptr<TWide> FWide = std::make_unique<TWide>();
};
template <class C> void PublishTall(const TPublish<C>& publish, int count) {
    for (int i = 0; i < count - 3; ++i) {
        if (i == count / 2) publish.Property(KeepName("Wide"), &TTallFields::Wide, &TTallFields::SetWide);
        publish.Property(KeepName("V" + std::to_string(1000000 + i)), &TTallFields::Value);
    }
}
class TTall1000 : public TTallFields {
    T_CLASS(TTall1000, TComponent)
    static void DeclareProperties(TPublish<TTall1000>& p) { PublishTall(p, 1000); }
};
class TTall100000 : public TTallFields {
    T_CLASS(TTall100000, TComponent)
    static void DeclareProperties(TPublish<TTall100000>& p) { PublishTall(p, 100000); }
};

// ---------------------------------------------------------------------------------------------------
// Helpers.

// One inspector window for the whole run, shown, its grid 600 pixels high. The generated classes'
// property lists are made here, at their first look-up, so that no benchmark times their making.
TObjectInspector* Inspector() {
    static TObjectInspector* inspector = [] {
        for (TClass c : {TMix100::StaticClass(), TMix1000::StaticClass(), TMix10000::StaticClass(),
                         TWide::StaticClass(), TTall1000::StaticClass(), TTall100000::StaticClass()})
            GetPropInfos(c);
        auto* w = NewForm<TObjectInspector>(nullptr);
        w->Show();
        return w;
    }();
    return inspector;
}

void FitGridTo600(TObjectInspector* inspector) {
    TPropGrid* grid = Peek::PropGrid(inspector);
    for (int i = 0; i < 3 && grid->ClientHeight() != 600; ++i)
        inspector->SetBounds(inspector->Left(), 0, inspector->Width(),
                             inspector->Height() + 600 - grid->ClientHeight());
}

// Empties the inspector and frees the rows a previous selection left for late users.
void Drop(TObjectInspector* inspector) {
    inspector->SetSelection(nullptr);
    inspector->SetSelection(nullptr);
}

int CountRows(const TPropList* list) {
    int n = list->Count();
    for (int i = 0; i < list->Count(); ++i)
        n += CountRows(&Peek::Children(list->Row(i)));
    return n;
}

TMixFields* MixOf(int n) {
    static TMix100 m100;
    static TMix1000 m1000;
    static TMix10000 m10000;
    switch (n) {
    case 100:
        return &m100;
    case 1000:
        return &m1000;
    default:
        return &m10000;
    }
}

void ReadValues(const TPropertyEditor* editor, int& rows) {
    benchmark::DoNotOptimize(editor->GetValue());
    ++rows;
    if (editor->GetAttributes().Contains(paSubProperties))
        editor->GetProperties([&](std::unique_ptr<TPropertyEditor> sub) { ReadValues(sub.get(), rows); });
}

// A QTreeWidget of two columns, 220 × 600 like the inspector's grid, with count text rows.
void FillTree(QTreeWidget& tree, int count) {
    tree.clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(count);
    for (int i = 0; i < count; ++i) {
        auto* item = new QTreeWidgetItem();
        item->setText(0, QStringLiteral("Int%1").arg(100000 + i));
        item->setText(1, QString::number(i * 37));
        items.append(item);
    }
    tree.addTopLevelItems(items);
}

std::unique_ptr<QTreeWidget> MakeTree() {
    auto tree = std::make_unique<QTreeWidget>();
    tree->setColumnCount(2);
    tree->setHeaderHidden(true);
    tree->setUniformRowHeights(true);
    tree->setRootIsDecorated(true);
    tree->resize(220, 600);
    tree->show();
    return tree;
}

// ---------------------------------------------------------------------------------------------------
// Benchmarks.

// One object with N published properties: every row built (fonts' sub-rows too), the grid updated.
void SetSelectionOne(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TObjectInspector* inspector = Inspector();
    TMixFields* object = MixOf(n);
    for (auto _ : state)
        inspector->SelectObject(object);
    const int shown = Peek::Rows(Peek::PropGrid(inspector))->Count();
    const int built = CountRows(Peek::TopRows(Peek::PropGrid(inspector)));
    state.counters["shown_rows"] = shown;
    state.counters["built_rows"] = built;
    state.counters["per_shown_row"] = benchmark::Counter(
        shown, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["per_built_row"] = benchmark::Counter(
        built, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    Drop(inspector);
}
BENCHMARK(SetSelectionOne)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->MinTime(0.3);

// The floor: making every property editor of the same object (sub-properties too) and reading its
// value once.
void FloorGetValue(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TObjectInspector* inspector = Inspector();
    TComponentList list;
    list.Add(MixOf(n));
    int rows = 0;
    for (auto _ : state) {
        rows = 0;
        GetComponentProperties(
            &list, tkProperties, Peek::Designer(inspector),
            [&](std::unique_ptr<TPropertyEditor> editor) { ReadValues(editor.get(), rows); });
    }
    state.counters["built_rows"] = rows;
    state.counters["per_built_row"] =
        benchmark::Counter(rows, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(FloorGetValue)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->MinTime(0.3);

// The baseline: a QTreeWidget emptied and filled with N two-column text rows.
void QTreeWidgetFill(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    auto tree = MakeTree();
    for (auto _ : state)
        FillTree(*tree, n);
    state.counters["per_row"] =
        benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(QTreeWidgetFill)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->MinTime(0.3);

// M objects of one class (100 properties each) selected together.
void SetSelectionMany(benchmark::State& state) {
    const int m = static_cast<int>(state.range(0));
    TObjectInspector* inspector = Inspector();
    std::vector<std::unique_ptr<TMix100>> objects;
    for (int i = 0; i < m; ++i)
        objects.push_back(std::make_unique<TMix100>());
    for (auto _ : state) {
        auto* list = new TComponentList();
        for (auto& o : objects)
            list->Add(o.get());
        inspector->SetSelection(list);
    }
    const int shown = Peek::Rows(Peek::PropGrid(inspector))->Count();
    state.counters["shown_rows"] = shown;
    state.counters["built_rows"] = CountRows(Peek::TopRows(Peek::PropGrid(inspector)));
    state.counters["per_object_row"] = benchmark::Counter(
        double(m) * shown, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    Drop(inspector);
}
BENCHMARK(SetSelectionMany)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(0.3);

// Expanding and then collapsing the row of 1,000 sub-rows in the middle of a grid of N lines.
void ExpandCollapse(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TObjectInspector* inspector = Inspector();
    std::unique_ptr<TTallFields> object;
    if (n == 1000)
        object = std::make_unique<TTall1000>();
    else
        object = std::make_unique<TTall100000>();
    inspector->SelectObject(object.get());
    TPropObject* wideRow = nullptr;
    for (int i = 0; i < Peek::TopRows(Peek::PropGrid(inspector))->Count(); ++i)
        if (Peek::TopRows(Peek::PropGrid(inspector))->Row(i)->GetPropName() == "Wide")
            wideRow = Peek::TopRows(Peek::PropGrid(inspector))->Row(i);
    if (!wideRow || Peek::Children(wideRow).Count() != 1000) {
        state.SkipWithError("no row with 1,000 sub-rows");
        return;
    }
    for (auto _ : state) {
        wideRow->SetExpanded(true);
        wideRow->SetExpanded(false);
    }
    state.counters["grid_rows"] = Peek::Rows(Peek::PropGrid(inspector))->Count();
    Drop(inspector);
}
BENCHMARK(ExpandCollapse)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond)->MinTime(0.3);

// RefreshValues over the 10,000 shown rows: nothing changed, or the first value changed each time.
void RefreshValues(benchmark::State& state) {
    const bool change = state.range(0) != 0;
    TObjectInspector* inspector = Inspector();
    TMixFields* object = MixOf(10000);
    inspector->SelectObject(object);
    TPropGrid* grid = Peek::PropGrid(inspector);
    FitGridTo600(inspector);
    grid->SetTopRow(0); // an earlier benchmark may have left the grid scrolled: keep First in view
    grid->Repaint();
    int invalidated = 0;
    for (auto _ : state) {
        if (change) ++object->First;
        inspector->RefreshValues();
        state.PauseTiming();
        // What the refresh asked to repaint: the update rectangle's height in lines.
        RECT r{};
        if (GetUpdateRect(grid->Handle(), &r, FALSE)) invalidated = (r.Bottom - r.Top + 15) / 16;
        ValidateRect(grid->Handle(), nullptr);
        state.ResumeTiming();
    }
    const int shown = Peek::Rows(grid)->Count();
    state.counters["shown_rows"] = shown;
    state.counters["lines_to_repaint"] = invalidated;
    state.counters["per_row"] = benchmark::Counter(shown, benchmark::Counter::kIsIterationInvariantRate |
                                                              benchmark::Counter::kInvert);
    Drop(inspector);
}
BENCHMARK(RefreshValues)->ArgName("changed")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MinTime(0.3);

// A full repaint of the 600-pixel grid showing a 10,000-row selection, painted at once.
void GridRepaint(benchmark::State& state) {
    TObjectInspector* inspector = Inspector();
    inspector->SelectObject(MixOf(10000));
    FitGridTo600(inspector);
    TPropGrid* grid = Peek::PropGrid(inspector);
    grid->SetTopRow(0);
    for (auto _ : state)
        grid->Repaint();
    state.counters["height"] = grid->ClientHeight();
    state.counters["visible_rows"] = grid->VisibleRowCount();
    Drop(inspector);
}
BENCHMARK(GridRepaint)->Unit(benchmark::kMicrosecond)->MinTime(0.3);

// The baseline: a 600-pixel QTreeWidget of 10,000 rows rendering its view into an image.
void QTreeWidgetRepaint(benchmark::State& state) {
    auto tree = MakeTree();
    FillTree(*tree, 10000);
    QWidget* view = tree->viewport();
    QImage image(view->size(), QImage::Format_RGB32);
    for (auto _ : state)
        view->render(&image);
    state.counters["height"] = view->height();
}
BENCHMARK(QTreeWidgetRepaint)->Unit(benchmark::kMicrosecond)->MinTime(0.3);

// Heap bytes held by the rows of a 10,000-property selection, and by a QTreeWidget's 10,000 rows.
void MemoryPerRow(benchmark::State& state) {
    TObjectInspector* inspector = Inspector();
    TMixFields* object = MixOf(10000);
    int64_t bytes = 0;
    int64_t allocated = 0;
    int shown = 0, built = 0;
    for (auto _ : state) {
        Drop(inspector);
        SlabTrim(); // empty blocks kept for reuse would otherwise be counted before, not after
        const int64_t before = liveBytes.load();
        const int64_t allocatedBefore = allocations.load();
        inspector->SelectObject(object);
        bytes = liveBytes.load() - before;
        allocated = allocations.load() - allocatedBefore;
        shown = Peek::Rows(Peek::PropGrid(inspector))->Count();
        built = CountRows(Peek::TopRows(Peek::PropGrid(inspector)));
    }
    state.counters["bytes_per_shown_row"] = double(bytes) / shown;
    state.counters["bytes_per_built_row"] = double(bytes) / built;
    state.counters["allocations_per_built_row"] = double(allocated) / built;
    Drop(inspector);
}
BENCHMARK(MemoryPerRow)->Iterations(3)->Unit(benchmark::kMillisecond);

void QTreeWidgetMemoryPerRow(benchmark::State& state) {
    auto tree = MakeTree();
    int64_t bytes = 0;
    for (auto _ : state) {
        tree->clear();
        const int64_t before = liveBytes.load();
        FillTree(*tree, 10000);
        bytes = liveBytes.load() - before;
    }
    state.counters["bytes_per_row"] = double(bytes) / 10000;
}
BENCHMARK(QTreeWidgetMemoryPerRow)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    Application->Initialize();
    DsgnIntfInitialization();
    ObjInspInitialization();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete Inspector();
    ObjInspFinalization();
    DsgnIntfFinalization();
    return 0;
}
