// Grids: cell geometry and hit tests, the current cell moved by code, keys and the mouse through
// SelectCell, scrolling and the vertical scroll bar, painting of cells, lines and the empty area, and the
// in-place editor placed over the current cell and reporting its text.
#include "platform/forms/grids.h"
#include "tests/forms/support.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace tavrin;

using namespace forms_test;

namespace {

QRgb Rgb(TColor c) {
    // A TColor may name a system colour, so it is resolved first. COLORREF keeps red in its lowest
    // byte and QRgb in its third, hence the repacking; qRgb also sets alpha to 255, as in the
    // opaque pixels it is compared with.
    COLORREF ref = ColorToRGB(c);
    return qRgb(GetRValue(ref), GetGValue(ref), GetBValue(ref));
}

// A grid whose cells have texts "c<col>r<row>", that refuses the cells it is told to and records what
// the editor reports.
class TTestGrid : public TDrawGrid {
    T_CLASS(TTestGrid, TDrawGrid)
public:
    explicit TTestGrid(TComponent* owner) : TDrawGrid(owner) {}

    std::set<std::pair<int, int>> Refused;
    std::vector<std::string> Reported; // "c,r=text"
    int Asked = 0;
    int WidthsChanged = 0;

    using TCustomGrid::CanEditShow;

protected:
    bool SelectCell(int col, int row) override {
        // Counted before the answer, so a test can tell a refused move from one that was never
        // tried. The base class is not asked about a refused cell.
        ++Asked;
        return !Refused.count({col, row}) && TDrawGrid::SelectCell(col, row);
    }
    std::string GetEditText(int col, int row) override {
        return "c" + std::to_string(col) + "r" + std::to_string(row);
    }
    // Records without storing: GetEditText goes on giving the generated text, so a cell entered
    // again shows "c1r4", not what was typed.
    void SetEditText(int col, int row, const std::string& value) override {
        Reported.push_back(std::to_string(col) + "," + std::to_string(row) + "=" + value);
    }
    void ColWidthsChanged() override {
        ++WidthsChanged;
        TDrawGrid::ColWidthsChanged();
    }
};

// Counts double clicks and paints chosen cells in chosen colours.
struct TGridEvents {
    int DoubleClicks = 0;
    // Each entry is a cell, column first, and its colour. Cells not listed are left as the grid
    // drew them.
    std::vector<std::pair<std::pair<int, int>, TColor>> Paint;
    void DblClick(TObject*) { ++DoubleClicks; }
    void DrawCell(TObject* sender, int col, int row, TRect rect, TGridDrawState) {
        for (auto& [cell, color] : Paint)
            if (cell == std::make_pair(col, row)) {
                TCanvas* c = static_cast<TCustomGrid*>(sender)->Canvas();
                c->Brush()->SetColor(color);
                c->FillRect(rect);
            }
    }
};

class GridTest : public ::testing::Test {
protected:
    void SetUp() override {
        Form = NewForm<TForm>();
        Form->SetBounds(100, 100, 400, 300);
        Grid = new TTestGrid(Form);
        // No fixed cells, so the current cell starts at (0, 0) and x and y count from the first
        // data cell. Columns are 50 + 1 pixels apart and rows 16 + 1: 153 pixels of columns and
        // 340 of rows.
        Grid->SetFixedCols(0);
        Grid->SetFixedRows(0);
        Grid->SetColCount(3);
        Grid->SetRowCount(20);
        Grid->SetDefaultColWidth(50);
        Grid->SetDefaultRowHeight(16);
        Grid->SetScrollBars(ssVertical);
        // The border takes one pixel on each side, leaving 198 by 100 pixels: five whole rows of
        // 17, with part of a sixth.
        Grid->SetBounds(10, 10, 200, 102);
        Grid->SetParent(Form);
        Grid->SetOnDblClick(MethodOf<&TGridEvents::DblClick>(&Events));
        Grid->SetOnDrawCell(MethodOf<&TGridEvents::DrawCell>(&Events));
        Form->Show();
        Pump();
    }
    void TearDown() override { delete Form; }

    QImage Painted(HWND h) {
        // Waits until the window has nothing left to repaint; pixels read before that could be
        // from the state before the last change.
        WaitUntil([&] {
            RECT r;
            return !GetUpdateRect(h, &r, FALSE);
        });
        return ClientPixels(h);
    }
    void Edit() {
        // Always-show puts the editor over the current cell at once, and SetFocus passes the focus
        // on to it. The options are added to the current ones, so the others stay as they are.
        Grid->SetOptions(Grid->Options() + TGridOptions{goEditing, goAlwaysShowEditor});
        Grid->SetFocus();
        ASSERT_NE(Grid->InplaceEditor(), nullptr);
    }
    // Asked for anew at each call, since an editor can be destroyed and replaced while the grid
    // lives.
    HWND EditorHandle() { return Grid->InplaceEditor()->Handle(); }
    std::string EditorText() { return std::string(Grid->InplaceEditor()->Text()); }

