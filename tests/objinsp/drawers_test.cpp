// Value-list drawers read from the pop-up list's pixels, and the drawer registry.
#include "objinsp/drawers.h"
#include "objinsp/registrations.h"
#include "platform/designer/stdeditors.h"
#include "platform/forms/forms.h"
#include "platform/windows/gdi.h"
#include "platform/windows/window_p.h"
#include "popctrls/popctrls.h"

#include <gtest/gtest.h>

#include <QImage>

#include <vector>

using namespace tavrin;

namespace {

// A form with an edit and a pop-up list dropped under it.
class DrawerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Form = NewForm<TForm>();
        Form->SetBounds(60, 40, 300, 200);
        Edit = new TEdit(Form);
        Edit->SetParent(Form);
        Edit->SetBounds(10, 10, 200, 24);
        List = new TPopupListbox(Form);
        List->SetParent(Form);
        Form->Show();
        Edit->SetFocus();
    }
    // Edit and List were created with Form as their owner, so deleting Form is the only clean-up.
    // The empty event detaches the drawer first, so nothing is drawn through it while the form is
    // destroyed.
    void TearDown() override {
        List->SetOnDrawItem(TDrawItemEvent());
        delete Form;
    }
    // The drop height comes from the item height at the time of the call: 4 rows of 16 give 66, 8
    // rows of 32 give 258. A drawer that changes the item height must therefore have run
    // PrepareList before this.
    void Drop(int rows) {
        TPoint p = Edit->ClientToScreen(TPoint{0, 0});
        List->PopupAt(Edit, Edit->Handle(), p, Edit->Height(), 200, rows * List->ItemHeight() + 2);
        ASSERT_TRUE(List->Shown());
    }
    QImage Pixels() {
        List->Repaint();
        // Messages still queued after the repaint are handled before the image is taken; otherwise
        // it could show an earlier state of the list.
        for (int i = 0; i < 3; ++i)
            Application->ProcessMessages();
        return WindowClientImage(List->Handle());
    }
    // The editor works on one property of Edit, put in slot 0, and with no designer. The slot must
    // be filled before Initialize. The editor refers to Edit, so it has to be gone before TearDown
    // deletes the form.
    std::unique_ptr<TPropertyEditor> EditorFor(TClass editorClass, const char* property) {
        auto editor = TPropertyEditor::Create(editorClass, nullptr, 1);
        editor->SetPropEntry(0, Edit, GetPropInfo(Edit, property));
        editor->Initialize();
        return editor;
    }
    TForm* Form = nullptr;
    TEdit* Edit = nullptr;
    TPopupListbox* List = nullptr;
};

// ColorToRGB turns system colours such as clInfoBk into real ones. COLORREF keeps red in the low
// byte and QRgb keeps it in the third, so the channels are repacked: clRed, 0x0000FF, becomes
// 0xFF0000. The mask drops the alpha that qRgb sets, as At does, so both results compare directly.
QRgb Rgb(TColor c) {
    COLORREF ref = ColorToRGB(c);
    return qRgb(GetRValue(ref), GetGValue(ref), GetBValue(ref)) & 0xFFFFFF;
}
QRgb At(const QImage& image, int x, int y) {
    return image.pixel(x, y) & 0xFFFFFF;
}
bool Dark(QRgb p) {
    return qGray(p) < 128;
}

