// The grid's own mouse and keyboard handling, driven by Qt input on the grid's window: the splitter,
// expand glyphs, check boxes, row selection by press and drag, double clicks, and where typed text
// reaches the property.
#include "objinsp/inplace.h"
#include "objinsp/window.h"
#include "platform/windows/imm.h"
#include "tests/forms/support.h"
#include "tests/objinsp/access.h"

#include <QFont>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tavrin;

using namespace forms_test;

namespace {

T_ENUM(TMood, mdCalm, mdHappy, mdGrumpy)

// Lines in declaration order: 0 Name, 1 Tag, 2 Enabled, 3 Font, 4 Caption, 5..14 A0..A9, 15 Color,
// 16 Mood, 17 Cursor, 18 Flag. A8 edits in a dialog and A9 has no button; both count their Edit calls.
// Flag's edit action always fails.
class TWidget : public TComponent {
    T_CLASS(TWidget, TComponent)
    static void DeclareProperties(TPublish<TWidget>& p);

public:
    explicit TWidget(TComponent* owner = nullptr) : TComponent(owner) {}
    TFont* Font() const { return FFont.get(); }
    void SetFont(TFont* value) { FFont->Assign(value); }

    bool Enabled = true;
    TCaption Caption = "Cap";
    int A0 = 0, A1 = 0, A2 = 0, A3 = 0, A4 = 0, A5 = 0, A6 = 0, A7 = 0, A8 = 0, A9 = 0;
    TColor Color = clBlack;
    TMood Mood = mdCalm;
    TCursor Cursor = crDefault;
    bool Flag = false;

private:
    std::unique_ptr<TFont> FFont = std::make_unique<TFont>();
};

void TWidget::DeclareProperties(TPublish<TWidget>& p) {
    p.Property("Enabled", &TWidget::Enabled)
        .Property("Font", &TWidget::Font, &TWidget::SetFont)
        .Property("Caption", &TWidget::Caption)
        .Property("A0", &TWidget::A0)
        .Property("A1", &TWidget::A1)
        .Property("A2", &TWidget::A2)
        .Property("A3", &TWidget::A3)
        .Property("A4", &TWidget::A4)
        .Property("A5", &TWidget::A5)
        .Property("A6", &TWidget::A6)
        .Property("A7", &TWidget::A7)
        .Property("A8", &TWidget::A8)
        .Property("A9", &TWidget::A9)
        .Property("Color", &TWidget::Color)
        .Property("Mood", &TWidget::Mood)
        .Property("Cursor", &TWidget::Cursor)
        .Property("Flag", &TWidget::Flag);
}

enum : int {
    kEnabled = 2,
    kFont = 3,
    kCaption = 4,
    kA0 = 5,
    kA7 = 12,
    kA8 = 13,
    kA9 = 14,
    kColor = 15,
    kMood = 16,
    kCursor = 17,
    kFlag = 18,
    kLines = 19
};

int editCalls = 0;
// An integer edited in a dialog, and one without a button: both only count their edit actions.
class TCountingProperty : public TIntegerProperty {
    T_CLASS(TCountingProperty, TIntegerProperty)
public:
    void Edit() override { ++editCalls; }
};
class TDialogCountingProperty : public TCountingProperty {
    T_CLASS(TDialogCountingProperty, TCountingProperty)
public:
    TPropertyAttributes GetAttributes() const override { return {paDialog, paMultiSelect}; }
};
class TRefusingProperty : public TEnumProperty {
    T_CLASS(TRefusingProperty, TEnumProperty)
public:
    void Edit() override { throw EPropertyError("Invalid property value"); }
};
void RegisterCountingEditors() {
    static const bool done = [] {
        RegisterPropertyEditor(TypeInfo<bool>(), TWidget::StaticClass(), "Flag",
                               TRefusingProperty::StaticClass());
        RegisterPropertyEditor(TypeInfo<int>(), TWidget::StaticClass(), "A8",
                               TDialogCountingProperty::StaticClass());
        RegisterPropertyEditor(TypeInfo<int>(), TWidget::StaticClass(), "A9",
                               TCountingProperty::StaticClass());
        return true;
    }();
    (void)done;
}

// Records what reaches the application's error report, and the inspector's change notices.
class TRecorder : public TObject {
    T_CLASS(TRecorder, TObject)
public:
    void Error(TObject*, Exception& e) { Errors.push_back(e.Message()); }
    void Modified(TObject*) { ++Modifications; }
    std::vector<std::string> Errors;
    int Modifications = 0;
};

class GridInput : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterCountingEditors();
        editCalls = 0;
        Application->OnException = MethodOf<&TRecorder::Error>(&Record);
        Inspector = NewForm<TObjectInspector>(nullptr);
        Inspector->OnModified = MethodOf<&TRecorder::Modified>(&Record);
        Inspector->SetBounds(0, 0, 300, kLines * 17 + 140);
        Widget = new TWidget();
        Widget->SetName("Widget1");
        Inspector->Inspect(Widget);
        Grid = Peek::PropGrid(Inspector);
        Pump();
        ASSERT_EQ(Grid->RowCount(), kLines);
        ASSERT_GT(Grid->ClientHeight(), 17 * (kLines + 3)); // room below the last line
    }
    void TearDown() override {
        delete Inspector;
        delete Widget;
        Application->OnException = {};
    }

    HWND H() const { return Grid->Handle(); }
    // A point of line `line` at client x.
    QPoint At(int x, int line) { return QPoint(x, Grid->CellRect(1, line).Top + 8); }
    QPoint ValueOf(int line) {
        return QPoint(Grid->CellRect(1, line).Left + 40, Grid->CellRect(1, line).Top + 8);
    }
    QPoint CheckOf(int line) {
        const TRect r = Grid->CellRect(1, line);
        return QPoint(r.Left + 2 + 10, (r.Top + r.Bottom - 15) / 2 + 7);
    }
    void ClickAt(QPoint p, Qt::MouseButton b = Qt::LeftButton) {
        Press(H(), p, b);
        Release(H(), p, b);
    }
    void DoubleClickAt(QPoint p) {
        Press(H(), p);
        Release(H(), p);
        Press(H(), p, Qt::LeftButton, true);
        Release(H(), p);
    }
    TPropObject* Line(int i) { return Grid->RowAt(i); }
    TPropInplaceEditor* Editor() { return Grid->Editor(); }
    std::string EditorText() { return std::string(Editor()->Text()); }
    void TypeIntoEditor(const QString& text) {
        Editor()->SetFocus();
        Type(Editor()->Handle(), text);
    }

    TRecorder Record;
    TObjectInspector* Inspector = nullptr;
    TWidget* Widget = nullptr;
    TPropGrid* Grid = nullptr;
};

