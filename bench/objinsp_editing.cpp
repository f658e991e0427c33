// Editing in the inspector beside Qt's own widgets measured in the same run: one keystroke in an
// auto-update row until grid and host control are repainted, a mouse move during a splitter drag, and
// opening the drop-down of a colour row until the list is painted.
#include "objinsp/inplace.h"
#include "objinsp/registrations.h"
#include "objinsp/window.h"
#include "platform/designer/startup.h"
#include "tests/objinsp/access.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QTreeWidget>

#include <cstdlib>
#include <deque>
#include <string>

using namespace tavrin;

namespace {

// Published names are views: they live as long as the process.
std::string_view KeepName(std::string name) {
    static std::deque<std::string> names;
    return names.emplace_back(std::move(name));
}

// A control whose caption it paints, with Caption among many other published properties, so that a
// selection of it shows as many lines as wanted.
class TCaptionedFields : public TCustomControl {
public:
    explicit TCaptionedFields(TComponent* owner = nullptr) : TCustomControl(owner) {}
    TCaption GetCaption() const { return Caption(); }
    void PutCaption(TCaption value) {
        if (value == Caption()) return;
        SetCaption(value);
        Invalidate();
    }
    int Value = 1;

protected:
    void Paint() override {
        TCanvas* c = Canvas();
        c->Brush()->SetColor(clBtnFace);
        c->FillRect(ClientRect());
        c->TextOut(4, 4, std::string(Caption()));
    }
};
template <class C> void PublishCaptioned(const TPublish<C>& publish, int lines) {
    publish.Property(KeepName("Caption"), &TCaptionedFields::GetCaption, &TCaptionedFields::PutCaption);
    // Name and Tag come with every component.
    for (int i = 0; i < lines - 3; ++i)
        publish.Property(KeepName("V" + std::to_string(1000000 + i)), &TCaptionedFields::Value);
}
class TCaptioned1000 : public TCaptionedFields {
    T_CLASS(TCaptioned1000, TCustomControl)
    static void DeclareProperties(TPublish<TCaptioned1000>& p) { PublishCaptioned(p, 1000); }

public:
    using TCaptionedFields::TCaptionedFields;
};
class TCaptioned10000 : public TCaptionedFields {
    T_CLASS(TCaptioned10000, TCustomControl)
    static void DeclareProperties(TPublish<TCaptioned10000>& p) { PublishCaptioned(p, 10000); }

public:
    using TCaptionedFields::TCaptionedFields;
};

class TColored : public TComponent {
    T_CLASS(TColored, TComponent)
    static void DeclareProperties(TPublish<TColored>& p) { p.Property("Color", &TColored::Color); }

public:
    TColor Color = clRed;
};

// One inspector window and one host form for the whole run, both shown.
TObjectInspector* Inspector() {
    static TObjectInspector* inspector = [] {
        // The classes' property lists are made at their first look-up: here, before any timing.
        for (TClass c :
             {TCaptioned1000::StaticClass(), TCaptioned10000::StaticClass(), TColored::StaticClass()})
            GetPropInfos(c);
        auto* w = NewForm<TObjectInspector>(nullptr);
        w->SetBounds(0, 0, 260, 400);
        w->Show();
        return w;
    }();
    return inspector;
}
TForm* Host() {
    static TForm* host = [] {
        auto* f = NewForm<TForm>(nullptr);
        f->SetBounds(300, 0, 300, 200);
        f->Show();
        return f;
    }();
    return host;
}

void Drop(TObjectInspector* inspector) {
    inspector->SetSelection(nullptr);
    inspector->SetSelection(nullptr);
}

// The line of the row named name.
int LineOf(TPropGrid* grid, const std::string& name) {
    for (int i = 0; i < Peek::Rows(grid)->Count(); ++i)
        if (grid->RowAt(i)->GetPropName() == name) return i;
    return -1;
}

// The pointer moved onto a client point of control through the platform's input, as before any real
// drag: the platform then has the control's window under the pointer. False when no window is there.
bool PointAt(TWinControl* control, int x, int y) {
    const TPoint p = control->ClientToScreen(TPoint{x, y});
    const QPoint global(p.X, p.Y);
    QWidget* top = QApplication::widgetAt(global);
    if (!top) return false;
    QMouseEvent move(QEvent::MouseMove, QPointF(top->mapFromGlobal(global)), QPointF(global), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(top, &move);
    return true;
}

// ---------------------------------------------------------------------------------------------------

// A keystroke (a letter, then Backspace) in the Caption row of a control whose selection shows N lines:
// the WM_CHAR to the editor writes the caption (auto-update), the inspector refreshes every shown
// value, and the changed cells of grid and control are painted.
void KeystrokeAutoUpdate(benchmark::State& state) {
    TObjectInspector* inspector = Inspector();
    TCaptionedFields* control = state.range(0) == 1000
                                    ? static_cast<TCaptionedFields*>(new TCaptioned1000(Host()))
                                    : new TCaptioned10000(Host());
    control->SetBounds(10, 10, 200, 40);
    control->SetParent(Host());
    inspector->SelectObject(control);
    TPropGrid* grid = Peek::PropGrid(inspector);
    grid->SetRow(LineOf(grid, "Caption"));
    grid->Update();
    HWND editor = grid->Editor()->Handle();
    int n = 0;
    for (auto _ : state) {
        SendMessageA(editor, WM_CHAR, WPARAM(n++ % 2 ? 8 : 'a'), 1);
        grid->Update();
        control->Update();
    }
    state.counters["shown_rows"] = Peek::Rows(grid)->Count();
    Drop(inspector);
    delete control;
}
BENCHMARK(KeystrokeAutoUpdate)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->MinTime(0.3);

// The baseline: a QTreeWidget of 1,000 rows changing one item's text and repainting it.
void QTreeWidgetItemText(benchmark::State& state) {
    QTreeWidget tree;
    tree.setColumnCount(2);
    tree.setHeaderHidden(true);
    tree.setUniformRowHeights(true);
    tree.resize(220, 600);
    QList<QTreeWidgetItem*> items;
    for (int i = 0; i < 1000; ++i) {
        auto* item = new QTreeWidgetItem();
        item->setText(0, QStringLiteral("V%1").arg(1000000 + i));
        item->setText(1, QString::number(i));
        items.append(item);
    }
    tree.addTopLevelItems(items);
    tree.show();
    QCoreApplication::processEvents();
    QTreeWidgetItem* item = items[5];
    const QRect r = tree.visualItemRect(item);
    int n = 0;
    for (auto _ : state) {
        item->setText(1, n++ % 2 ? QStringLiteral("Cap") : QStringLiteral("Capa"));
        tree.viewport()->repaint(r);
    }
}
BENCHMARK(QTreeWidgetItemText)->Unit(benchmark::kMicrosecond)->MinTime(0.3);

// A mouse move while the splitter is dragged: the line erased and drawn again on the grid's canvas.
// "update_pending" counts moves after which the grid had something to repaint (it must stay 0).
void SplitterMove(benchmark::State& state) {
    TObjectInspector* inspector = Inspector();
    // On the stack: g++ 12 takes a control's destroying delete for a mismatch with new.
    TCaptioned1000 object(nullptr);
    inspector->SelectObject(&object);
    TPropGrid* grid = Peek::PropGrid(inspector);
    grid->Update();
    const int y = 20;
    // The pointer is on the grid, as in a real drag; elsewhere, every move would post the grid a
    // WM_MOUSELEAVE that nothing delivers.
    if (!PointAt(grid, grid->ColWidths(0), y)) state.SkipWithError("no window under the grid");
    grid->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(grid->ColWidths(0), y));
    int n = 0;
    for (auto _ : state) {
        const int x = n++ % 2 ? 100 : 140;
        grid->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y));
    }
    // Nothing paints during the loop, so whatever a move invalidated would still be pending here.
    RECT r;
    state.counters["update_pending"] = GetUpdateRect(grid->Handle(), &r, FALSE) ? 1 : 0;
    grid->Perform(WM_LBUTTONUP, 0, MAKELPARAM(100, y));
    grid->SetColWidths(0, 98);
    Drop(inspector);
}
BENCHMARK(SplitterMove)->Unit(benchmark::kMicrosecond)->MinTime(0.3);