TEST_F(DrawerTest, ColourItemShowsItsSwatchOutlinedAndTheNameBesideIt) {
    List->Items()->SetText("clRed\nclLime\nclBlue\nclAqua\n");
    List->SetOnDrawItem(DrawerClassOf<TColorDrawer>()->DrawItemEvent());
    Drop(4);
    // The focus rectangle goes to the last item, away from the ones read.
    List->SetItemIndex(3);
    // With no item selected, the items read below stand on the plain clInfoBk background and not
    // on a highlight colour.
    List->SetItemIndex(-1);
    const QImage image = Pixels();
    const QRgb back = Rgb(clInfoBk);
    const QRgb pen = Rgb(clBlack);
    struct TItem {
        int Top;
        TColor Colour;
    };
    // Items are 16 pixels high, so Top is the item's index times 16. Within an item the swatch
    // covers columns 0 to 15 and rows 1 to 14.
    for (TItem item : {TItem{0, clRed}, TItem{16, clLime}, TItem{32, clBlue}}) {
        SCOPED_TRACE(item.Top);
        int t = item.Top;
        EXPECT_EQ(At(image, 8, t), back) << "one pixel of background above the swatch";
        EXPECT_EQ(At(image, 0, t + 1), pen) << "the outline starts at the item's left edge";
        EXPECT_EQ(At(image, 15, t + 1), pen) << "16 wide";
        EXPECT_EQ(At(image, 16, t + 8), back);
        EXPECT_EQ(At(image, 8, t + 14), pen) << "14 high";
        EXPECT_EQ(At(image, 8, t + 15), back);
        EXPECT_EQ(At(image, 0, t + 8), pen);
        EXPECT_EQ(At(image, 8, t + 8), Rgb(item.Colour)) << "filled with the item's colour";
        // The first pixel inside the corner already has the fill colour, so the outline is one
        // pixel thick.
        EXPECT_EQ(At(image, 1, t + 2), Rgb(item.Colour));
        // The name begins 18 pixels right of the item's left edge (its first glyph's bearing aside).
        int firstInk = -1;
        // Columns are searched from left to right, starting just past the outline's last column,
        // 15. The inner break leaves only the row loop; firstInk then ends the outer one. If no
        // ink is found, firstInk stays -1 and the lower bound below fails.
        for (int x = 16; x < 60 && firstInk < 0; ++x)
            for (int y = t; y < t + 16; ++y)
                if (At(image, x, y) != back) {
                    firstInk = x;
                    break;
                }
        EXPECT_GE(firstInk, 18);
        EXPECT_LE(firstInk, 20);
    }
}

TEST_F(DrawerTest, ColourDrawerDrawsOnlyTheBackgroundPastTheItems) {
    TCanvas* c = List->Canvas();
    List->Items()->SetText("clRed\n");
    Drop(1);
    HDC dc = GetDC(List->Handle());
    // The drawer is called directly, outside the list's own painting, so the canvas needs a device
    // context supplied by hand. It is detached again before ReleaseDC, so the canvas does not keep
    // a released handle.
    c->SetHandle(dc);
    c->Brush()->SetColor(clYellow);
    // Index 5 is past the single item, so there is no text or colour to draw and only the brush
    // colour may appear.
    DrawerClassOf<TColorDrawer>()->DrawListItem(List, 5, TRect{0, 0, 40, 16}, TOwnerDrawState());
    c->SetHandle(nullptr);
    ReleaseDC(List->Handle(), dc);
    // Pixels() would not do here: its Repaint would draw the list's own content over what was just
    // drawn.
    const QImage image = WindowClientImage(List->Handle());
    // In an ordinary item these two points lie in the swatch's fill and on its outline.
    EXPECT_EQ(At(image, 8, 8), Rgb(clYellow));
    EXPECT_EQ(At(image, 0, 1), Rgb(clYellow));
}

// The value list of the cursor property, as the in-place editor fills it.
std::vector<std::string> CursorValues(TPropertyEditor* editor) {
    std::vector<std::string> values;
    editor->GetValues([&](const std::string& s) { values.push_back(s); });
    return values;
}

