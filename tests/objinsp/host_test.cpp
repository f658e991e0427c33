// The demonstration host's form together with a real inspector window: clicks through the controls'
// own message paths, and what the inspector then lists and shows.
#include "tavrin/TavrinM.h"
#include "tests/forms/support.h"
#include "tests/objinsp/access.h"

#include <gtest/gtest.h>

using namespace tavrin;

namespace {

class Host : public ::testing::Test {
protected:
    void SetUp() override {
        form = NewForm<TForm1>(nullptr);
        madeAt = form->BoundsRect();
        form->Show();
        inspector = form->FInspector.get();
    }
    // Deleting null is harmless, which the test that destroys the form itself relies on.
    void TearDown() override { delete form; }

    // A left click in the middle of control, delivered to the control as the mouse would.
    static void Click(TControl* control) {
        const LPARAM at = MAKELPARAM(control->Width() / 2, control->Height() / 2);
        control->Perform(WM_LBUTTONDOWN, MK_LBUTTON, at);
        control->Perform(WM_LBUTTONUP, 0, at);
    }
    std::vector<std::string> ChooserEntries() const {
        std::vector<std::string> out;
        TStrings* items = inspector->Components->Items();
        for (int i = 0; i < items->Count(); ++i)
            out.push_back(items->Strings(i));
        return out;
    }
    TPersistent* Inspected() const {
        return Peek::Selection(inspector) && Peek::Selection(inspector)->Count() > 0
                   ? Peek::Selection(inspector)->Items(0)
                   : nullptr;
    }
    std::string ShownValue(const std::string& name) const {
        const TPropList* rows = Peek::TopRows(Peek::PropGrid(inspector));
        for (int i = 0; i < rows->Count(); ++i)
            if (rows->Row(i)->GetPropName() == name) return Peek::Value(rows->Row(i));
        ADD_FAILURE() << "no row " << name;
        return {};
    }