// The reference: drawing one splitter line.
void SplitterOneLine(benchmark::State& state) {
    TObjectInspector* inspector = Inspector();
    // On the stack: g++ 12 takes a control's destroying delete for a mismatch with new.
    TCaptioned1000 object(nullptr);
    inspector->SelectObject(&object);
    TPropGrid* grid = Peek::PropGrid(inspector);
    grid->Update();
    for (auto _ : state)
        grid->DrawSizingLine(120);
    Drop(inspector);
}
BENCHMARK(SplitterOneLine)->Unit(benchmark::kMicrosecond)->MinTime(0.3);

// The release on a colour row's drop-down button until the list's first paint is done; the list is
// closed again outside the timing.
void OpenColourDropDown(benchmark::State& state) {
    TObjectInspector* inspector = Inspector();
    TColored object;
    inspector->SelectObject(&object);
    TPropGrid* grid = Peek::PropGrid(inspector);
    grid->SetRow(LineOf(grid, "Color"));
    TPropInplaceEditor* editor = grid->Editor();
    const LPARAM button = MAKELPARAM(editor->Width() - Peek::ButtonWidth(editor) / 2, editor->Height() / 2);
    QCoreApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        editor->Perform(WM_LBUTTONDOWN, MK_LBUTTON, button);
        state.ResumeTiming();
        editor->Perform(WM_LBUTTONUP, 0, button);
        UpdateWindow(Peek::PopupList(editor)->Handle());
        QCoreApplication::processEvents();
        state.PauseTiming();
        if (!Peek::PopupList(editor)->Shown()) state.SkipWithError("the list did not open");
        Peek::PopupList(editor)->CloseUp(false);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["items"] = Peek::PopupList(editor)->Items()->Count();
    Drop(inspector);
}
BENCHMARK(OpenColourDropDown)->Unit(benchmark::kMicrosecond)->MinTime(0.3);

// The baseline: a QComboBox of the same colour names with colour icons opening its pop-up.
void QComboBoxOpen(benchmark::State& state) {
    TColored object;
    Inspector()->SelectObject(&object);
    TPropGrid* grid = Peek::PropGrid(Inspector());
    grid->SetRow(LineOf(grid, "Color"));
    TStrings* names = Peek::PopupList(grid->Editor())->Items();
    QComboBox combo;
    combo.resize(120, 20);
    for (int i = 0; i < names->Count(); ++i) {
        QPixmap swatch(16, 16);
        const COLORREF c = ColorToRGB(StringToColor(names->Strings(i)));
        swatch.fill(QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
        combo.addItem(QIcon(swatch), QString::fromStdString(names->Strings(i)));
    }
    combo.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        combo.showPopup();
        QCoreApplication::processEvents();
        state.PauseTiming();
        combo.hidePopup();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["items"] = combo.count();
    Drop(Inspector());
}
BENCHMARK(QComboBoxOpen)->Unit(benchmark::kMicrosecond)->MinTime(0.3);

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QApplication::setEffectEnabled(Qt::UI_AnimateCombo, false);
    Application->Initialize();
    DsgnIntfInitialization();
    ObjInspInitialization();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete Inspector();
    delete Host();
    ObjInspFinalization();
    DsgnIntfFinalization();
    return 0;
}
