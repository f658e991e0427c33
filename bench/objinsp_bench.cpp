// The inspector's costs beside a plain QTreeWidget measured in the same run: building rows for a
// selection, expanding and collapsing, refreshing values, repainting, and the memory of a row.
#include "objinsp/registrations.h"
#include "objinsp/window.h"
#include "platform/designer/startup.h"
#include "platform/rtl/slab.h"
#include "platform/windows/gdi_p.h"
#include "tests/common/memory.h"
#include "tests/objinsp/access.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QTreeWidget>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <malloc.h>
#include <set>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

using namespace tavrin;

// ---------------------------------------------------------------------------------------------------
// Heap accounting. The C library's allocation functions are replaced in this executable and forward to
// glibc's own entry points; the shared libraries' calls (Qt's, the standard library's operator new and
// its aligned forms, which end in malloc and aligned_alloc) reach them through symbol interposition, so
// every heap block of the process is counted, with its usable bytes, while it lives. Interposing rather
// than taking mallinfo2() deltas: mallinfo2 counts the blocks parked in glibc's per-thread caches as in
// use, so its deltas move with what happened to be freed just before, and it counts no calls.

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* p);
}

namespace {
std::atomic<int64_t> liveBytes{0};
std::atomic<int64_t> allocations{0};

void* Counted(void* p) noexcept {
    if (p) {
        liveBytes.fetch_add(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
        allocations.fetch_add(1, std::memory_order_relaxed);
    }
    return p;
}
bool PowerOfTwo(size_t n) {
    return n != 0 && (n & (n - 1)) == 0;
}
} // namespace

#define TAVRIN_INTERPOSED extern "C" __attribute__((visibility("default")))

TAVRIN_INTERPOSED void* malloc(size_t size) noexcept {
    return Counted(__libc_malloc(size));
}
TAVRIN_INTERPOSED void* calloc(size_t count, size_t size) noexcept {
    return Counted(__libc_calloc(count, size));
}
TAVRIN_INTERPOSED void* realloc(void* p, size_t size) noexcept {
    if (!p) return Counted(__libc_realloc(nullptr, size));
    const auto old = static_cast<int64_t>(malloc_usable_size(p));
    void* q = __libc_realloc(p, size);
    if (q) {
        liveBytes.fetch_add(static_cast<int64_t>(malloc_usable_size(q)) - old, std::memory_order_relaxed);
        allocations.fetch_add(1, std::memory_order_relaxed);
    } else if (size == 0) {
        liveBytes.fetch_sub(old, std::memory_order_relaxed); // glibc frees the block
    }
    return q;
}
TAVRIN_INTERPOSED void* reallocarray(void* p, size_t count, size_t size) noexcept {
    size_t bytes = 0;
    if (__builtin_mul_overflow(count, size, &bytes)) {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc(p, bytes);
}
TAVRIN_INTERPOSED void free(void* p) noexcept {
    if (!p) return;
    liveBytes.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
    __libc_free(p);
}
TAVRIN_INTERPOSED void* memalign(size_t alignment, size_t size) noexcept {
    return Counted(__libc_memalign(alignment, size));
}
TAVRIN_INTERPOSED void* aligned_alloc(size_t alignment, size_t size) noexcept {
    return Counted(__libc_memalign(alignment, size));
}
TAVRIN_INTERPOSED int posix_memalign(void** out, size_t alignment, size_t size) noexcept {
    if (!PowerOfTwo(alignment) || alignment % sizeof(void*) != 0) return EINVAL;
    void* p = Counted(__libc_memalign(alignment, size));
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
TAVRIN_INTERPOSED void* valloc(size_t size) noexcept {
    return Counted(__libc_memalign(static_cast<size_t>(sysconf(_SC_PAGESIZE)), size));
}
TAVRIN_INTERPOSED void* pvalloc(size_t size) noexcept {
    const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    if (size > SIZE_MAX - page) {
        errno = ENOMEM;
        return nullptr;
    }
    return Counted(__libc_memalign(page, (size + page - 1) & ~(page - 1)));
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

// A class of 100,000 integer properties, each with a name and a value of its own, so that no two lines
// of its grid show the same text and none shows a text drawn anywhere else in the run. They are read
// through one accessor with an index (the value's place), as a class with an index specifier would.
constexpr int FreshCount = 100000;
class TFreshFields : public TComponent {
public:
    explicit TFreshFields(TComponent* owner = nullptr) : TComponent(owner), Values(FreshCount) {
        for (int i = 0; i < FreshCount; ++i)
            Values[static_cast<size_t>(i)] = 5000000 + 7 * i;
    }
    std::vector<int> Values;
};
class TIndexedInt : public TPropInfo {
public:
    TIndexedInt(std::string_view name, int index) : TPropInfo(name, TypeInfo<int>()), FIndex(index) {}
    bool CanRead() const override { return true; }
    bool CanWrite() const override { return true; }
    int64_t GetOrd(TObject* obj) const override { return Field(obj); }
    void SetOrd(TObject* obj, int64_t value) const override { Field(obj) = static_cast<int>(value); }

private:
    int& Field(TObject* obj) const {
        return static_cast<TFreshFields*>(obj)->Values[static_cast<size_t>(FIndex)];
    }
    int FIndex;
};
// Its class information is written out rather than made by T_CLASS: the class publishes through its own
// declaration function, which adds the indexed accessors (TPublish has no form for an index).
void DeclareIndexed(TOwnProperties& own) {
    for (int i = 0; i < FreshCount; ++i)
        own.push_back(std::make_unique<TIndexedInt>(KeepName("Row" + std::to_string(100000 + i)), i));
}
class TFresh100000 : public TFreshFields {
public:
    using inherited = TComponent;
    using TFreshFields::TFreshFields;
    static TClass StaticClass() {
        static const TClassInfo info("TFresh100000", TComponent::StaticClass(),
                                     ::detail::FactoryOf<TFresh100000>(),
                                     TClassDeclarations{&DeclareIndexed, nullptr});
        return &info;
    }
    TClass ClassType() const override { return StaticClass(); }
};

// ---------------------------------------------------------------------------------------------------
// Helpers.

// The generated classes' property lists, made at their first look-up: before the benchmarks, so that
// none times their making.
void MakeClassTables() {
    for (TClass c :
         {TMix100::StaticClass(), TMix1000::StaticClass(), TMix10000::StaticClass(), TWide::StaticClass(),
          TTall1000::StaticClass(), TTall100000::StaticClass(), TFresh100000::StaticClass()})
        GetPropInfos(c);
}

// One inspector window for the whole run, shown, its grid 600 pixels high.
TObjectInspector* Inspector() {
    static TObjectInspector* inspector = [] {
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

// A QTreeWidget of two columns, with count text rows.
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

// A shown QTreeWidget like the inspector's grid: its viewport as wide as the grid's client area and
// 600 pixels high, its first column as wide, the grid's font, lines as high as the grid's (row and
// line). The inspector is left as it is, so that no benchmark depends on which ran before it.
std::unique_ptr<QTreeWidget> MakeTree(const QFont& font, int width, int firstColumn) {
    const QSize wanted(width, 600);
    auto tree = std::make_unique<QTreeWidget>();
    tree->setColumnCount(2);
    tree->setHeaderHidden(true);
    tree->setUniformRowHeights(true);
    tree->setRootIsDecorated(true);
    tree->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    tree->setFont(font);
    tree->setColumnWidth(0, firstColumn);
    tree->resize(wanted);
    tree->show();
    for (int i = 0; i < 3 && tree->viewport()->size() != wanted; ++i)
        tree->resize(tree->size() + wanted - tree->viewport()->size());
    return tree;
}
std::unique_ptr<QTreeWidget> MakeTree() {
    TPropGrid* grid = Peek::PropGrid(Inspector());
    return MakeTree(grid->Font()->Handle()->Font, grid->ClientWidth(), grid->ColWidths(0) + 1);
}

// Fills the tree with the texts the grid shows, line for line, each line as high as the grid's.
void FillTreeLikeGrid(QTreeWidget& tree, TPropGrid* grid) {
    tree.clear();
    const QSize line(0, grid->DefaultRowHeight() + grid->GridLineWidth());
    QList<QTreeWidgetItem*> items;
    items.reserve(Peek::Rows(grid)->Count());
    for (int i = 0; i < Peek::Rows(grid)->Count(); ++i) {
        const TPropObject* row = grid->RowAt(i);
        auto* item = new QTreeWidgetItem();
        item->setText(0, QString::fromStdString(row->GetPropName()));
        item->setText(1, QString::fromStdString(row->GetValueText()));
        item->setSizeHint(0, line);
        items.append(item);
    }
    tree.addTopLevelItems(items);
}

// The lines of the tree's viewport that show an item, whole or in part.
int TreeLinesShown(QTreeWidget& tree) {
    QWidget* view = tree.viewport();
    int n = 0;
    for (QModelIndex i = tree.indexAt(QPoint(0, 0)); i.isValid(); i = tree.indexBelow(i)) {
        if (tree.visualRect(i).top() >= view->height()) break;
        ++n;
    }
    return n;
}

// The lines a repaint of the grid paints: every cell drawn is counted by line, then handed on to the
// inspector's own handler.
struct TPaintedLines {
    TDrawCellEvent Inner;
    std::set<int> Lines;
    void DrawCell(TObject* sender, int col, int row, TRect rect, TGridDrawState state) {
        Lines.insert(row);
        Inner(sender, col, row, rect, state);
    }
};
int LinesPainted(TPropGrid* grid) {
    TPaintedLines counter{grid->OnDrawCell(), {}};
    grid->SetOnDrawCell(MethodOf<&TPaintedLines::DrawCell>(&counter));
    grid->Repaint();
    grid->SetOnDrawCell(counter.Inner);
    return static_cast<int>(counter.Lines.size());
}

// What an update region of the grid covers: its pixels, and the cells (of the lines shown) it touches.
struct TUpdateArea {
    int64_t Pixels = 0;
    int Cells = 0;
    int Lines = 0;
};
TUpdateArea AreaOf(TPropGrid* grid, const QRegion& region) {
    TUpdateArea area;
    for (const QRect& r : region)
        area.Pixels += int64_t(r.width()) * r.height();
    std::set<int> lines;
    const int end = std::min(grid->RowCount(), grid->TopRow() + grid->VisibleRowCount() + 1);
    for (int row = grid->TopRow(); row < end; ++row)
        for (int col = 0; col < grid->ColCount(); ++col) {
            const TRect c = grid->CellRect(col, row);
            if (region.intersects(QRect(c.Left, c.Top, c.Right - c.Left, c.Bottom - c.Top))) {
                ++area.Cells;
                lines.insert(row);
            }
        }
    area.Lines = static_cast<int>(lines.size());
    return area;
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
    TGdiRegion left; // what the last refresh asked to repaint
    for (auto _ : state) {
        if (change) ++object->First;
        inspector->RefreshValues();
        state.PauseTiming();
        GetUpdateRgn(grid->Handle(), &left, FALSE);
        ValidateRect(grid->Handle(), nullptr);
        state.ResumeTiming();
    }
    const TUpdateArea area = AreaOf(grid, left.Region);
    const int shown = Peek::Rows(grid)->Count();
    state.counters["shown_rows"] = shown;
    state.counters["pixels_to_repaint"] = double(area.Pixels);
    state.counters["cells_to_repaint"] = area.Cells;
    state.counters["lines_to_repaint"] = area.Lines;
    state.counters["per_row"] = benchmark::Counter(shown, benchmark::Counter::kIsIterationInvariantRate |
                                                              benchmark::Counter::kInvert);
    Drop(inspector);
}
BENCHMARK(RefreshValues)->ArgName("changed")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MinTime(0.3);

// A full repaint of the 600-pixel grid showing a 10,000-row selection, painted at once: the same lines
// every time, so their texts come from the images kept of lines drawn before.
void GridRepaint(benchmark::State& state) {
    TObjectInspector* inspector = Inspector();
    inspector->SelectObject(MixOf(10000));
    FitGridTo600(inspector);
    TPropGrid* grid = Peek::PropGrid(inspector);
    grid->SetTopRow(0);
    const int painted = LinesPainted(grid);
    for (auto _ : state)
        grid->Repaint();
    state.counters["height"] = grid->ClientHeight();
    state.counters["visible_rows"] = painted;
    Drop(inspector);
}
BENCHMARK(GridRepaint)->Unit(benchmark::kMicrosecond)->MinTime(0.3);

// The baseline: a QTreeWidget of the same size and font showing the same texts, line for line,
// rendering its view into an image.
void QTreeWidgetRepaint(benchmark::State& state) {
    TObjectInspector* inspector = Inspector();
    inspector->SelectObject(MixOf(10000));
    FitGridTo600(inspector);
    auto tree = MakeTree();
    FillTreeLikeGrid(*tree, Peek::PropGrid(inspector));
    Drop(inspector);
    QWidget* view = tree->viewport();
    QImage image(view->size(), QImage::Format_RGB32);
    for (auto _ : state)
        view->render(&image);
    state.counters["height"] = view->height();
    state.counters["visible_rows"] = TreeLinesShown(*tree);
}
BENCHMARK(QTreeWidgetRepaint)->Unit(benchmark::kMicrosecond)->MinTime(0.3);

// Repaints of lines never painted before: each iteration scrolls (untimed, the scroll bar redrawn) a
// 100,002-line grid to the view just below the last one shown, so that no line of the timed repaint
// has been drawn in the run, then repaints the lines. The views go on from repetition to repetition; the run
// stops with an error rather than show a line again. The kept images of lines stay as a program's would.
int freshGridTop = 0;
int freshTreeTop = 0;
constexpr int FreshIterations = 400;

void GridRepaintFresh(benchmark::State& state) {
    TObjectInspector* inspector = Inspector();
    TFresh100000 object;
    inspector->SelectObject(&object);
    FitGridTo600(inspector);
    TPropGrid* grid = Peek::PropGrid(inspector);
    grid->SetTopRow(freshGridTop);
    const int painted = LinesPainted(grid); // the first view: a repaint of lines drawn for the first time
    freshGridTop = grid->TopRow() + painted;
    for (auto _ : state) {
        state.PauseTiming();
        const int top = freshGridTop;
        grid->SetTopRow(top);
        if (grid->TopRow() != top) {
            state.SkipWithError("no lines left that were never painted");
            break;
        }
        freshGridTop = top + painted;
        // The scroll bar's new thumb is drawn now (the tree's render below draws no scroll bar either);
        // the lines are left to the repaint.
        ValidateRect(grid->Handle(), nullptr);
        UpdateWindow(grid->Handle());
        state.ResumeTiming();
        grid->Repaint();
    }
    state.counters["visible_rows"] = painted;
    state.counters["grid_rows"] = Peek::Rows(grid)->Count();
    Drop(inspector);
}
BENCHMARK(GridRepaintFresh)->Unit(benchmark::kMicrosecond)->Iterations(FreshIterations);

// The baseline: a QTreeWidget of the same size and font showing the same texts, line for line, scrolled
// (untimed) to the same views in the same order, each rendered into an image.
void QTreeWidgetRepaintFresh(benchmark::State& state) {
    TObjectInspector* inspector = Inspector();
    TFresh100000 object;
    inspector->SelectObject(&object);
    FitGridTo600(inspector);
    auto tree = MakeTree();
    FillTreeLikeGrid(*tree, Peek::PropGrid(inspector));
    Drop(inspector);
    QWidget* view = tree->viewport();
    QScrollBar* bar = tree->verticalScrollBar();
    QImage image(view->size(), QImage::Format_RGB32);
    bar->setValue(freshTreeTop);
    view->render(&image);
    const int painted = TreeLinesShown(*tree);
    freshTreeTop = bar->value() + painted;
    for (auto _ : state) {
        state.PauseTiming();
        const int top = freshTreeTop;
        bar->setValue(top);
        if (bar->value() != top) {
            state.SkipWithError("no lines left that were never painted");
            break;
        }
        freshTreeTop = top + painted;
        state.ResumeTiming();
        view->render(&image);
    }
    state.counters["visible_rows"] = painted;
    state.counters["tree_rows"] = tree->topLevelItemCount();
}
BENCHMARK(QTreeWidgetRepaintFresh)->Unit(benchmark::kMicrosecond)->Iterations(FreshIterations);

// Heap bytes held by the rows of a 10,000-property selection, and by a QTreeWidget's 10,000 rows, in
// this process: measured after the first selection, from a trimmed pool.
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
    int64_t allocated = 0;
    for (auto _ : state) {
        tree->clear();
        const int64_t before = liveBytes.load();
        const int64_t allocatedBefore = allocations.load();
        FillTree(*tree, 10000);
        bytes = liveBytes.load() - before;
        allocated = allocations.load() - allocatedBefore;
    }
    state.counters["bytes_per_row"] = double(bytes) / 10000;
    state.counters["allocations_per_row"] = double(allocated) / 10000;
}
BENCHMARK(QTreeWidgetMemoryPerRow)->Iterations(3)->Unit(benchmark::kMillisecond);

// The first selection, or the first filling of a tree, in a fresh process: this program run again
// with --fresh-process=SIDE, which builds it once and prints what it added (heap bytes, allocations,
// resident bytes, shown and built rows).
struct TFreshFigures {
    int64_t Heap = 0;
    int64_t Allocations = 0;
    int64_t Resident = 0;
    int Shown = 0;
    int Built = 0;
};

constexpr std::string_view FreshFlag = "--fresh-process=";

int RunFreshProcess(std::string_view side) {
    TFreshFigures f;
    if (side == "inspector") {
        TObjectInspector* inspector = Inspector();
        TMixFields* object = MixOf(10000);
        GetPropInfos(object->ClassType()); // the class's table, not the selection's
        QApplication::processEvents();
        const int64_t heap = liveBytes.load(), calls = allocations.load(), resident = ResidentBytes();
        inspector->SelectObject(object);
        f = {liveBytes.load() - heap, allocations.load() - calls, ResidentBytes() - resident,
             Peek::Rows(Peek::PropGrid(inspector))->Count(),
             CountRows(Peek::TopRows(Peek::PropGrid(inspector)))};
    } else if (side == "tree") {
        // No inspector in this process: the tree gets a font made as the inspector's is, and the
        // grid's usual width.
        TFont font;
        font.SetName("宋体");
        font.SetCharset(GB2312_CHARSET);
        font.SetHeight(-12);
        auto tree = MakeTree(font.Handle()->Font, 220, 99);
        QApplication::processEvents();
        const int64_t heap = liveBytes.load(), calls = allocations.load(), resident = ResidentBytes();
        FillTree(*tree, 10000);
        f = {liveBytes.load() - heap, allocations.load() - calls, ResidentBytes() - resident, 10000, 10000};
    } else {
        return 2;
    }
    std::printf("%lld %lld %lld %d %d\n", static_cast<long long>(f.Heap),
                static_cast<long long>(f.Allocations), static_cast<long long>(f.Resident), f.Shown, f.Built);
    std::fflush(stdout);
    std::_Exit(0); // the figures are out: nothing of the teardown matters
}

bool MeasureInFreshProcess(const std::string& side, TFreshFigures& out) {
    char exe[PATH_MAX] = {};
    if (readlink("/proc/self/exe", exe, sizeof exe - 1) <= 0) return false;
    int fds[2];
    if (pipe(fds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::string flag = std::string(FreshFlag) + side;
    char* argv[] = {exe, flag.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, exe, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; spawned == 0 && (n = read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    if (spawned != 0) return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    long long heap = 0, calls = 0, resident = 0;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
           std::sscanf(text.c_str(), "%lld %lld %lld %d %d", &heap, &calls, &resident, &out.Shown,
                       &out.Built) == 5 &&
           (out.Heap = heap, out.Allocations = calls, out.Resident = resident,
            out.Shown > 0 && out.Built > 0);
}

void FreshProcessMemory(benchmark::State& state, const std::string& side) {
    TFreshFigures f;
    for (auto _ : state)
        if (!MeasureInFreshProcess(side, f)) {
            state.SkipWithError("the fresh process gave no figures");
            return;
        }
    state.counters["heap_bytes_per_shown_row"] = double(f.Heap) / f.Shown;
    state.counters["heap_bytes_per_built_row"] = double(f.Heap) / f.Built;
    state.counters["allocations_per_built_row"] = double(f.Allocations) / f.Built;
    state.counters["resident_bytes_per_shown_row"] = double(f.Resident) / f.Shown;
    state.counters["resident_bytes_per_built_row"] = double(f.Resident) / f.Built;
}
BENCHMARK_CAPTURE(FreshProcessMemory, inspector, std::string("inspector"))
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FreshProcessMemory, tree, std::string("tree"))
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    Application->Initialize();
    DsgnIntfInitialization();
    ObjInspInitialization();
    if (argc == 2 && std::string_view(argv[1]).starts_with(FreshFlag))
        return RunFreshProcess(std::string_view(argv[1]).substr(FreshFlag.size()));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    MakeClassTables();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete Inspector();
    ObjInspFinalization();
    DsgnIntfFinalization();
    return 0;
}