TEST_F(GridInput, SplitterStartsWithinTwoPixelsOfTheEdgeOnAnyLineButNotBelowTheLast) {
    const int edge = Grid->ColWidths(0);
    const struct {
        int X, Line;
        bool Starts;
    } cases[] = {{edge - 2, 0, true},          {edge + 2, 0, true},      {edge, 7, true},
                 {edge - 2, kLines - 1, true}, {edge - 3, 0, false},     {edge + 3, 0, false},
                 {edge, kLines, false},        {edge, kLines + 2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.X << " line " << c.Line);
        Grid->SetRow(1);
        const int y =
            c.Line < kLines ? At(0, c.Line).y() : At(0, kLines - 1).y() + 17 * (c.Line - kLines + 1);
        Press(H(), QPoint(c.X, y));
        EXPECT_EQ(Peek::Sizing(Grid), c.Starts);
        EXPECT_EQ(Grid->Row(), c.Starts || c.Line >= kLines ? 1 : c.Line); // the drag moves no row
        Release(H(), QPoint(c.X, y));
        EXPECT_FALSE(Peek::Sizing(Grid));
        EXPECT_EQ(Grid->ColWidths(0), c.Starts ? c.X + 1 : edge);
        Grid->SetColWidths(0, edge);
    }
}

TEST_F(GridInput, SplitterEndsAtTheLineXPlusOneWithinItsLimits) {
    const int width = Grid->Width();
    const struct {
        int To, Expected;
    } cases[] = {{98, 99}, {60, 61}, {10, 33}, {-40, 33}, {width - 32, width - 31}, {width + 50, width - 31}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.To);
        Grid->SetColWidths(0, 98);
        Press(H(), At(98, 2));
        Move(H(), At(c.To, 5), Qt::LeftButton);
        Release(H(), At(c.To, 5));
        EXPECT_EQ(Grid->ColWidths(0), c.Expected);
        // The value column takes the rest of the grid.
        const int scroll = Grid->VertScrollBarShown() ? GetSystemMetrics(SM_CXVSCROLL) : 0;
        EXPECT_EQ(Grid->ColWidths(1), width - c.Expected - 2 * GetSystemMetrics(SM_CXBORDER) - 3 - scroll);
        EXPECT_EQ(Grid->Cursor(), crDefault);
    }
}

TEST_F(GridInput, SplitterLineIsXorDrawnAndErasedWithoutRepainting) {
    Grid->SetFocus();
    Grid->Repaint();
    Pump();
    const QImage before = ClientPixels(H());
    Press(H(), At(98, 2));
    RECT update;
    EXPECT_FALSE(GetUpdateRect(H(), &update, FALSE));
    const QImage drawn = ClientPixels(H());
    // The column under the line is inverted from top to bottom, nothing else changes.
    for (int y = 0; y < before.height(); y += 7)
        EXPECT_EQ(drawn.pixel(98, y) & 0xFFFFFF, ~before.pixel(98, y) & 0xFFFFFF) << y;
    EXPECT_EQ(drawn.pixel(97, 5), before.pixel(97, 5));
    EXPECT_EQ(drawn.pixel(99, 5), before.pixel(99, 5));
    Move(H(), At(150, 2), Qt::LeftButton);
    EXPECT_FALSE(GetUpdateRect(H(), &update, FALSE)); // the drag asks for no painting
    const QImage moved = ClientPixels(H());
    EXPECT_EQ(moved.pixel(98, 5), before.pixel(98, 5));
    EXPECT_EQ(moved.pixel(150, 5) & 0xFFFFFF, ~before.pixel(150, 5) & 0xFFFFFF);
    // Drawn a second time, the line is gone and every pixel is as it was.
    Grid->DrawSizingLine(150);
    EXPECT_EQ(ClientPixels(H()), before);
    Grid->DrawSizingLine(150);
    Release(H(), At(150, 2));
    EXPECT_EQ(Grid->ColWidths(0), 151);
}

TEST_F(GridInput, SplitCursorOnlyOverTheEdgeWithTheButtonUp) {
    Move(H(), At(98, 4));
    EXPECT_EQ(Grid->Cursor(), crHSplit);
    Move(H(), At(120, 4));
    EXPECT_EQ(Grid->Cursor(), crDefault);
    Move(H(), At(97, 4));
    EXPECT_EQ(Grid->Cursor(), crHSplit);
    // Held down from a press on a value, the button keeps the default shape over the edge.
    Press(H(), ValueOf(6));
    Move(H(), At(98, 6), Qt::LeftButton);
    EXPECT_EQ(Grid->Cursor(), crDefault);
    Release(H(), At(98, 6));
    Move(H(), At(98, 6));
    EXPECT_EQ(Grid->Cursor(), crHSplit);
    // A drag ends with the default shape.
    Press(H(), At(98, 6));
    Move(H(), At(150, 6), Qt::LeftButton);
    Release(H(), At(150, 6));
    EXPECT_EQ(Grid->Cursor(), crDefault);
}

