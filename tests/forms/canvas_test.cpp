// Drawing on controls outside painting (the control canvas), stacking of graphic controls, owner-drawn
// items of a native list reaching the list's control.
#include "platform/forms/forms.h"
#include "tests/forms/support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tavrin;

using namespace forms_test;

namespace {

// Builds controls on a shown form, draws on them or changes their stacking or size, then checks
// the window's pixels or the calls that were recorded. The fixture owns the form, and the form
// owns the controls made in the tests, so deleting it ends them too. Results of ordinary painting
// are read through Painted, which first lets pending paint finish; after direct drawing on a
// canvas the pixels are read at once. Expected colours pass through Rgb, because a TColor may name
// a system colour and a COLORREF keeps red in its low byte, unlike QRgb.
QRgb Rgb(TColor c) {
    COLORREF ref = ColorToRGB(c);
    return qRgb(GetRValue(ref), GetGValue(ref), GetBValue(ref));
}

class TSwatch : public TGraphicControl {
    T_CLASS(TSwatch, TGraphicControl)
public:
    explicit TSwatch(TColor color, TComponent* owner = nullptr) : TGraphicControl(owner) { SetColor(color); }

protected:
    void Paint() override {
        Canvas()->Brush()->SetColor(Color());
        Canvas()->FillRect(ClientRect());
    }
};

// Filled with white, so that the xor test starts from a known colour.
class TSurface : public TCustomControl {
    T_CLASS(TSurface, TCustomControl)
public:
    explicit TSurface(TComponent* owner = nullptr) : TCustomControl(owner) {
        SetBounds(10, 10, 200, 120);
        FParentColor = false;
        FColor = clWhite;
        FBrush->SetColor(clWhite);
    }
};

// A native owner-drawn list: the window class asks its parent to draw each item, and the parent
// passes the request back to the list's control.
class TOwnerList : public TWinControl {
    T_CLASS(TOwnerList, TWinControl)
public:
    explicit TOwnerList(TComponent* owner = nullptr) : TWinControl(owner) { SetBounds(220, 10, 60, 100); }
    static void DeclareMessages(TMessageTable<TOwnerList>& t) { t.On<&TOwnerList::CNDrawItem>(CN_DRAWITEM); }
    std::vector<UINT> Drawn;

protected:
    void CreateParams(TCreateParams& params) override {
        // The inherited parameters come first, and the list's style bits are added to them.
        // LBS_OWNERDRAWFIXED is what makes the list ask for drawing, LBS_HASSTRINGS lets it keep
        // the item texts itself, and LBS_NOINTEGRALHEIGHT stops it from shrinking to whole rows.
        TWinControl::CreateParams(params);
        CreateSubClass(params, "LISTBOX");
        params.Style |= LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT;
    }
    void CNDrawItem(TWMDrawItem& msg) {
        // Only the index is recorded and nothing is drawn; the result 1 tells the sender that the
        // request was handled.
        Drawn.push_back(msg.DrawItemStruct->itemID);
        msg.Result = 1;
    }
};

class CanvasTest : public ::testing::Test {
protected:
    void SetUp() override {
        Form = NewForm<TForm>();
        Form->SetBounds(100, 80, 300, 200);
        Form->Show();
        Pump();
    }
    void TearDown() override { delete Form; }
    QImage Painted(HWND h) {
        // GetUpdateRect returns zero once no area waits for repainting; FALSE keeps the query from
        // erasing the background.
        WaitUntil([&] {
            RECT r;
            return !GetUpdateRect(h, &r, FALSE);
        });
        return ClientPixels(h);
    }
    TForm* Form = nullptr;
};

TEST_F(CanvasTest, GraphicControlsCanvasDrawsOnItsParentInItsOwnCoordinates) {
    auto* swatch = new TSwatch(clBtnFace, Form);
    swatch->SetBounds(50, 40, 30, 20);
    swatch->SetParent(Form);
    // Pending paint must be over first, or the swatch's own Paint could later cover the navy with
    // its face colour.
    Painted(Form->Handle());
    // Outside any paint message: origin at the control's corner, clipped to the control.
    swatch->Canvas()->Brush()->SetColor(clNavy);
    // The swatch covers columns 50 to 79 and rows 40 to 59 of the form. Unclipped, this rectangle
    // would reach from (40, 30) to (149, 139), so the pixels tested just outside the swatch would
    // turn navy.
    swatch->Canvas()->FillRect(Rect(-10, -10, 100, 100));
    QImage image = ClientPixels(Form->Handle());
    EXPECT_EQ(image.pixel(50, 40), Rgb(clNavy));
    EXPECT_EQ(image.pixel(79, 59), Rgb(clNavy));
    EXPECT_EQ(image.pixel(49, 40), Rgb(clBtnFace));
    EXPECT_EQ(image.pixel(80, 59), Rgb(clBtnFace));
    EXPECT_EQ(image.pixel(50, 60), Rgb(clBtnFace));
    EXPECT_EQ(swatch->ClientToScreen(Point(0, 0)), Form->ClientToScreen(Point(50, 40)));
}

TEST_F(CanvasTest, XorLineOnAWindowsCanvasDrawnTwiceRestoresThePixels) {
    auto* surface = new TSurface(Form);
    surface->SetParent(Form);
    QImage before = Painted(surface->Handle());
    TCanvas* c = surface->Canvas();
    c->Pen()->SetColor(clWhite);
    c->Pen()->SetMode(pmXor);
    c->MoveTo(60, 0);
    c->LineTo(60, 120);
    QImage drawn = ClientPixels(surface->Handle());
    EXPECT_EQ(drawn.pixel(60, 50), qRgb(0, 0, 0)); // white xor white
    c->MoveTo(60, 0);
    c->LineTo(60, 120);
    EXPECT_EQ(ClientPixels(surface->Handle()), before);
}

TEST_F(CanvasTest, BringToFrontAndSendToBackStackGraphicControls) {
    auto* under = new TSwatch(clRed, Form);
    under->SetBounds(20, 20, 40, 40);
    under->SetParent(Form);
    auto* over = new TSwatch(clBlue, Form);
    over->SetBounds(40, 40, 40, 40);
    over->SetParent(Form);
    // The swatches cover 20 to 59 and 40 to 79 both ways, so (50, 50) lies in both and shows
    // whichever is on top.
    EXPECT_EQ(Painted(Form->Handle()).pixel(50, 50), Rgb(clBlue)); // the later one on top
    under->BringToFront();
    EXPECT_EQ(Painted(Form->Handle()).pixel(50, 50), Rgb(clRed));
    under->SendToBack();
    EXPECT_EQ(Painted(Form->Handle()).pixel(50, 50), Rgb(clBlue));
}

TEST_F(CanvasTest, OwnerDrawnItemsReachTheListsControl) {
    auto* list = new TOwnerList(Form);
    list->SetParent(Form);
    for (const char* item : {"one", "two", "three"})
        SendMessageA(list->Handle(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    WaitUntil([&] { return list->Drawn.size() >= 3; });
    EXPECT_NE(std::find(list->Drawn.begin(), list->Drawn.end(), 2u), list->Drawn.end());
    EXPECT_NE(std::find(list->Drawn.begin(), list->Drawn.end(), 0u), list->Drawn.end());
}

TEST_F(CanvasTest, ResizeRaisesOnResizeOnce) {
    int resized = 0;
    struct TCount {
        int* Count;
        void OnResize(TObject*) { ++*Count; }
    } counter{&resized};
    // Attached after the form is shown, so the sizing done in SetUp is not counted.
    Form->SetOnResize(MethodOf<&TCount::OnResize>(&counter));
    Form->SetWidth(Form->Width() + 40);
    EXPECT_EQ(resized, 1);
    Form->SetLeft(Form->Left() + 5); // a move is no resize
    EXPECT_EQ(resized, 1);
}

} // namespace