TEST_F(DrawerTest, CursorListShowsEachCursorsImageAtFullSize) {
    auto editor = EditorFor(TCursorProperty::StaticClass(), "Cursor");
    std::vector<std::string> values = CursorValues(editor.get());
    // List positions and image numbers part at crSize, which is not listed: positions 0 to 3 use
    // the image of the same number, and from position 4 on the image is one higher, so 9 uses 10
    // and 18 uses 19.
    ASSERT_EQ(values.size(), 20u);
    EXPECT_EQ(values.front(), "crDefault");
    EXPECT_EQ(values.back(), "crHandPoint");
    EXPECT_EQ(values[9], "crHourGlass");
    for (const std::string& v : values)
        List->Items()->Add(v);

    TValueListDrawerClass drawer = FindValueListDrawer(editor.get());
    ASSERT_EQ(drawer, DrawerClassOf<TCursorDrawer>());
    drawer->PrepareList(List);
    EXPECT_EQ(List->ItemHeight(), 32);
    List->SetOnDrawItem(drawer->DrawItemEvent());
    Drop(8);
    // The focus rectangle goes to the last item, out of the way.
    List->SetItemIndex(19);
    List->SetItemIndex(-1);
    // Selecting item 19 can scroll the list, so the top is set back before positions are read. The
    // tops used here, 0, 8 and 11, show at most items up to 18 in eight rows, which keeps item 19
    // and its focus rectangle out of the comparison.
    List->SetTopIndex(0);

    ASSERT_TRUE(CursorImages && !CursorImages->Empty());
    HDC strip = CursorImages->Canvas()->Handle();
    // Item `top`'s 32 × 32 block on the list against cell k of the strip: dark where the cell is dark.
    auto sameShape = [&](const QImage& image, int itemTop, int k) {
        // The result is the number of pixels, out of 1024, whose darkness differs; 0 means the
        // same shape.
        int differ = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                // Cells are stacked downwards in the strip, so cell 5 takes rows 160 to 191.
                COLORREF cell = GetPixel(strip, x, 32 * k + y);
                // A channel sum below 384 is an average below 128, the limit Dark uses.
                bool cellDark = (GetRValue(cell) + GetGValue(cell) + GetBValue(cell)) < 384;
                if (cellDark != Dark(At(image, x, itemTop + y))) ++differ;
            }
        return differ;
    };
    QImage image = Pixels();
    EXPECT_EQ(sameShape(image, 0, 0), 0) << "crDefault: image 0";
    EXPECT_EQ(sameShape(image, 32, 1), 0) << "crArrow: image 1";
    EXPECT_EQ(sameShape(image, 0, 1), 0) << "crDefault and crArrow show the same arrow";
    EXPECT_EQ(sameShape(image, 2 * 32, 2), 0) << "crCross: image 2";
    EXPECT_EQ(sameShape(image, 3 * 32, 3), 0) << "crIBeam: image 3";
    EXPECT_EQ(sameShape(image, 4 * 32, 5), 0) << "crSizeNESW: image 5 (crSize's image 4 is not listed)";
    List->SetTopIndex(8);
    image = Pixels();
    EXPECT_EQ(sameShape(image, 32, 10), 0) << "the tenth item, crHourGlass: image 10";
    // A mismatch is required here, which shows that the comparison can tell neighbouring images
    // apart.
    EXPECT_GT(sameShape(image, 32, 9), 0) << "not the up arrow";
    List->SetTopIndex(11);
    image = Pixels();
    EXPECT_EQ(sameShape(image, 7 * 32, 19), 0) << "crHelp: image 19";

    List->CloseUp(false);
    drawer->RestoreList(List);
    EXPECT_EQ(List->ItemHeight(), 16);
}

TEST_F(DrawerTest, RestoreListGivesTheHeightBackAlsoAfterTwoPrepares) {
    TValueListDrawerClass cursor = DrawerClassOf<TCursorDrawer>();
    cursor->PrepareList(List);
    cursor->RestoreList(List);
    EXPECT_EQ(List->ItemHeight(), 16);
    // The editor refreshing the same cursor row again: the second PrepareList must not save 32.
    cursor->PrepareList(List);
    cursor->PrepareList(List);
    EXPECT_EQ(List->ItemHeight(), 32);
    cursor->RestoreList(List);
    EXPECT_EQ(List->ItemHeight(), 16);
    // The saved height lies outside the list and keeps its value after a restore. The steps below
    // check that neither a repeated restore nor a list of another height is upset by the old 16.
    EXPECT_EQ(SavedItemHeight, 16);
    // A RestoreList again, for a drawer that stayed attached, changes nothing.
    cursor->RestoreList(List);
    EXPECT_EQ(List->ItemHeight(), 16);
    // The next list keeps its own height.
    List->SetItemHeight(20);
    cursor->PrepareList(List);
    cursor->RestoreList(List);
    EXPECT_EQ(List->ItemHeight(), 20);
}

TEST_F(DrawerTest, TheRootAndTheColourDrawerLeaveTheListAsItIs) {
    for (TValueListDrawerClass d : {DrawerClassOf<TValueListDrawer>(), DrawerClassOf<TColorDrawer>()}) {
        d->PrepareList(List);
        EXPECT_EQ(List->ItemHeight(), 16);
        d->RestoreList(List);
        EXPECT_EQ(List->ItemHeight(), 16);
    }
}

// --- The registry