TEST_F(GridInput, BothButtonsSelectToggleSplitAndTrackCheckBoxesButOnlyTheLeftDragsTheRow) {
    const Qt::MouseButton buttons[] = {Qt::LeftButton, Qt::RightButton};
    for (Qt::MouseButton b : buttons) {
        SCOPED_TRACE(b == Qt::LeftButton ? "left" : "right");
        ClickAt(ValueOf(6), b);
        EXPECT_EQ(Grid->Row(), 6);
        const bool expanded = Peek::Expanded(Line(kFont));
        ClickAt(At(4, kFont), b);
        EXPECT_NE(Peek::Expanded(Line(kFont)), expanded);
        EXPECT_EQ(Grid->Row(), kFont);
        if (Peek::Expanded(Line(kFont))) Line(kFont)->SetExpanded(false);
        Press(H(), At(98, 8), b);
        EXPECT_TRUE(Peek::Sizing(Grid));
        Release(H(), At(98, 8), b);
        EXPECT_EQ(Grid->ColWidths(0), 99);
        Grid->SetColWidths(0, 98);
        const bool enabled = Widget->Enabled;
        Press(H(), CheckOf(kEnabled), b);
        EXPECT_TRUE(Peek::CheckTracking(Grid));
        EXPECT_TRUE(Peek::CheckDown(Grid));
        Release(H(), CheckOf(kEnabled), b);
        EXPECT_NE(Widget->Enabled, enabled);
        // Held down and moved over other lines: only the left button moves the current row.
        Press(H(), ValueOf(kA0), b);
        Move(H(), ValueOf(kA0 + 3), b == Qt::LeftButton ? Qt::LeftButton : Qt::RightButton);
        EXPECT_EQ(Grid->Row(), b == Qt::LeftButton ? kA0 + 3 : kA0);
        Release(H(), ValueOf(kA0 + 3), b);
    }
}

TEST_F(GridInput, GlyphAreaIncludesTheIndentAndReachesIntoANarrowValueColumn) {
    // Font on line 3 (indent 0), its Style on line 10 once Font is open (indent 8).
    const struct {
        int Line, X;
        bool Toggles;
    } cases[] = {{kFont, 0, true},   {kFont, 2, true}, {kFont, 10, true}, {kFont, 11, false},
                 {kFont, 40, false}, {10, 3, true},    {10, 18, true},    {10, 19, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "line " << c.Line << " x " << c.X);
        Line(kFont)->SetExpanded(true);
        TPropObject* row = Line(c.Line);
        const bool before = Peek::Expanded(row);
        ClickAt(At(c.X, c.Line));
        EXPECT_EQ(Peek::Expanded(row), c.Toggles ? !before : before);
        EXPECT_EQ(Grid->Row(), Peek::Rows(Grid)->IndexOf(row));
        Peek::Children(Line(kFont)).Row(6)->SetExpanded(false);
    }
    // A name column narrower than the glyph area: a press in the value column left of FIndent + 11.
    Line(kFont)->SetExpanded(false);
    Grid->SetColWidths(0, 5);
    ClickAt(At(8, kFont));
    EXPECT_TRUE(Peek::Expanded(Line(kFont)));
    ClickAt(At(12, kFont));
    EXPECT_TRUE(Peek::Expanded(Line(kFont)));
}

TEST_F(GridInput, ModifiedTextIsWrittenBeforeTheGlyphsRowExpands) {
    Grid->SetRow(kA7);
    TypeIntoEditor("77");
    ASSERT_TRUE(Editor()->Modified());
    ClickAt(At(3, kFont));
    EXPECT_EQ(Widget->A7, 77);
    EXPECT_TRUE(Peek::Expanded(Line(kFont)));
    EXPECT_EQ(Grid->Row(), kFont);
    EXPECT_FALSE(Editor()->Modified());
}

TEST_F(GridInput, DoubleClicksOnGlyphNameAndCheckBox) {
    DoubleClickAt(At(4, kFont)); // the press expands, the double click collapses
    EXPECT_FALSE(Peek::Expanded(Line(kFont)));
    DoubleClickAt(At(40, kFont)); // on the name: once
    EXPECT_TRUE(Peek::Expanded(Line(kFont)));
    Line(kFont)->SetExpanded(false);
    DoubleClickAt(CheckOf(kEnabled)); // the press and release toggle, the double click does not
    EXPECT_FALSE(Widget->Enabled);
    EXPECT_EQ(Grid->Row(), kEnabled);
    DoubleClickAt(ValueOf(kA0)); // a value cell: current, nothing else
    EXPECT_EQ(Grid->Row(), kA0);
    EXPECT_FALSE(Peek::Expanded(Line(kFont)));
}