    TForm1* form = nullptr;
    TRect madeAt; // the form's bounds before it was shown
    TObjectInspector* inspector = nullptr;
};

TEST_F(Host, StartsWithTheInspectorShownAndEmpty) {
    ASSERT_NE(inspector, nullptr);
    EXPECT_TRUE(inspector->Visible());
    EXPECT_TRUE(inspector->SortByName);
    // With no owner, the inspector is not among the form's components; its lifetime hangs on the
    // form's FInspector pointer alone.
    EXPECT_EQ(inspector->Owner(), nullptr);
    EXPECT_EQ(inspector->Caption(), "对象查看器");
    EXPECT_EQ(inspector->Components->Items()->Count(), 0);
    EXPECT_EQ(Inspected(), nullptr);
}

TEST_F(Host, ComponentsInCreationOrderWithTheirLayout) {
    const struct {
        TComponent* Component;
        const char* Name;
        TRect Bounds; // empty for the non-visual component
    } cases[] = {
        {form->Label1, "Label1", TRect(208, 96, 208 + 32, 96 + 13)},
        {form->SpeedButton1, "SpeedButton1", TRect(224, 8, 224 + 89, 8 + 25)},
        {form->Image1, "Image1", TRect(16, 40, 16 + 30, 40 + 32)},
        {form->Label2, "Label2", TRect(16, 128, 16 + 143, 128 + 13)},
        {form->Button1, "Button1", TRect(8, 8, 8 + 75, 8 + 25)},
        {form->Panel1, "Panel1", TRect(96, 8, 96 + 121, 8 + 65)},
        {form->BitBtn1, "BitBtn1", TRect(272, 56, 272 + 75, 56 + 25)},
        {form->OpenDialog1, "OpenDialog1", TRect()},
    };
    // Must stop the test on a mismatch, since the loop below uses the component index to read the
    // table and would run past its end.
    ASSERT_EQ(form->ComponentCount(), int(std::size(cases)));
    for (int i = 0; i < form->ComponentCount(); ++i) {
        SCOPED_TRACE(cases[i].Name);
        EXPECT_EQ(form->Components(i), cases[i].Component);
        EXPECT_EQ(cases[i].Component->Name(), cases[i].Name);
        // The dialog is a component but not a control, so the cast gives null and its empty bounds
        // are never compared.
        auto* control = dynamic_cast<TControl*>(cases[i].Component);
        if (!control) continue;
        EXPECT_EQ(control->Left(), cases[i].Bounds.Left);
        EXPECT_EQ(control->Top(), cases[i].Bounds.Top);
        // Labels fit their text: the form's font draws to the stored sizes.
        EXPECT_EQ(control->Width(), cases[i].Bounds.Width());
        EXPECT_EQ(control->Height(), cases[i].Bounds.Height());
    }
    EXPECT_EQ(madeAt, TRect(127, 114, 127 + 480, 114 + 300));
    EXPECT_EQ(form->Font()->Name(), "MS Sans Serif");
    EXPECT_EQ(form->Font()->Height(), -11);
    EXPECT_EQ(form->Label2->Font()->Color(), clMaroon);
    // Label2 has its own font for the maroon colour, so its height is checked separately from the
    // form's.
    EXPECT_FALSE(form->Label2->ParentFont());
    EXPECT_EQ(form->Label2->Font()->Height(), -11);
    EXPECT_EQ(form->Label1->Font()->Color(), clWindowText);
    EXPECT_EQ(form->Button1->TabOrder(), 0);
    EXPECT_EQ(form->Panel1->TabOrder(), 1);
    EXPECT_EQ(form->BitBtn1->TabOrder(), 2);
    EXPECT_EQ(form->BitBtn1->Caption(), "Move Image");
    EXPECT_EQ(form->SpeedButton1->Caption(), "");
    EXPECT_FALSE(form->Image1->Picture()->Graphic()->Empty());
    EXPECT_EQ(form->Image1->Picture()->Width(), 30);
    EXPECT_EQ(form->Image1->Picture()->Height(), 32);
}

TEST_F(Host, ClickingAControlListsAndInspectsIt) {
    const struct {
        TControl* Control;
        const char* Name;
        const char* ClassName;
    } cases[] = {
        {form->Label1, "Label1", "TLabel"}, {form->SpeedButton1, "SpeedButton1", "TSpeedButton"},
        {form->Image1, "Image1", "TImage"}, {form->Button1, "Button1", "TButton"},
        {form->Panel1, "Panel1", "TPanel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Click(c.Control);
        EXPECT_EQ(Inspected(), c.Control);
        EXPECT_EQ(inspector->Caption(), c.ClassName);
        EXPECT_EQ(inspector->Components->Text(), c.Name);
        // Each click appends, so the newest entry is last; the list after the loop shows that
        // earlier entries were kept.
        EXPECT_EQ(ChooserEntries().back(), c.Name);
    }
    EXPECT_EQ(ChooserEntries(),
              (std::vector<std::string>{"Label1", "SpeedButton1", "Image1", "Button1", "Panel1"}));
}

// The editor made by the first selection holds the first value all selected, as every later one does:
// a character typed on the grid replaces it.
TEST_F(Host, TheFirstSelectionsEditorHoldsItsValueAllSelected) {
    Click(form->Label2);
    for (int i = 0; i < 5; ++i)
        Application->ProcessMessages();
    TPropGrid* grid = Peek::PropGrid(inspector);
    TInplaceEdit* editor = grid->InplaceEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Text(), "alNone"); // Align, Label1's first line
    EXPECT_EQ(editor->SelStart(), 0);
    EXPECT_EQ(editor->SelLength(), 6);
    // The keyboard is the grid's: the grid passes it on to the editor it places.
    ASSERT_TRUE(GetFocus() == grid->Handle() || GetFocus() == editor->Handle());
    forms_test::Type(grid->Handle(), "x");
    EXPECT_EQ(editor->Text(), "x");
}

TEST_F(Host, Button1TwiceIsListedTwice) {
    Click(form->Button1);
    Click(form->Button1);
    EXPECT_EQ(ChooserEntries(), (std::vector<std::string>{"Button1", "Button1"}));
    EXPECT_EQ(Inspected(), form->Button1);
}

TEST_F(Host, Label2ListsEveryComponentAndInspectsTheFirst) {
    // This click leaves one entry behind. Button1 then appears just once, in its creation-order
    // place, which shows that Label2 clears the list before filling it.
    Click(form->Button1);
    Click(form->Label2);
    EXPECT_EQ(ChooserEntries(), (std::vector<std::string>{"Label1", "SpeedButton1", "Image1", "Label2",
                                                          "Button1", "Panel1", "BitBtn1", "OpenDialog1"}));
    TStrings* items = inspector->Components->Items();
    // Each entry carries its component beside the name, at the same index as in the form.
    for (int i = 0; i < items->Count(); ++i)
        EXPECT_EQ(items->Objects(i), form->Components(i));
    EXPECT_EQ(Inspected(), form->Label1);
    EXPECT_EQ(inspector->Caption(), "TLabel");
}

TEST_F(Host, OpenDialog1IsInspectedThroughTheChooser) {
    Click(form->Label2);
    // Index 7 is the last of the eight entries, OpenDialog1.
    inspector->Components->SetItemIndex(7);
    // Choosing from the list is the user's change: the chooser's OnChange.
    inspector->Components->OnChange()(inspector->Components);
    EXPECT_EQ(Inspected(), form->OpenDialog1);
    EXPECT_EQ(inspector->Caption(), "TOpenDialog");
    EXPECT_EQ(ShownValue("Name"), "OpenDialog1");
}

TEST_F(Host, MoveImageMovesThePictureAndTheRowsFollow) {
    Click(form->Image1);
    ASSERT_EQ(ShownValue("Left"), "16");
    ASSERT_EQ(ShownValue("Top"), "40");
    for (int i = 1; i <= 3; ++i) {
        // The test never refreshes the inspector itself, so the new row texts must result from the
        // click. Three rounds take Left from 16 to 46 and Top from 40 to 70.
        Click(form->BitBtn1);
        EXPECT_EQ(form->Image1->Left(), 16 + 10 * i);
        EXPECT_EQ(form->Image1->Top(), 40 + 10 * i);
        EXPECT_EQ(ShownValue("Left"), std::to_string(16 + 10 * i));
        EXPECT_EQ(ShownValue("Top"), std::to_string(40 + 10 * i));
    }
    // Moving is all it does: the picture keeps its size and stays inspected.
    EXPECT_EQ(form->Image1->Width(), 30);
    EXPECT_EQ(Inspected(), form->Image1);
}

TEST_F(Host, MoveImageRepaintsOnlyTheValueCellsOfLeftAndTop) {
    Click(form->Image1);
    inspector->SetHeight(700); // every row of the picture in view
    TPropGrid* grid = Peek::PropGrid(inspector);
    ASSERT_LE(grid->RowCount(), grid->VisibleRowCount());
    // The button has the focus already: the grid's current cell does not repaint for losing it.
    form->BitBtn1->SetFocus();
    grid->Repaint(); // nothing left to paint
    Click(form->BitBtn1);

    HRGN expected = CreateRectRgn(0, 0, 0, 0);
    for (int i = 0; i < grid->RowCount(); ++i) {
        const std::string& name = grid->RowAt(i)->GetPropName();
        if (name != "Left" && name != "Top") continue;
        const TRect cell = grid->CellRect(1, i);
        HRGN one = CreateRectRgnIndirect(&cell);
        CombineRgn(expected, expected, one, RGN_OR);
        DeleteObject(one);
    }
    HRGN updated = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetUpdateRgn(grid->Handle(), updated, FALSE), NULLREGION);
    HRGN difference = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(difference, updated, expected, RGN_XOR), NULLREGION);
    for (HRGN r : {expected, updated, difference})
        DeleteObject(r);
}

TEST_F(Host, DestroyingTheFormFreesTheInspector) {
    Click(form->Button1);
    // Kept for comparing addresses only; it must not be dereferenced after the form is gone.
    TObjectInspector* window = inspector;
    int before = Screen->FormCount();
    delete form;
    // Keeps TearDown from deleting the form a second time.
    form = nullptr;
    // The inspector and the host form both left the screen's list.
    EXPECT_EQ(Screen->FormCount(), before - 2);
    for (int i = 0; i < Screen->FormCount(); ++i)
        EXPECT_NE(Screen->Forms(i), window);
}

} // namespace