class TMyCursorProperty : public TCursorProperty {
    T_CLASS(TMyCursorProperty, TCursorProperty)
};
// Spelled differently from TColorProperty only in letter case.
class TCOLORPROPERTY : public TColorProperty {
    T_CLASS(TCOLORPROPERTY, TColorProperty)
};

// Counts all matches instead of stopping at the first, so a duplicate entry would show. Letter
// case is ignored, as in the registry.
int EntriesNamed(std::string_view name) {
    int n = 0;
    for (int i = 0; i < ValueListDrawers->Count(); ++i)
        if (SameText(ValueListDrawers->Strings(i), name)) ++n;
    return n;
}

TEST_F(DrawerTest, StartUpRegistersTheColourAndTheCursorDrawer) {
    EXPECT_EQ(FindValueListDrawer(EditorFor(TColorProperty::StaticClass(), "Color").get()),
              DrawerClassOf<TColorDrawer>());
    EXPECT_EQ(FindValueListDrawer(EditorFor(TCursorProperty::StaticClass(), "Cursor").get()),
              DrawerClassOf<TCursorDrawer>());
    // An editor class without an entry and a null editor both give nullptr, not a default drawer.
    EXPECT_EQ(FindValueListDrawer(EditorFor(TIntegerProperty::StaticClass(), "Left").get()), nullptr);
    EXPECT_EQ(FindValueListDrawer(nullptr), nullptr);
}

TEST_F(DrawerTest, OnlyTheEditorsOwnClassFindsADrawer) {
    auto derived = EditorFor(TMyCursorProperty::StaticClass(), "Cursor");
    EXPECT_EQ(FindValueListDrawer(derived.get()), nullptr) << "a class derived from TCursorProperty";
}

TEST_F(DrawerTest, ASecondRegistrationReplacesTheFirstInOneEntry) {
    // The registry is global and outlives the test, so counts are taken relative to this one and
    // the changes are undone at the end.
    int count = ValueListDrawers->Count();
    auto colour = EditorFor(TColorProperty::StaticClass(), "Color");
    RegisterValueListDrawer(TColorProperty::StaticClass(), DrawerClassOf<TCursorDrawer>());
    EXPECT_EQ(ValueListDrawers->Count(), count);
    EXPECT_EQ(EntriesNamed("TColorProperty"), 1);
    EXPECT_EQ(FindValueListDrawer(colour.get()), DrawerClassOf<TCursorDrawer>());
    // Names are compared without regard to case: this class's name hits the same entry.
    RegisterValueListDrawer(TCOLORPROPERTY::StaticClass(), DrawerClassOf<TValueListDrawer>());
    EXPECT_EQ(ValueListDrawers->Count(), count);
    EXPECT_EQ(FindValueListDrawer(colour.get()), DrawerClassOf<TValueListDrawer>());
    EXPECT_EQ(FindValueListDrawer(EditorFor(TCOLORPROPERTY::StaticClass(), "Color").get()),
              DrawerClassOf<TValueListDrawer>());
    // This also puts back the start-up drawer for colours, which other tests in this process
    // expect to find.
    RegisterValueListDrawer(TColorProperty::StaticClass(), DrawerClassOf<TColorDrawer>());
    EXPECT_EQ(FindValueListDrawer(colour.get()), DrawerClassOf<TColorDrawer>());
    // A new class gets a new entry at the end.
    RegisterValueListDrawer(TMyCursorProperty::StaticClass(), DrawerClassOf<TCursorDrawer>());
    EXPECT_EQ(ValueListDrawers->Count(), count + 1);
    EXPECT_EQ(ValueListDrawers->Strings(count), "TMyCursorProperty");
    // The program never removes an entry; the test gives the registry back as start-up left it.
    ValueListDrawers->Delete(count);
}

TEST_F(DrawerTest, TheSameClassGivesTheSameEvent) {
    // Events compare equal when they come from the same drawer class, so an event can be used to
    // tell which drawer is attached.
    EXPECT_EQ(DrawerClassOf<TColorDrawer>()->DrawItemEvent(), DrawerClassOf<TColorDrawer>()->DrawItemEvent());
    EXPECT_NE(DrawerClassOf<TColorDrawer>()->DrawItemEvent(),
              DrawerClassOf<TCursorDrawer>()->DrawItemEvent());
    EXPECT_EQ(DrawerClassOf<TCursorDrawer>()->DrawerClass(), TCursorDrawer::StaticClass());
}

} // namespace