TEST_F(GridInput, CheckBoxTogglesOnlyOnAReleaseInsideIt) {
    const QPoint in = CheckOf(kEnabled);
    const QPoint out = in + QPoint(30, 0);
    Press(H(), in);
    EXPECT_TRUE(Peek::CheckDown(Grid));
    Move(H(), out, Qt::LeftButton);
    EXPECT_FALSE(Peek::CheckDown(Grid));
    Release(H(), out);
    EXPECT_TRUE(Widget->Enabled);
    EXPECT_FALSE(Peek::CheckTracking(Grid));
    Press(H(), in);
    Move(H(), out, Qt::LeftButton);
    Move(H(), in, Qt::LeftButton);
    EXPECT_TRUE(Peek::CheckDown(Grid));
    Release(H(), in);
    EXPECT_FALSE(Widget->Enabled);
    EXPECT_FALSE(Peek::CheckDown(Grid));
    EXPECT_EQ(Record.Modifications, 1);
    // Pressed outside the box (in its cell): no tracking.
    Press(H(), in + QPoint(25, 0));
    EXPECT_FALSE(Peek::CheckTracking(Grid));
    Release(H(), in + QPoint(25, 0));
    EXPECT_FALSE(Widget->Enabled);
}

TEST_F(GridInput, AfterAnExpandTheHeldButtonDoesNotDragTheRowUntilReleased) {
    Press(H(), At(3, kFont));
    EXPECT_TRUE(Peek::Expanded(Line(kFont)));
    Move(H(), ValueOf(kFont + 4), Qt::LeftButton);
    EXPECT_EQ(Grid->Row(), kFont);
    Release(H(), ValueOf(kFont + 4));
    Press(H(), ValueOf(kFont + 1));
    Move(H(), ValueOf(kFont + 5), Qt::LeftButton);
    EXPECT_EQ(Grid->Row(), kFont + 5);
    Release(H(), ValueOf(kFont + 5));
}

TEST_F(GridInput, LeftNeverReachesTheNameColumn) {
    Grid->SetFocus();
    Key(Editor()->Handle(), Qt::Key_Home);
    Key(Editor()->Handle(), Qt::Key_Left);
    EXPECT_EQ(Grid->Col(), 1);
    Grid->SetRow(kEnabled); // no editor: the grid has the keys
    Grid->SetFocus();
    Key(H(), Qt::Key_Left);
    Key(H(), Qt::Key_Home);
    EXPECT_EQ(Grid->Col(), 1);
    ClickAt(At(40, 6)); // a click on a name makes its row current, in the value column
    EXPECT_EQ(Grid->Col(), 1);
    EXPECT_EQ(Grid->Row(), 6);
}

// With Ctrl, Home and End in the editor go to the grid wherever the caret is: Ctrl+End to the last row,
// Ctrl+Home to the top left cell, which is in the name column and so refused. Without Ctrl they move the
// caret and reach the grid only from the text's start or end.
TEST_F(GridInput, CtrlHomeAndCtrlEndInTheEditorGoToTheGrid) {
    const auto caretInside = [&] {
        Grid->SetRow(kColor);
        Editor()->SetFocus();
        ASSERT_GE(EditorText().size(), 2u);
        Editor()->SetSel(1, 1);
    };
    caretInside();
    Key(Editor()->Handle(), Qt::Key_Home);
    EXPECT_EQ(Grid->Row(), kColor);
    EXPECT_EQ(Editor()->SelStart(), 0);
    caretInside();
    Key(Editor()->Handle(), Qt::Key_End);
    EXPECT_EQ(Grid->Row(), kColor);
    EXPECT_EQ(Editor()->SelStart(), int(EditorText().size()));
    caretInside();
    Key(Editor()->Handle(), Qt::Key_Home, QString(), Qt::ControlModifier);
    EXPECT_EQ(Grid->Row(), kColor);
    EXPECT_EQ(Grid->Col(), 1);
    EXPECT_EQ(Editor()->SelStart(), 1);
    caretInside();
    Key(Editor()->Handle(), Qt::Key_End, QString(), Qt::ControlModifier);
    EXPECT_EQ(Grid->Row(), kLines - 1);
    EXPECT_EQ(Grid->Col(), 1);
}

TEST_F(GridInput, TheEditorLiesOverACheckBoxRowAfterANewSelectionAndGoesOnTheNextRowChange) {
    Grid->SetRow(kEnabled);
    EXPECT_FALSE(Grid->EditorMode());
    EXPECT_FALSE(Editor()->BoxShown());
    Inspector->SelectObject(Widget);
    EXPECT_EQ(Grid->Row(), kEnabled);
    EXPECT_TRUE(Editor()->BoxShown());
    EXPECT_EQ(Editor()->BoundsRect(), Grid->CellRect(1, kEnabled));
    EXPECT_EQ(EditorText(), "True");
    Grid->SetRow(kA0);
    Grid->SetRow(kEnabled);
    EXPECT_FALSE(Editor()->BoxShown());
    Grid->SetRow(kA0);
    EXPECT_TRUE(Editor()->BoxShown());
}

TEST_F(GridInput, ACharacterTypedOnTheGridsCheckBoxRowOpensTheEditorWithIt) {
    Grid->SetRow(kEnabled);
    Grid->SetFocus();
    ASSERT_FALSE(Editor()->BoxShown());
    Type(H(), "F");
    EXPECT_TRUE(Editor()->BoxShown());
    EXPECT_EQ(EditorText(), "F");
    EXPECT_EQ(GetFocus(), Editor()->Handle());
    Type(Editor()->Handle(), "alse");
    EXPECT_TRUE(Widget->Enabled); // not written yet
    Key(Editor()->Handle(), Qt::Key_Return, "\r");
    EXPECT_FALSE(Widget->Enabled);
    EXPECT_TRUE(Record.Errors.empty());
}

