// The pop-up value list beside Qt's own widgets measured in the same run: dropping a 20-item colour list
// down until its first complete paint (against a QComboBox with colour icons opening its pop-up), and one
// search keystroke in a list of 10,000 items until the selection is repainted (against QListWidget's
// findItems, setCurrentItem and the repaint).
#include "objinsp/drawers.h"
#include "objinsp/registrations.h"
#include "platform/designer/startup.h"
#include "platform/forms/forms.h"
#include "platform/windows/gdi.h"
#include "popctrls/popctrls.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPixmap>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace tavrin;

namespace {

const std::vector<std::string>& ColourNames() {
    static const std::vector<std::string> names = {
        "clBlack",  "clMaroon", "clGreen",         "clOlive",           "clNavy",
        "clPurple", "clTeal",   "clGray",          "clSilver",          "clRed",
        "clLime",   "clYellow", "clBlue",          "clFuchsia",         "clAqua",
        "clWhite",  "clInfoBk", "clActiveCaption", "clInactiveCaption", "clBtnFace"};
    return names;
}

// The searched list: 10,000 items, the last one the only one beginning with z, so one keystroke scans
// them all and scrolls to the end.
std::vector<std::string> SearchNames() {
    std::vector<std::string> names;
    char buf[16];
    for (int i = 0; i < 9999; ++i) {
        std::snprintf(buf, sizeof buf, "item%05d", i);
        names.emplace_back(buf);
    }
    names.emplace_back("zeta");
    return names;
}

// A form with an edit and a pop-up list under it, shown for the whole run.
struct TScene {
    TForm* Form;
    TEdit* Edit;
    TPopupListbox* List;
    TScene() {
        Form = NewForm<TForm>();
        Form->SetBounds(100, 100, 400, 300);
        Edit = new TEdit(Form);
        Edit->SetParent(Form);
        Edit->SetBounds(10, 10, 200, 24);
        List = new TPopupListbox(Form);
        List->SetParent(Form);
        Form->Show();
        Edit->SetFocus();
        QCoreApplication::processEvents();
    }
    ~TScene() {
        List->SetOnDrawItem(TDrawItemEvent());
        delete Form;
    }
    TPoint Under() { return Edit->ClientToScreen(TPoint{0, 0}); }
};

// PopupAt of the colour list with its swatches until the first paint is done; closed outside the timing.
void PopupAtColourList(benchmark::State& state) {
    TScene scene;
    for (const std::string& s : ColourNames())
        scene.List->Items()->Add(s);
    scene.List->SetOnDrawItem(DrawerClassOf<TColorDrawer>()->DrawItemEvent());
    HWND edit = scene.Edit->Handle();
    for (auto _ : state) {
        scene.List->PopupAt(scene.Edit, edit, scene.Under(), 24, 200, 8 * 16 + 2);
        UpdateWindow(scene.List->Handle());
        QCoreApplication::processEvents();
        state.PauseTiming();
        if (!scene.List->Shown()) state.SkipWithError("the list did not open");
        scene.List->CloseUp(false);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["items"] = scene.List->Items()->Count();
}
BENCHMARK(PopupAtColourList)->Unit(benchmark::kMicrosecond)->MinTime(0.3);

// The baseline: a QComboBox of the same 20 names with colour icons opening its pop-up and painting it.
void QComboBoxColourPopup(benchmark::State& state) {
    QComboBox combo;
    combo.resize(200, 24);
    for (const std::string& s : ColourNames()) {
        QPixmap swatch(16, 14);
        const COLORREF c = ColorToRGB(StringToColor(s));
        swatch.fill(QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
        combo.addItem(QIcon(swatch), QString::fromStdString(s));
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
}
BENCHMARK(QComboBoxColourPopup)->Unit(benchmark::kMicrosecond)->MinTime(0.3);

// One typed character (its WM_CHAR through the edit's hooked procedure) selecting the last of 10,000
// items, until the scrolled list is repainted; the search and the scroll are reset outside the timing.
void SearchKeystroke10000(benchmark::State& state) {
    TScene scene;
    std::vector<std::string> names = SearchNames();
    scene.List->Items()->BeginUpdate();
    for (const std::string& s : names)
        scene.List->Items()->Add(s);
    scene.List->Items()->EndUpdate();
    HWND edit = scene.Edit->Handle();
    scene.List->PopupAt(scene.Edit, edit, scene.Under(), 24, 200, 8 * 16 + 2);
    UpdateWindow(scene.List->Handle());
    QCoreApplication::processEvents();
    for (auto _ : state) {
        SendMessageA(edit, WM_CHAR, 'z', 1);
        UpdateWindow(scene.List->Handle());
        QCoreApplication::processEvents();
        state.PauseTiming();
        if (scene.List->ItemIndex() != 9999) state.SkipWithError("the search did not find the item");
        SendMessageA(edit, WM_CHAR, 8, 1);
        scene.List->SetTopIndex(0);
        UpdateWindow(scene.List->Handle());
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    scene.List->CloseUp(false);
    state.counters["items"] = scene.List->Items()->Count();
}
BENCHMARK(SearchKeystroke10000)->Unit(benchmark::kMicrosecond)->MinTime(0.3);

// The baseline: QListWidget::findItems, setCurrentItem (which scrolls to it) and the repaint, on the
// same items in a list as large.
void QListWidgetFindItems10000(benchmark::State& state) {
    QListWidget list;
    list.resize(200, 8 * 16 + 2);
    for (const std::string& s : SearchNames())
        list.addItem(QString::fromStdString(s));
    list.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        QList<QListWidgetItem*> found = list.findItems(QStringLiteral("z"), Qt::MatchStartsWith);
        if (!found.isEmpty()) list.setCurrentItem(found.first());
        list.viewport()->repaint();
        QCoreApplication::processEvents();
        state.PauseTiming();
        if (list.currentRow() != 9999) state.SkipWithError("findItems did not find the item");
        list.setCurrentRow(0);
        list.scrollToTop();
        list.viewport()->repaint();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["items"] = list.count();
}
BENCHMARK(QListWidgetFindItems10000)->Unit(benchmark::kMicrosecond)->MinTime(0.3);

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
    ObjInspFinalization();
    DsgnIntfFinalization();
    return 0;
}