    TForm* Form = nullptr;
    TTestGrid* Grid = nullptr;
    TGridEvents Events;
};

TEST_F(GridTest, MouseCoordFindsTheCellAndGivesMinusOneOffTheCells) {
    // Three rows end at 3 * 17 = 51, which leaves empty area inside the client rectangle to test;
    // with 20 rows there would be none.
    Grid->SetRowCount(3);
    // Cells are 50 × 16 with a one-pixel line after each; a point on a line belongs to the cell before.
    struct {
        int X, Y;
        TGridCoord Cell;
    } cases[] = {
        {0, 0, {0, 0}},     {49, 15, {0, 0}},   {50, 16, {0, 0}},   {51, 17, {1, 1}},  {152, 50, {2, 2}},
        {10, 51, {-1, -1}}, {10, 90, {-1, -1}}, {153, 5, {-1, -1}}, {-1, 5, {-1, -1}}, {5, -1, {-1, -1}},
    };
    for (auto& c : cases) {
        TGridCoord got = Grid->MouseCoord(c.X, c.Y);
        EXPECT_EQ(got.X, c.Cell.X) << c.X << "," << c.Y;
        EXPECT_EQ(got.Y, c.Cell.Y) << c.X << "," << c.Y;
    }
    // Column 1 starts at 51 and row 2 at 2 * 17 = 34. Right and bottom are exclusive and leave out
    // the line. A column past the last gives an empty rectangle.
    EXPECT_EQ(Grid->CellRect(1, 2), Rect(51, 34, 101, 50));
    EXPECT_EQ(Grid->CellRect(3, 0), TRect{});
}

TEST_F(GridTest, RefusedCellLeavesCurrentCellEditorAndTextUnchanged) {
    Edit();
    Grid->SetRow(2);
    Grid->SetCol(1);
    // Text that differs from the cell's own "c1r2": if a refused move reloaded the editor, it
    // would show.
    Type(EditorHandle(), "xy");
    ASSERT_EQ(EditorText(), "xy");
    TRect bounds = Grid->InplaceEditor()->BoundsRect();
    ASSERT_EQ(bounds, Grid->CellRect(1, 2));
    size_t reported = Grid->Reported.size();

    // The five targets seen from the current cell (1, 2): Down and row 3 give (1, 3), Up gives (1,
    // 1), column 2 gives (2, 2), and the press at y 4 * 17 + 5 = 73 hits (0, 4).
    Grid->Refused = {{1, 3}, {1, 1}, {2, 2}, {0, 4}};
    struct {
        const char* Way;
        std::function<void()> Act;
    } ways[] = {
        {"Row from code", [&] { Grid->SetRow(3); }},
        {"Col from code", [&] { Grid->SetCol(2); }},
        {"Down in the editor", [&] { Key(EditorHandle(), Qt::Key_Down); }},
        {"Up in the editor", [&] { Key(EditorHandle(), Qt::Key_Up); }},
        {"press on the cell", [&] { Click(Grid->Handle(), QPoint(10, 4 * 17 + 5)); }},
    };
    for (auto& w : ways) {
        int asked = Grid->Asked;
        w.Act();
        // Without this check an input that never reached the grid would pass as a refusal.
        EXPECT_GT(Grid->Asked, asked) << w.Way;
        EXPECT_EQ(Grid->Row(), 2) << w.Way;
        EXPECT_EQ(Grid->Col(), 1) << w.Way;
        EXPECT_TRUE(Grid->EditorMode()) << w.Way;
        EXPECT_TRUE(Grid->InplaceEditor()->BoxShown()) << w.Way;
        EXPECT_EQ(Grid->InplaceEditor()->BoundsRect(), bounds) << w.Way;
        EXPECT_EQ(EditorText(), "xy") << w.Way;
        EXPECT_TRUE(Grid->InplaceEditor()->Modified()) << w.Way;
        EXPECT_EQ(Grid->Reported.size(), reported) << w.Way;
    }
    // An accepted move takes the editor along and loads the new cell's text.
    Grid->SetRow(4);
    EXPECT_EQ(Grid->InplaceEditor()->BoundsRect(), Grid->CellRect(1, 4));
    EXPECT_EQ(EditorText(), "c1r4");
    EXPECT_FALSE(Grid->InplaceEditor()->Modified());
}

TEST_F(GridTest, EditorReportsEveryChangeAndItsHidingToSetEditText) {
    Edit();
    Grid->SetRow(1);
    // Loading the cell's own text is no change of the user's.
    EXPECT_EQ(EditorText(), "c0r1");
    EXPECT_TRUE(Grid->Reported.empty());
    // The loaded text is selected, so the first character replaces "c0r1" and is reported as "a".
    Type(EditorHandle(), "ab");
    Key(EditorHandle(), Qt::Key_Backspace, "\b");
    Grid->InplaceEditor()->SetSel(0, 1);
    Grid->InplaceEditor()->SetSelText("xyz");
    EXPECT_TRUE(Grid->InplaceEditor()->Modified());
    Grid->HideEditor();
    // Four changes and then the hiding, which reports the final text once more, hence "xyz" twice.
    EXPECT_EQ(Grid->Reported, (std::vector<std::string>{"0,1=a", "0,1=ab", "0,1=a", "0,1=xyz", "0,1=xyz"}));
    EXPECT_FALSE(Grid->EditorMode());
    EXPECT_FALSE(Grid->InplaceEditor()->BoxShown());
    // Hidden while it had the focus, the editor gives it back to the grid.
    EXPECT_TRUE(Grid->Focused());
}

TEST_F(GridTest, AlwaysShowEditorPlacesTheEditorOverTheCurrentCell) {
    auto* other = new TDrawGrid(Form);
    other->SetBounds(220, 10, 100, 100);
    other->SetParent(Form);
    other->SetFocus();
    EXPECT_FALSE(Grid->EditorMode());
    Grid->SetOptions(Grid->Options() + TGridOptions{goEditing, goAlwaysShowEditor});
    EXPECT_TRUE(Grid->EditorMode());
    TInplaceEdit* editor = Grid->InplaceEditor();
    ASSERT_NE(editor, nullptr);
    // Shown without the focus, as the option says.
    EXPECT_FALSE(Grid->Focused());
    EXPECT_TRUE(editor->BoxShown());
    EXPECT_EQ(editor->BoundsRect(), Grid->CellRect(0, 0));
    EXPECT_EQ(EditorText(), "c0r0");
    struct {
        int Col, Row;
    } moves[] = {{1, 0}, {1, 3}, {2, 5}};
    for (auto& m : moves) {
        Grid->SetCol(m.Col);
        Grid->SetRow(m.Row);
        EXPECT_EQ(editor->BoundsRect(), Grid->CellRect(m.Col, m.Row));
        EXPECT_EQ(EditorText(), "c" + std::to_string(m.Col) + "r" + std::to_string(m.Row));
    }
    // The box: no border, one line in the multi-line style, no tab stop; its text starts 2 pixels in.
    LONG_PTR style = GetWindowLongA(editor->Handle(), GWL_STYLE);
    EXPECT_TRUE(style & ES_MULTILINE);
    EXPECT_FALSE(style & WS_BORDER);
    EXPECT_FALSE(style & WS_TABSTOP);
    RECT format;
    SendMessageA(editor->Handle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    // Two pixels are kept free at the left, top and right, none at the bottom.
    EXPECT_EQ(format, Rect(2, 2, editor->Width() - 2, editor->Height()));
    // The grid's focus goes on to the editor, and the grid stays the form's focused control.
    Grid->SetFocus();
    // The two kinds of focus differ here: the window focus is in the editor, while the form still
    // names the grid as its active control.
    EXPECT_EQ(GetFocus(), editor->Handle());
    EXPECT_EQ(Form->ActiveControl(), Grid);
    other->SetFocus();
    Click(editor->Handle(), QPoint(5, 5));
    EXPECT_EQ(GetFocus(), editor->Handle());
    EXPECT_EQ(Form->ActiveControl(), Grid);
}

TEST_F(GridTest, KeysMoveTheCurrentCellAndScrollAtTheBottom) {
    Grid->SetFocus();
    ASSERT_EQ(Grid->VisibleRowCount(), 5); // 100 client pixels of 17-pixel rows
    int maxTop = 20 - 5;
    auto press = [&](int key, bool ctrl) {
        Key(Grid->Handle(), key, QString(), ctrl ? Qt::ControlModifier : Qt::NoModifier);
    };
    // Each step starts where the last one ended. Row 5 is the first that does not fit below top
    // row 0, so the top becomes 1. Page Down moves row and top by the five visible rows, 5 to 10
    // and 2 to 7. At the last column Right changes nothing, nor does Up at the first row.
    struct {
        int Key;
        bool Ctrl;
        int Row, Col, Top;
    } steps[] = {
        {Qt::Key_Down, false, 1, 0, 0},      {Qt::Key_Down, false, 2, 0, 0},
        {Qt::Key_Down, false, 3, 0, 0},      {Qt::Key_Down, false, 4, 0, 0},
        {Qt::Key_Down, false, 5, 0, 1},      {Qt::Key_Down, false, 6, 0, 2},
        {Qt::Key_Right, false, 6, 1, 2},     {Qt::Key_Up, false, 5, 1, 2},
        {Qt::Key_PageDown, false, 10, 1, 7}, {Qt::Key_End, false, 10, 2, 7},
        {Qt::Key_End, true, 19, 2, maxTop},  {Qt::Key_Right, false, 19, 2, maxTop},
        {Qt::Key_PageUp, false, 14, 2, 10},  {Qt::Key_Home, false, 14, 0, 10},
        {Qt::Key_Home, true, 0, 0, 0},       {Qt::Key_Up, false, 0, 0, 0},
    };
    for (auto& s : steps) {
        press(s.Key, s.Ctrl);
        EXPECT_EQ(Grid->Row(), s.Row) << s.Key;
        EXPECT_EQ(Grid->Col(), s.Col) << s.Key;
        EXPECT_EQ(Grid->TopRow(), s.Top) << s.Key;
        EXPECT_EQ(GetScrollPos(Grid->Handle(), SB_VERT), s.Top);
    }
}

TEST_F(GridTest, RowKeysInTheEditorMoveTheGridsRow) {
    Edit();
    Key(EditorHandle(), Qt::Key_Down);
    Key(EditorHandle(), Qt::Key_Down);
    EXPECT_EQ(Grid->Row(), 2);
    EXPECT_EQ(EditorText(), "c0r2");
    // Left and Right move the caret inside the text; at its start Left belongs to the grid.
    Grid->SetCol(1);
    // End puts the caret after the last character, so Left has room to move in the text; after
    // Home it has none and the column changes from 1 to 0.
    Key(EditorHandle(), Qt::Key_End);
    Key(EditorHandle(), Qt::Key_Left);
    EXPECT_EQ(Grid->Col(), 1);
    Key(EditorHandle(), Qt::Key_Home);
    Key(EditorHandle(), Qt::Key_Left);
    EXPECT_EQ(Grid->Col(), 0);
}

TEST_F(GridTest, VerticalScrollBarShowsOnlyWhenRowsDoNotFitAndScrollsTopRow) {
    HWND h = Grid->Handle();
    int lo = 0, hi = 0;
    GetScrollRange(h, SB_VERT, &lo, &hi);
    EXPECT_EQ(lo, 0);
    // 20 rows less the 5 visible: the range ends at the largest top row.
    EXPECT_EQ(hi, 15);
    EXPECT_TRUE(GetWindowLongA(h, GWL_STYLE) & WS_VSCROLL);
    EXPECT_EQ(Grid->ClientWidth(), 198 - GetSystemMetrics(SM_CXVSCROLL));

    // Pos counts only for the thumb codes. The rows build on each other: one line to 1, a page of
    // five to 6, a thumb track ignored without the option, then 12 with it; position 3 is taken
    // even without the option. At 15 another line down stays at 15.
    struct {
        int Code, Pos;
        bool Tracking;
        int Top;
    } scrolls[] = {
        {SB_LINEDOWN, 0, false, 1},    {SB_PAGEDOWN, 0, false, 6},      {SB_THUMBTRACK, 12, false, 6},
        {SB_THUMBTRACK, 12, true, 12}, {SB_THUMBPOSITION, 3, false, 3}, {SB_BOTTOM, 0, false, 15},
        {SB_LINEDOWN, 0, false, 15},   {SB_LINEUP, 0, false, 14},       {SB_TOP, 0, false, 0},
    };
    for (auto& s : scrolls) {
        TGridOptions o = Grid->Options();
        Grid->SetOptions(s.Tracking ? o + TGridOptions{goThumbTracking} : o - TGridOptions{goThumbTracking});
        SendMessageA(h, WM_VSCROLL, MAKEWPARAM(s.Code, s.Pos), 0);
        EXPECT_EQ(Grid->TopRow(), s.Top) << s.Code;
        EXPECT_EQ(GetScrollPos(h, SB_VERT), s.Top) << s.Code;
    }
    // The current row stays where it was; the press on the bar's lower arrow scrolls one row.
    EXPECT_EQ(Grid->Row(), 0);
    // A point beyond the client width lies on the bar; five pixels above its end is the lower
    // arrow.
    Press(h, QPoint(Grid->ClientWidth() + 5, Grid->ClientHeight() - 5));
    Release(h, QPoint(Grid->ClientWidth() + 5, Grid->ClientHeight() - 5));
    EXPECT_EQ(Grid->TopRow(), 1);

    // Dragging the thumb scrolls while it moves with goThumbTracking, and at the release in any case.
    SendMessageA(h, WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
    // The bar's width serves as the height of its arrow too, so the thumb at position 0 starts
    // just below it. This point is on the thumb only while the top row is 0, so each round ends
    // with SB_TOP.
    int arrow = GetSystemMetrics(SM_CXVSCROLL);
    QPoint thumb(Grid->ClientWidth() + arrow / 2, arrow + 3);
    for (bool tracking : {true, false}) {
        TGridOptions o = Grid->Options();
        Grid->SetOptions(tracking ? o + TGridOptions{goThumbTracking} : o - TGridOptions{goThumbTracking});
        Press(h, thumb);
        Move(h, thumb + QPoint(0, 30), Qt::LeftButton);
        EXPECT_EQ(Grid->TopRow() > 0, tracking);
        Release(h, thumb + QPoint(0, 30));
        EXPECT_GT(Grid->TopRow(), 0);
        EXPECT_EQ(GetScrollPos(h, SB_VERT), Grid->TopRow());
        SendMessageA(h, WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
    }

    // The wheel scrolls three rows a notch, also through the editor that has the focus.
    SendMessageA(h, WM_MOUSEWHEEL, MAKEWPARAM(0, -120), 0);
    EXPECT_EQ(Grid->TopRow(), 3);
    // Half a notch scrolls nothing but is remembered: the second -60 completes 120 and adds three
    // rows.
    SendMessageA(h, WM_MOUSEWHEEL, MAKEWPARAM(0, -60), 0);
    EXPECT_EQ(Grid->TopRow(), 3);
    SendMessageA(h, WM_MOUSEWHEEL, MAKEWPARAM(0, -60), 0);
    EXPECT_EQ(Grid->TopRow(), 6);
    // Two notches up are six rows, back to 0. The wheel moves the view and leaves the current row
    // alone.
    SendMessageA(h, WM_MOUSEWHEEL, MAKEWPARAM(0, 240), 0);
    EXPECT_EQ(Grid->TopRow(), 0);
    EXPECT_EQ(Grid->Row(), 0);
    Edit();
    SendMessageA(EditorHandle(), WM_MOUSEWHEEL, MAKEWPARAM(0, -120), 0);
    EXPECT_EQ(Grid->TopRow(), 3);
    SendMessageA(h, WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
    Grid->SetOptions(Grid->Options() - TGridOptions{goEditing, goAlwaysShowEditor});

    // Rows that fit leave no range and no bar.
    Grid->SetRowCount(4);
    GetScrollRange(h, SB_VERT, &lo, &hi);
    EXPECT_EQ(lo, hi);
    EXPECT_FALSE(GetWindowLongA(h, GWL_STYLE) & WS_VSCROLL);
    EXPECT_EQ(Grid->TopRow(), 0);
    EXPECT_EQ(Grid->ClientWidth(), 198);
}

TEST_F(GridTest, DrawCellHandlerPaintsInItsCellAndLinesAndEmptyAreaHaveTheirColours) {
    Grid->SetRowCount(3);
    Events.Paint = {{{1, 2}, clRed}, {{2, 0}, clBlue}};
    // The grid does not know that the handler's list changed, so it has to be told to repaint.
    Grid->Invalidate();
    QImage image = Painted(Grid->Handle());
    // Cell (1, 2) is 51..100 × 34..49, cell (2, 0) is 102..151 × 0..15.
    EXPECT_EQ(image.pixel(51, 34), Rgb(clRed));
    EXPECT_EQ(image.pixel(100, 49), Rgb(clRed));
    EXPECT_EQ(image.pixel(130, 8), Rgb(clBlue));
    EXPECT_EQ(image.pixel(75, 20), Rgb(clWindow)); // cell (1, 1)
    EXPECT_EQ(image.pixel(50, 40), Rgb(clSilver)); // the line right of column 0
    EXPECT_EQ(image.pixel(75, 33), Rgb(clSilver)); // the line below row 1
    // Below the last row and right of the last column: the grid's own colour.
    struct {
        // Silver lines would vanish on a silver grid, so there they are gray.
        TColor Color, Line;
    } colours[] = {{clWindow, clSilver}, {clYellow, clSilver}, {clSilver, clGray}};
    for (auto& c : colours) {
        Grid->SetColor(c.Color);
        image = Painted(Grid->Handle());
        // Rows end at y 51 and columns at x 153, so these three points are outside the cells.
        EXPECT_EQ(image.pixel(10, 60), Rgb(c.Color));
        EXPECT_EQ(image.pixel(100, Grid->ClientHeight() - 1), Rgb(c.Color));
        EXPECT_EQ(image.pixel(170, 5), Rgb(c.Color));
        EXPECT_EQ(image.pixel(50, 40), Rgb(c.Line));
        EXPECT_EQ(image.pixel(51, 34), Rgb(clRed));
    }
}

TEST_F(GridTest, OneChangedCellRepaintsOnlyThatCell) {
    QImage before = Painted(Grid->Handle());
    // Both cells would change colour if painted again, but only (1, 1) is invalidated; (2, 2)
    // keeping its old pixel shows that the repaint was limited.
    Events.Paint = {{{1, 1}, clRed}, {{2, 2}, clBlue}};
    Grid->InvalidateCell(1, 1);
    QImage image = Painted(Grid->Handle());
    EXPECT_EQ(image.pixel(60, 20), Rgb(clRed));
    EXPECT_EQ(image.pixel(120, 40), before.pixel(120, 40)); // cell (2, 2) not repainted
}

TEST_F(GridTest, PressOnTheEditorRightAfterTheGridsClickIsADoubleClick) {
    Edit();
    struct {
        bool Soon;
        int DoubleClicks;
    } cases[] = {{true, 1}, {false, 0}};
    // A new row each round, so that the first press moves the editor both times: at y 22 for row 1
    // and y 39 for row 2.
    int row = 1;
    for (auto& c : cases) {
        Events.DoubleClicks = 0;
        QPoint cell(20, row * 17 + 5);
        Press(Grid->Handle(), cell);
        Release(Grid->Handle(), cell);
        ASSERT_EQ(Grid->Row(), row);
        // The first press has brought the editor under the pointer, so the second press of a
        // double click lands in it and not in the grid.
        ASSERT_EQ(Grid->InplaceEditor()->BoundsRect(), Grid->CellRect(0, row));
        Press(EditorHandle(), QPoint(5, 5), Qt::LeftButton, c.Soon);
        Release(EditorHandle(), QPoint(5, 5));
        EXPECT_EQ(Events.DoubleClicks, c.DoubleClicks) << c.Soon;
        ++row;
    }
}

TEST_F(GridTest, MouseSelectsAndDragsTheCurrentCell) {
    HWND h = Grid->Handle();
    Press(h, QPoint(75, 20));
    EXPECT_EQ(Grid->Row(), 1);
    EXPECT_EQ(Grid->Col(), 1);
    EXPECT_TRUE(Grid->MouseCapture());
    // x 130 is in column 2 (102..151) and y 60 in row 3 (51..66). The button is still down, so the
    // current cell follows the mouse.
    Move(h, QPoint(130, 60), Qt::LeftButton);
    EXPECT_EQ(Grid->Row(), 3);
    EXPECT_EQ(Grid->Col(), 2);
    Release(h, QPoint(130, 60));
    EXPECT_FALSE(Grid->MouseCapture());
    // A press below the last row selects nothing.
    Grid->SetRowCount(3);
    Grid->SetRow(1);
    Press(h, QPoint(20, 80));
    Release(h, QPoint(20, 80));
    EXPECT_EQ(Grid->Row(), 1);
}

TEST_F(GridTest, ColumnWidthsAndCountsKeepTheEditorAndCurrentCellInPlace) {
    Edit();
    Grid->SetRow(12);
    Grid->SetCol(1);
    int changed = Grid->WidthsChanged;
    Grid->SetColWidths(0, 98);
    // The same width again is no change, so one notification comes, not two.
    Grid->SetColWidths(0, 98);
    EXPECT_EQ(Grid->WidthsChanged, changed + 1);
    EXPECT_EQ(Grid->CellRect(1, 12).Left, 99);
    EXPECT_EQ(Grid->InplaceEditor()->BoundsRect(), Grid->CellRect(1, 12));
    // Column 3 is one past the last, and 20 fixed rows would leave no row to move in. Both are
    // refused with an exception, not clamped.
    EXPECT_THROW(Grid->SetColWidths(3, 10), EInvalidOperation);
    EXPECT_THROW(Grid->SetFixedRows(20), EInvalidOperation);
    // Fewer rows than the current row's index: the last row becomes current, the editor loads it.
    Grid->SetRowCount(6);
    EXPECT_EQ(Grid->Row(), 5);
    EXPECT_LE(Grid->TopRow(), 5);
    EXPECT_EQ(EditorText(), "c1r5");
    EXPECT_EQ(Grid->InplaceEditor()->BoundsRect(), Grid->CellRect(1, 5));
}

TEST_F(GridTest, PublishedPropertiesActOnTheLiveGrid) {
    HWND h = Grid->Handle();
    // The properties are set by name through the type information rather than by calling the
    // setters directly; the live grid must react in the same way.
    SetOrdProp(Grid, GetPropInfo(Grid, "DefaultRowHeight"), 20);
    EXPECT_EQ(Grid->CellRect(0, 1), Rect(0, 21, 50, 41));
    // Two rows of 21 pixels need 42, which fits, so the bar goes.
    SetOrdProp(Grid, GetPropInfo(Grid, "RowCount"), 2);
    EXPECT_FALSE(GetWindowLongA(h, GWL_STYLE) & WS_VSCROLL);
    SetOrdProp(Grid, GetPropInfo(Grid, "Color"), clAqua);
    EXPECT_EQ(Painted(h).pixel(10, 80), Rgb(clAqua));
    SetOrdProp(Grid, GetPropInfo(Grid, "Options"), TGridOptions{goEditing, goAlwaysShowEditor}.Bits());
    EXPECT_TRUE(Grid->EditorMode());
    ASSERT_NE(Grid->InplaceEditor(), nullptr);
    EXPECT_TRUE(Grid->InplaceEditor()->BoxShown());
    SetOrdProp(Grid, GetPropInfo(Grid, "ScrollBars"), ssNone);
    // 30 rows of 21 pixels do not fit, but with ssNone there is still no bar.
    SetOrdProp(Grid, GetPropInfo(Grid, "RowCount"), 30);
    EXPECT_FALSE(GetWindowLongA(Grid->Handle(), GWL_STYLE) & WS_VSCROLL);
    const TPropInfo* options = GetPropInfo(Grid, "Options");
    EXPECT_EQ(SetToString(options->PropType(), uint32_t(GetOrdProp(Grid, options))),
              "[goEditing,goAlwaysShowEditor]");
}

} // namespace

namespace {

// The two-column grid of a property list: no fixed cells, the name column never current.
class TValueGrid : public TDrawGrid {
    T_CLASS(TValueGrid, TDrawGrid)
public:
    explicit TValueGrid(TComponent* owner) : TDrawGrid(owner) {
        SetScrollBars(ssVertical);
        SetVisible(false);
        SetFixedRows(0);
        SetFixedCols(0);
        SetColCount(2);
        SetDefaultRowHeight(16);
        SetOptions(Options() - TGridOptions{goRowSizing} +
                   TGridOptions{goColSizing, goEditing, goAlwaysShowEditor, goThumbTracking});
        SetColWidths(0, 98);
        SetDefaultDrawing(false);
        SetColor(clBtnFace);
    }
    std::vector<std::string> Written;

protected:
    // Judges moves, not the start: the current cell is (0, 0) at first, and the user of the grid
    // has to call SetCol(1) once. After that no move leads back to column 0.
    bool SelectCell(int col, int) override { return col == 1; }
    std::string GetEditText(int, int row) override { return "value " + std::to_string(row); }
    void SetEditText(int, int row, const std::string& value) override {
        Written.push_back(std::to_string(row) + "=" + value);
    }
};

TEST_F(GridTest, ValueColumnGridShowsItsEditorOverTheValueCellAndNeverGoesToColumnZero) {
    auto* grid = new TValueGrid(Form);
    grid->SetBounds(10, 120, 250, 120);
    grid->SetParent(Form);
    EXPECT_TRUE(grid->EditorMode());
    EXPECT_EQ(grid->Col(), 0);
    EXPECT_EQ(grid->Row(), 0);

    grid->SetRowCount(30);
    grid->Show();
    grid->SetCol(1);
    grid->SetFocus();
    TInplaceEdit* editor = grid->InplaceEditor();
    ASSERT_NE(editor, nullptr);
    // 99 is the width 98 of the name column plus its line; the right edge is 99 plus the default
    // width of 64.
    EXPECT_EQ(editor->BoundsRect(), Rect(99, 0, 163, 16));
    EXPECT_EQ(std::string(editor->Text()), "value 0");
    int lo = 0, hi = 0;
    GetScrollRange(grid->Handle(), SB_VERT, &lo, &hi);
    EXPECT_NE(lo, hi);

    // With the caret at the start, Left is passed to the grid, which asks SelectCell for column 0
    // and is refused.
    Key(editor->Handle(), Qt::Key_Home);
    Key(editor->Handle(), Qt::Key_Left);
    EXPECT_EQ(grid->Col(), 1);
    for (int i = 0; i < 8; ++i)
        Key(editor->Handle(), Qt::Key_Down);
    EXPECT_EQ(grid->Row(), 8);
    // Row 8 is the last whole row in view, so the top lies the visible count less one above it.
    EXPECT_EQ(grid->TopRow(), 8 - grid->VisibleRowCount() + 1);
    EXPECT_EQ(editor->BoundsRect(), grid->CellRect(1, 8));
    EXPECT_EQ(std::string(editor->Text()), "value 8");
    // A click in the name column is refused: the current cell and the editor stay.
    Click(grid->Handle(), QPoint(20, 5));
    EXPECT_EQ(grid->Col(), 1);
    EXPECT_EQ(grid->Row(), 8);

    // Without default drawing only the lines and the empty area are the grid's: grey lines on a
    // button-face grid.
    grid->SetRowCount(3);
    QImage image = Painted(grid->Handle());
    // The line colour depends on the system colours: where the button face is itself silver, the
    // lines turn gray to stay visible.
    EXPECT_EQ(image.pixel(98, 5), Rgb(ColorToRGB(clBtnFace) == ColorToRGB(clSilver) ? clGray : clSilver));
    EXPECT_EQ(image.pixel(30, 100), Rgb(clBtnFace));
    GetScrollRange(grid->Handle(), SB_VERT, &lo, &hi);
    EXPECT_EQ(lo, hi);
}

} // namespace

namespace {

TEST_F(GridTest, EdgesInTheFixedCellsSizeColumnsAndRowsWhenTheOptionsAllow) {
    Grid->SetFixedRows(1);
    Grid->SetFixedCols(1);
    HWND h = Grid->Handle();
    struct {
        const char* What;
        TGridOptions Options;
        QPoint From, To;
        int Col0, Row0, Row1;
    } cases[] = {
        // Column 0's right edge is at x 50, row 0's lower edge at y 16.
        {"column edge in the fixed row", {goColSizing}, {51, 8}, {81, 8}, 80, 16, 16},
        {"row edge in the fixed column", {goRowSizing}, {20, 16}, {20, 30}, 50, 30, 16},
        {"column edge without the option", {}, {50, 8}, {80, 8}, 50, 16, 16},
        {"column edge below the fixed rows", {goColSizing}, {50, 25}, {80, 25}, 50, 16, 16},
        {"dragged to nothing", {goColSizing}, {50, 8}, {-30, 8}, 0, 16, 16},
    };
    // Header cells are raised: light top and left edges, shadowed bottom and right, black lines.
    QImage image = Painted(h);
    EXPECT_EQ(image.pixel(0, 0), Rgb(clBtnHighlight));
    EXPECT_EQ(image.pixel(49, 15), Rgb(clBtnShadow));
    EXPECT_EQ(image.pixel(25, 8), Rgb(clBtnFace));
    EXPECT_EQ(image.pixel(50, 8), Rgb(clWindowText));
    EXPECT_EQ(image.pixel(75, 16), Rgb(clWindowText));
    for (auto& c : cases) {
        // The size setters undo the drag of the case before. A drag adds its distance to the size:
        // 81 - 51 = 30 makes 80, 30 - 16 = 14 makes 30, and -30 - 50 = -80 would make -30, which
        // stops at 0.
        Grid->SetDefaultColWidth(50);
        Grid->SetDefaultRowHeight(16);
        Grid->SetOptions(c.Options);
        Press(h, c.From);
        Move(h, c.To, Qt::LeftButton);
        Release(h, c.To);
        EXPECT_EQ(Grid->ColWidths(0), c.Col0) << c.What;
        EXPECT_EQ(Grid->RowHeights(0), c.Row0) << c.What;
        EXPECT_EQ(Grid->RowHeights(1), c.Row1) << c.What;
    }
}

} // namespace

namespace {

TEST_F(GridTest, AnEditorDestroyedBeforeItsGridIsForgottenAndMadeAgain) {
    Edit();
    TInplaceEdit* first = Grid->InplaceEditor();
    // The grid has to drop its pointer when this happens, or the next move would use a dead
    // object; SetRow below then makes a new editor.
    delete first;
    EXPECT_EQ(Grid->InplaceEditor(), nullptr);
    Grid->SetRow(3);
    ASSERT_NE(Grid->InplaceEditor(), nullptr);
    EXPECT_EQ(std::string(Grid->InplaceEditor()->Text()), "c0r3");
    EXPECT_EQ(Grid->InplaceEditor()->BoundsRect(), Grid->CellRect(0, 3));
}

} // namespace

namespace {

// An editor as a descendant makes one: a red strip drawn at its right, kept clear of the text, and its
// own double-click handler.
class TGridStripEdit : public TInplaceEdit {
    T_CLASS(TGridStripEdit, TInplaceEdit)
public:
    explicit TGridStripEdit(TComponent* owner) : TInplaceEdit(owner) {}
    static void DeclareMessages(TMessageTable<TGridStripEdit>& t) {
        t.On<&TGridStripEdit::WMPaint>(WM_PAINT).On<&TGridStripEdit::WMLButtonDblClk>(WM_LBUTTONDBLCLK);
    }
    static constexpr int Strip = 16;
    int Loads = 0;
    int DoubleClicks = 0;

protected:
    void UpdateContents() override {
        ++Loads;
        TInplaceEdit::UpdateContents();
    }
    void BoundsChanged() override {
        // The text gets the usual two pixels, less the strip at the right. EM_SETRECTNP sets the
        // rectangle without repainting. The rectangle depends on the width, so it is set anew when
        // the bounds change.
        RECT r{2, 2, Width() - 2 - Strip, Height()};
        SendMessageA(Handle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
    }
    void PaintWindow(HDC dc) override {
        // The strip is painted first and then cut out of the clip region, so the inherited
        // painting cannot cover it. The brush belongs to this method and is deleted once used.
        RECT strip{Width() - Strip, 0, Width(), Height()};
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(dc, &strip, red);
        DeleteObject(red);
        ExcludeClipRect(dc, strip.Left, strip.Top, strip.Right, strip.Bottom);
        TInplaceEdit::PaintWindow(dc);
    }
    void WMPaint(TWMPaint& msg) { PaintHandler(msg); }
    void WMLButtonDblClk(TWMMouse& msg) {
        ++DoubleClicks;
        TInplaceEdit::WMLButtonDblClk(msg);
    }
};

class TStripGrid : public TTestGrid {
    T_CLASS(TStripGrid, TTestGrid)
public:
    explicit TStripGrid(TComponent* owner) : TTestGrid(owner) {}

protected:
    // The grid calls this when it needs its editor; the editor is owned by the grid and so freed
    // with it.
    TInplaceEdit* CreateEditor() override { return new TGridStripEdit(this); }
};

TEST_F(GridTest, ADescendantEditorPaintsOverTheBoxAndGetsTheDoubleClick) {
    auto* grid = new TStripGrid(Form);
    grid->SetBounds(10, 130, 200, 100);
    grid->SetDefaultColWidth(80);
    grid->SetOptions(grid->Options() + TGridOptions{goEditing, goAlwaysShowEditor});
    grid->SetParent(Form);
    grid->SetFocus();
    auto* editor =
        Is<TGridStripEdit>(grid->InplaceEditor()) ? static_cast<TGridStripEdit*>(grid->InplaceEditor()) : nullptr;
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Grid(), grid);
    // One load for the first cell and one more for the move below: a higher count would mean the
    // text is fetched needlessly.
    EXPECT_EQ(editor->Loads, 1);
    grid->SetRow(2);
    EXPECT_EQ(editor->Loads, 2);
    // This grid keeps its default fixed row and column, so the current cell starts at (1, 1).
    EXPECT_EQ(std::string(editor->Text()), "c1r2");

    RECT format;
    SendMessageA(editor->Handle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    EXPECT_EQ(format.Right, editor->Width() - 2 - TGridStripEdit::Strip);
    QImage image = Painted(editor->Handle());
    EXPECT_EQ(image.pixel(editor->Width() - 5, 5), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(editor->Width() - TGridStripEdit::Strip - 1, editor->Height() - 1), Rgb(clWindow));

    QPoint cell(100, 3 * 25 + 5); // column 1, row 3
    // Columns are 81 apart, so x 100 is in column 1; rows are 25 apart, so y 80 is in row 3. The
    // editor comes there with the first press and gets the second.
    Press(grid->Handle(), cell);
    Release(grid->Handle(), cell);
    ASSERT_EQ(grid->Row(), 3);
    Press(editor->Handle(), QPoint(5, 5), Qt::LeftButton, true);
    Release(editor->Handle(), QPoint(5, 5));
    EXPECT_EQ(editor->DoubleClicks, 1);
    EXPECT_EQ(Events.DoubleClicks, 0); // the other grid's
}

} // namespace

namespace {

TEST(GridBeforeShow, AlwaysShowEditorSetBeforeTheFormsFirstShowIsOnScreenAfterIt) {
    // Options set while the form has never been shown: the editor must come up with the form.
    struct Case {
        const char* Name;
        bool HandleFirst; // the grid's window made before the options are set
    };
    const Case cases[] = {{"no window yet", false}, {"window made", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto* form = NewForm<TForm>();
        form->SetBounds(100, 100, 400, 300);
        auto* grid = new TDrawGrid(form);
        grid->SetParent(form);
        grid->SetBounds(10, 10, 200, 100);
        if (c.HandleFirst) grid->HandleNeeded();
        grid->SetOptions(grid->Options() + TGridOptions{goEditing, goAlwaysShowEditor});
        form->Show();
        Pump();
        TInplaceEdit* editor = grid->InplaceEditor();
        ASSERT_NE(editor, nullptr);
        // Visibility is asked at several levels, since they can differ: the control, the window
        // handle and, last, the Qt widget.
        EXPECT_TRUE(editor->Visible());
        EXPECT_TRUE(editor->BoxShown());
        EXPECT_TRUE(IsWindowVisible(editor->Handle()));
        EXPECT_EQ(editor->BoundsRect(), grid->CellRect(1, 1));
        EXPECT_TRUE(WidgetOf(editor->Handle())->isVisible());
        // Each case needs a form that has never been shown, so it gets its own.
        delete form;
    }
}

} // namespace