TEST_F(GridInput, RejectedTextKeepsTheRowAndTheText) {
    Grid->SetRow(kA0);
    TypeIntoEditor("abc");
    ClickAt(ValueOf(kA0 + 2));
    ASSERT_EQ(Record.Errors.size(), 1u);
    EXPECT_EQ(Record.Errors[0], "'abc' is not a valid integer value");
    EXPECT_EQ(Grid->Row(), kA0);
    EXPECT_EQ(EditorText(), "abc");
    EXPECT_TRUE(Editor()->Modified());
    // Offered again at the next row change, and by keys too.
    Key(Editor()->Handle(), Qt::Key_Down);
    EXPECT_EQ(Record.Errors.size(), 2u);
    EXPECT_EQ(Grid->Row(), kA0);
    EXPECT_EQ(Widget->A0, 0);
}

TEST_F(GridInput, AutoUpdateRowsAreWrittenAtEveryChangeAndOnlyThen) {
    Grid->SetRow(kCaption);
    EXPECT_EQ(EditorText(), "Cap");
    TypeIntoEditor("XY"); // the whole text was selected: replaced
    EXPECT_EQ(std::string(Widget->Caption), "XY");
    EXPECT_EQ(Record.Modifications, 2);
    // The refreshed text and Escape set the editor's text without writing it again.
    Key(Editor()->Handle(), Qt::Key_Escape);
    EXPECT_EQ(EditorText(), "XY");
    EXPECT_EQ(Record.Modifications, 2);
    Widget->Caption = "Out";
    Inspector->RefreshValues();
    EXPECT_EQ(EditorText(), "Out");
    EXPECT_EQ(Record.Modifications, 2);
    // An ordinary row is written only on Enter or when the row is left.
    Grid->SetRow(kA0);
    TypeIntoEditor("5");
    EXPECT_EQ(Widget->A0, 0);
    Key(Editor()->Handle(), Qt::Key_Return, "\r");
    EXPECT_EQ(Widget->A0, 5);
}

TEST_F(GridInput, AfterClearRowsTheEditorsTextGoesNowhere) {
    Grid->SetRow(kA7);
    TypeIntoEditor("9");
    Inspector->SelectObject(Widget);
    EXPECT_EQ(Widget->A7, 0);
    Inspector->SelectObject(nullptr);
    Inspector->RefreshValues(); // no row: the editor refreshes nothing
    EXPECT_TRUE(Record.Errors.empty());
}

TEST_F(GridInput, RefreshRepaintsTheChangedCellsOnTheScreenAndLeavesRowsOutOfSightToTheirPainting) {
    Inspector->SetBounds(0, 0, 300, 200);
    Pump();
    ASSERT_LT(Grid->VisibleRowCount(), kColor); // Color is out of sight
    Grid->Update();
    Widget->A0 = 41;
    Widget->Color = clRed;
    Inspector->RefreshValues();
    RECT update;
    ASSERT_TRUE(GetUpdateRect(H(), &update, FALSE));
    EXPECT_EQ(TRect(update), Grid->CellRect(1, kA0));
    EXPECT_EQ(Peek::Value(Line(kA0)), "41");
    // Scrolled in, the row shows what its editor says now, and a later refresh finds nothing amiss.
    Grid->SetTopRow(kColor);
    Grid->Update();
    EXPECT_EQ(Line(kColor)->GetValueText(), "clRed");
    Inspector->RefreshValues();
    EXPECT_EQ(Peek::Value(Line(kColor)), "clRed");
    EXPECT_TRUE(Record.Errors.empty());
}

TEST_F(GridInput, AFailingToggleIsReportedWithTheTrackingOver) {
    ASSERT_TRUE(Peek::IsBoolean(Line(kFlag)));
    ClickAt(CheckOf(kFlag));
    ASSERT_EQ(Record.Errors.size(), 1u);
    EXPECT_EQ(Record.Errors[0], "Invalid property value");
    EXPECT_FALSE(Peek::CheckTracking(Grid));
    EXPECT_FALSE(Peek::CheckDown(Grid));
    EXPECT_FALSE(Widget->Flag);
    EXPECT_EQ(Grid->Row(), kFlag);
    // The grid goes on as before.
    ClickAt(CheckOf(kEnabled));
    EXPECT_FALSE(Widget->Enabled);
    EXPECT_EQ(Record.Errors.size(), 1u);
}

// --- The in-place editor

class InplaceEditor : public GridInput {
protected:
    HWND E() { return Editor()->Handle(); }
    QPoint OnButton() {
        return QPoint(Editor()->Width() - Peek::ButtonWidth(Editor()) / 2, Editor()->Height() / 2);
    }
    QPoint OnText() { return QPoint(5, Editor()->Height() / 2); }
    void ClickButton() {
        Press(E(), OnButton());
        Release(E(), OnButton());
    }
    TPopupListbox* List() { return Peek::PopupList(Editor()); }
    int ListHeight() {
        RECT r;
        GetWindowRect(List()->Handle(), &r);
        return r.Bottom - r.Top;
    }
};

TEST_F(InplaceEditor, ButtonKindAndTextRectangleFollowTheRowsAttributes) {
    const struct {
        int Line;
        int Kind;
    } cases[] = {{kColor, 2}, {kMood, 2}, {kCursor, 2},  {kFont, 1},
                 {kA8, 1},    {kA0, 0},   {kCaption, 0}, {kColor, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line);
        Grid->SetRow(c.Line);
        EXPECT_EQ(Peek::ButtonKind(Editor()), c.Kind);
        EXPECT_EQ(Peek::Row(Editor()), Line(c.Line));
        RECT format;
        SendMessageA(E(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
        EXPECT_EQ(format.Right, Editor()->Width() - 2 - (c.Kind ? Peek::ButtonWidth(Editor()) : 0));
        EXPECT_EQ(format.Left, 2);
        EXPECT_EQ(format.Top, 2);
    }
    EXPECT_EQ(Peek::ButtonWidth(Editor()), GetSystemMetrics(SM_CXVSCROLL));
}

TEST_F(InplaceEditor, DropDownOpensUnderTheEditorAtMostEightItemsHigh) {
    const struct {
        int Line;
        int Height;
    } cases[] = {{kColor, 8 * 16 + 2}, {kMood, 3 * 16 + 2}, {kCursor, 8 * 32 + 2}, {kColor, 8 * 16 + 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line);
        Grid->SetRow(c.Line);
        ClickButton();
        ASSERT_TRUE(List()->Shown());
        EXPECT_EQ(ListHeight(), c.Height);
        RECT r;
        GetWindowRect(List()->Handle(), &r);
        const TPoint under = Grid->ClientToScreen(TPoint{Editor()->Left(), Editor()->Top()});
        EXPECT_EQ(r.Left, under.X);
        EXPECT_EQ(r.Right - r.Left, Editor()->Width());
        EXPECT_TRUE(r.Top == under.Y + Editor()->Height() || r.Bottom == under.Y); // above near the bottom
        // The current value is the selected item.
        ASSERT_GE(List()->ItemIndex(), 0);
        EXPECT_TRUE(SameText(List()->Items()->Strings(List()->ItemIndex()), std::string(Editor()->Text())));
        ClickButton(); // closes, choosing the selected item: the same text
        EXPECT_FALSE(List()->Shown());
    }
    // The cursor drawer's item height is given back when the row is left.
    EXPECT_EQ(List()->ItemHeight(), 16);
}

TEST_F(InplaceEditor, TheFirstDropDownShowsTheCurrentValueSelectedInView) {
    // The list's window is made by its first drop-down, with clBtnFace far down the colours.
    Widget->Color = clBtnFace;
    Inspector->RefreshValues();
    Grid->SetRow(kColor);
    ClickButton();
    ASSERT_TRUE(List()->Shown());
    ASSERT_EQ(List()->Items()->Strings(List()->ItemIndex()), "clBtnFace");
    EXPECT_GT(List()->ItemIndex(), 8);
    EXPECT_LE(List()->TopIndex(), List()->ItemIndex());
    EXPECT_LT(List()->ItemIndex(), List()->TopIndex() + 8);
    ClickButton();
    EXPECT_FALSE(List()->Shown());
}

// Components of three lines each: Name, Tag, and a Cursor or a Mood.
class TPointer : public TComponent {
    T_CLASS(TPointer, TComponent)
    static void DeclareProperties(TPublish<TPointer>& p) { p.Property("Cursor", &TPointer::Cursor); }

public:
    TCursor Cursor = crDefault;
};
class TGauge : public TComponent {
    T_CLASS(TGauge, TComponent)
    static void DeclareProperties(TPublish<TGauge>& p) { p.Property("Mood", &TGauge::Mood); }

public:
    TMood Mood = mdCalm;
};

TEST_F(InplaceEditor, ANewSelectionLeavesTheCursorRowWithTheItemHeightGivenBack) {
    TPointer pointer;
    pointer.SetName("Pointer1");
    TGauge gauge;
    gauge.SetName("Gauge1");
    Inspector->Inspect(&pointer);
    Pump();
    Grid->SetRow(2);
    ASSERT_EQ(List()->ItemHeight(), 32);
    // The current line stays where it is and shows Mood now: no row change tells the editor.
    Inspector->Inspect(&gauge);
    Pump();
    ASSERT_EQ(Grid->Row(), 2);
    ASSERT_EQ(Peek::ButtonKind(Editor()), 2);
    ClickButton();
    ASSERT_TRUE(List()->Shown());
    EXPECT_EQ(List()->ItemHeight(), 16);
    EXPECT_EQ(ListHeight(), 3 * 16 + 2);
    ClickButton();
    EXPECT_FALSE(List()->Shown());
    // On a cursor line again the list is prepared again, and given back when the line is left.
    Inspector->Inspect(&pointer);
    Pump();
    EXPECT_EQ(List()->ItemHeight(), 32);
    Grid->SetRow(1);
    EXPECT_EQ(List()->ItemHeight(), 16);
    Inspector->Inspect(Widget);
    Pump();
}

TEST_F(InplaceEditor, TheButtonWithTheListOpenClosesItChoosingTheSelectedItem) {
    Grid->SetRow(kMood);
    ClickButton();
    ASSERT_TRUE(List()->Shown());
    Key(E(), Qt::Key_Down); // the open list takes the keys
    EXPECT_EQ(Grid->Row(), kMood);
    EXPECT_EQ(List()->ItemIndex(), 1);
    ClickButton();
    EXPECT_FALSE(List()->Shown());
    EXPECT_EQ(EditorText(), "mdHappy");
    EXPECT_TRUE(Editor()->Modified());
    EXPECT_EQ(Widget->Mood, mdCalm); // chosen, not written
    // Nothing selected: nothing chosen, the text stays.
    ClickButton();
    List()->SetItemIndex(-1);
    ClickButton();
    EXPECT_FALSE(List()->Shown());
    EXPECT_EQ(EditorText(), "mdHappy");
    // Leaving the row writes the chosen text.
    Grid->SetRow(kA0);
    EXPECT_EQ(Widget->Mood, mdHappy);
}

TEST_F(InplaceEditor, PressMoveOffAndReleaseDoesNothingMovingBackActs) {
    Grid->SetRow(kA8);
    const QPoint off = OnText();
    Press(E(), OnButton());
    EXPECT_TRUE(Peek::Tracking(Editor()));
    EXPECT_TRUE(Peek::Pressed(Editor()));
    Move(E(), off, Qt::LeftButton);
    EXPECT_FALSE(Peek::Pressed(Editor()));
    Release(E(), off);
    EXPECT_FALSE(Peek::Tracking(Editor()));
    EXPECT_EQ(editCalls, 0);
    Press(E(), OnButton());
    Move(E(), off, Qt::LeftButton);
    Move(E(), OnButton(), Qt::LeftButton);
    EXPECT_TRUE(Peek::Pressed(Editor()));
    Release(E(), OnButton());
    EXPECT_EQ(editCalls, 1);
    EXPECT_FALSE(Peek::Pressed(Editor()));
    // The drop-down likewise.
    Grid->SetRow(kColor);
    Press(E(), OnButton());
    Move(E(), off, Qt::LeftButton);
    Release(E(), off);
    EXPECT_FALSE(List()->Shown());
    // A press on the text area tracks nothing.
    Press(E(), off);
    EXPECT_FALSE(Peek::Tracking(Editor()));
    Release(E(), off);
}

TEST_F(InplaceEditor, EnterInTheOpenListOnlyFillsTheEditorASecondEnterWrites) {
    Grid->SetRow(kColor);
    ClickButton();
    ASSERT_TRUE(List()->Shown());
    Type(E(), "clr");
    EXPECT_EQ(List()->Items()->Strings(List()->ItemIndex()), "clRed");
    EXPECT_EQ(EditorText(), "clBlack"); // the keys went to the list
    Key(E(), Qt::Key_Return, "\r");
    EXPECT_FALSE(List()->Shown());
    EXPECT_EQ(EditorText(), "clRed");
    EXPECT_EQ(Widget->Color, clBlack);
    Key(E(), Qt::Key_Return, "\r");
    EXPECT_EQ(Widget->Color, clRed);
    EXPECT_FALSE(Editor()->Modified());
    // Escape in the open list cancels: nothing chosen.
    ClickButton();
    Type(E(), "clb");
    Key(E(), Qt::Key_Escape, "\x1b");
    EXPECT_FALSE(List()->Shown());
    EXPECT_EQ(EditorText(), "clRed");
}

TEST_F(InplaceEditor, APressOnTheEditorKeepsTheListOpenAPressElsewhereClosesIt) {
    Grid->SetRow(kColor);
    ClickButton();
    ASSERT_TRUE(List()->Shown());
    Press(E(), OnText());
    Release(E(), OnText());
    EXPECT_TRUE(List()->Shown());
    Press(H(), ValueOf(kA0));
    EXPECT_FALSE(List()->Shown());
    Release(H(), ValueOf(kA0));
}

TEST_F(InplaceEditor, TheArrowCursorOverTheButtonTheTextCursorElsewhere) {
    const struct {
        int Line;
        bool OnTheButton;
        const char* Cursor;
    } cases[] = {{kColor, true, IDC_ARROW},
                 {kColor, false, IDC_IBEAM},
                 {kA8, true, IDC_ARROW},
                 {kA0, true, IDC_IBEAM}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line);
        Grid->SetRow(c.Line);
        Move(E(), c.OnTheButton ? OnButton() : OnText());
        EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, c.Cursor));
    }
}

TEST_F(InplaceEditor, TheInputMethodComposesAtTheTextRectanglesCornerInTheEditorsFont) {
    const int lines[] = {kA0, kColor};
    for (int line : lines) {
        SCOPED_TRACE(line);
        Grid->SetRow(line);
        COMPOSITIONFORM form;
        ASSERT_TRUE(ImmGetCompositionWindow(ImmGetContext(E()), &form));
        EXPECT_EQ(form.dwStyle, DWORD(CFS_POINT));
        EXPECT_EQ(form.ptCurrentPos.X, 2);
        EXPECT_EQ(form.ptCurrentPos.Y, 2);
        // What Qt's input method is told.
        QWidget* widget = WidgetOf(E());
        const QRect at = widget->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        EXPECT_EQ(at.topLeft(), QPoint(2, 2));
        EXPECT_GT(at.height(), 8);
        const QFont font = widget->inputMethodQuery(Qt::ImFont).value<QFont>();
        // The editor's own font: the face and size its LOGFONT resolves to.
        LOGFONTA own;
        ASSERT_TRUE(GetObjectA(Editor()->Font()->Handle(), int(sizeof(own)), &own));
        HFONT resolved = CreateFontIndirect(&own);
        HDC dc = GetDC(E());
        HFONT old = SelectObject(dc, resolved);
        TEXTMETRIC tm;
        GetTextMetricsA(dc, &tm);
        SelectObject(dc, old);
        ReleaseDC(E(), dc);
        DeleteObject(resolved);
        EXPECT_EQ(at.height(), tm.tmHeight);
        EXPECT_GT(font.pixelSize(), 0);
    }
}

TEST_F(InplaceEditor, EscapeRestoresTheValueTextAndSelectsItAll) {
    Grid->SetRow(kA0);
    TypeIntoEditor("123");
    Key(E(), Qt::Key_Escape, "\x1b");
    EXPECT_EQ(EditorText(), "0");
    EXPECT_EQ(Editor()->SelStart(), 0);
    EXPECT_EQ(Editor()->SelLength(), 1);
    EXPECT_FALSE(Editor()->Modified());
    Grid->SetRow((kA0 + 1));
    EXPECT_EQ(Widget->A0, 0);
}

TEST_F(InplaceEditor, ADoubleClickInTheButtonStripNeverEditsEvenWithoutAButton) {
    const struct {
        int Line;
        bool InStrip;
        int Calls;
    } cases[] = {{kA9, true, 0}, {kA9, false, 1}, {kA8, true, 0}, {kA8, false, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Line << (c.InStrip ? " strip" : " text"));
        Grid->SetRow(c.Line);
        editCalls = 0;
        const QPoint p = c.InStrip ? QPoint(Editor()->Width() - 2, 5) : OnText();
        Press(E(), p);
        Release(E(), p);
        Press(E(), p, Qt::LeftButton, true);
        Release(E(), p);
        // The ellipsis button acts on the release of each of the two presses.
        EXPECT_EQ(editCalls, c.Calls + (c.InStrip && c.Line == kA8 ? 2 : 0));
    }
    // The default edit action steps a value list, sorted for an enumeration: a double click on Mood's
    // text goes from mdCalm to mdGrumpy.
    Grid->SetRow(kMood);
    Press(E(), OnText());
    Release(E(), OnText());
    EXPECT_EQ(Widget->Mood, mdCalm);
    Press(E(), OnText(), Qt::LeftButton, true);
    Release(E(), OnText());
    EXPECT_EQ(Widget->Mood, mdGrumpy);
    EXPECT_EQ(EditorText(), "mdGrumpy");
}

TEST_F(InplaceEditor, AKeyThatChangesNoTextClearsModifiedButUpAndDownWriteFirst) {
    Grid->SetRow(kA0);
    TypeIntoEditor("5");
    EXPECT_TRUE(Editor()->Modified());
    Key(E(), Qt::Key_Left);
    EXPECT_FALSE(Editor()->Modified());
    ClickAt(ValueOf((kA0 + 2)));
    EXPECT_EQ(Widget->A0, 0);
    TypeIntoEditor("6");
    Key(E(), Qt::Key_Backspace, "\b");
    Type(E(), "7");
    EXPECT_TRUE(Editor()->Modified());
    Key(E(), Qt::Key_Down);
    EXPECT_EQ(Widget->A2, 7);
    EXPECT_EQ(Grid->Row(), (kA0 + 2) + 1);
    TypeIntoEditor("8");
    Key(E(), Qt::Key_Up);
    EXPECT_EQ(Widget->A3, 8);
    EXPECT_EQ(Grid->Row(), (kA0 + 2));
}

TEST_F(InplaceEditor, RejectedEnterKeepsTheTextAndModified) {
    Grid->SetRow(kA0);
    TypeIntoEditor("x1");
    Key(E(), Qt::Key_Return, "\r");
    ASSERT_EQ(Record.Errors.size(), 1u);
    EXPECT_EQ(EditorText(), "x1");
    EXPECT_TRUE(Editor()->Modified());
    EXPECT_EQ(Widget->A0, 0);
}

// Pixels of the button strip, read from the editor's window.
TEST_F(InplaceEditor, ButtonsAreDrawnNormalAndPressed) {
    auto strip = [&] {
        Editor()->Repaint();
        Pump();
        return ClientPixels(E()).copy(Editor()->Width() - Peek::ButtonWidth(Editor()), 0,
                                      Peek::ButtonWidth(Editor()), Editor()->Height());
    };
    // Black inside the button's edges (the raised edge's outer shadow is black too).
    auto blackBox = [](const QImage& img) {
        QRect box;
        for (int y = 2; y < img.height() - 2; ++y)
            for (int x = 2; x < img.width() - 2; ++x)
                if ((img.pixel(x, y) & 0xFFFFFF) == 0) box |= QRect(x, y, 1, 1);
        return box;
    };
    // The drop-down arrow moves one pixel right and down when pushed; the edge turns flat.
    Grid->SetRow(kColor);
    const QImage normal = strip();
    Press(E(), OnButton());
    const QImage pushed = strip();
    Release(E(), OnText() + QPoint(0, 0));
    const QRect arrow = blackBox(normal);
    ASSERT_FALSE(arrow.isEmpty());
    EXPECT_EQ(blackBox(pushed), arrow.translated(1, 1));
    EXPECT_NE(normal.pixel(1, 1), pushed.pixel(1, 1));
    // The ellipsis: three d x d black squares 2d apart, at c = FButtonWidth / 2 - 1 (+1 pressed).
    Grid->SetRow(kA8);
    const int d = std::max(Editor()->Height() / 8, 1);
    for (int pressed = 0; pressed < 2; ++pressed) {
        SCOPED_TRACE(pressed);
        if (pressed) Press(E(), OnButton());
        const QImage img = strip();
        const int c = Peek::ButtonWidth(Editor()) / 2 - 1 + pressed;
        for (int dot = -1; dot <= 1; ++dot) {
            const int left = c + 2 * d * dot;
            for (int y = c; y < c + d; ++y)
                for (int x = left; x < left + d; ++x)
                    EXPECT_EQ(img.pixel(x, y) & 0xFFFFFF, 0u) << x << "," << y;
            EXPECT_NE(img.pixel(left + d, c) & 0xFFFFFF, 0u);
            EXPECT_NE(img.pixel(left, c + d) & 0xFFFFFF, 0u);
            EXPECT_NE(img.pixel(left, c - 1) & 0xFFFFFF, 0u);
        }
        EXPECT_EQ(blackBox(img), QRect(c - 2 * d, c, 5 * d, d));
        if (pressed) Release(E(), OnText());
    }
    // A long text stops before the button.
    Grid->SetRow(kColor);
    SetWindowTextA(E(), "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
    EXPECT_EQ(blackBox(strip()), arrow);
}

} // namespace
