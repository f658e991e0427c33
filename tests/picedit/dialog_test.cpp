// The picture dialog: its form, its preview read from the form's pixels, its buttons, and the picture
// editor component that runs it on a copy.
#include "support.h"
#include "tests/picedit/access.h"

#include "platform/forms/clipbrd.h"

using namespace tavrin;

using namespace picedit_test;

namespace {

// Google Test runs this SetUp once, before the first test, so Application is initialised before a
// fixture or test body creates a dialog.
class TUnitSteps : public ::testing::Environment {
public:
    void SetUp() override { Application->Initialize(); }
};
// The initialiser registers the environment during static initialisation, ahead of RUN_ALL_TESTS.
// Google Test owns the object from then on, so nothing here deletes it.
[[maybe_unused]] ::testing::Environment* const unitSteps = ::testing::AddGlobalTestEnvironment(new TUnitSteps);

// Descriptions and patterns alternate between the bars. The tests expect this exact string from
// both file dialogs of a new form and from GraphicFilter for TGraphic, so a newly registered
// format changes all three.
constexpr char SFormFilter[] = "All (*.bmp;*.ico;*.emf;*.wmf)|*.bmp;*.ico;*.emf;*.wmf|Bitmaps (*.bmp)|*.bmp|"
                               "Icons (*.ico)|*.ico|Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf";

// ---------------------------------------------------------------------------------------------------
// The form.

struct TComponentCase {
    const char* Name;
    TClass Class;
    TRect Bounds; // left, top, right, bottom
    const char* Caption;
    int TabOrder;
};

TEST(PictureDialogForm, LayoutCaptionsAndTabOrder) {
    auto editor = std::make_unique<TPictureEditor>();
    TPictureEditorDlg* dlg = editor->Dialog();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->Owner(), editor.get());
    EXPECT_EQ(dlg->Caption(), "图片");
    EXPECT_EQ(dlg->BorderStyle(), bsDialog);
    EXPECT_EQ(dlg->BorderIcons(), TBorderIcons{biSystemMenu});
    EXPECT_EQ(dlg->Left(), 296);
    EXPECT_EQ(dlg->Top(), 131);
    EXPECT_EQ(dlg->ClientWidth(), 281);
    EXPECT_EQ(dlg->ClientHeight(), 226);
    EXPECT_EQ(dlg->Font()->Name(), "宋体");
    EXPECT_EQ(dlg->Font()->Height(), -12);
    EXPECT_EQ(dlg->Font()->Charset(), GB2312_CHARSET);
    EXPECT_EQ(dlg->Font()->Color(), clBlack);
    EXPECT_EQ(dlg->Color(), clBtnFace);
    EXPECT_EQ(dlg->ActiveControl(), dlg->OK);
    EXPECT_EQ(dlg->HelpContext(), 26030);

    // The rows stand in tab order, 0 to 7. Each name is looked up among the dialog's components,
    // so it must match the component's Name, not its caption.
    const TComponentCase cases[] = {
        {"OK", TBitBtn::StaticClass(), Rect(10, 192, 87, 217), "确定", 0},
        {"Cancel", TBitBtn::StaticClass(), Rect(101, 192, 178, 217), "取消", 1},
        {"Load", TButton::StaticClass(), Rect(192, 12, 269, 37), "打开...", 2},
        {"Save", TButton::StaticClass(), Rect(192, 45, 269, 70), "保存", 3},
        {"Clear", TButton::StaticClass(), Rect(192, 156, 269, 181), "清除", 4},
        {"HelpBtn", TBitBtn::StaticClass(), Rect(192, 192, 269, 217), "帮助", 5},
        {"btnCopy", TButton::StaticClass(), Rect(193, 77, 270, 102), "拷贝", 6},
        {"Button2", TButton::StaticClass(), Rect(193, 110, 270, 135), "粘贴", 7},
    };
    for (const TComponentCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The cast is unchecked, so each name in the table must belong to a TWinControl. A null
        // result stays null through the cast and stops at the assertion below.
        auto* control = static_cast<TWinControl*>(dlg->FindComponent(c.Name));
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->ClassType(), c.Class);
        EXPECT_EQ(control->BoundsRect(), c.Bounds);
        EXPECT_EQ(control->Caption(), c.Caption);
        EXPECT_EQ(int(control->TabOrder()), c.TabOrder);
        EXPECT_EQ(control->Parent(), dlg);
    }
    // The frame is 181 - 9 = 172 pixels wide and 182 - 13 = 169 high. Every expected rectangle in
    // the preview tests is worked out from these two sizes, so moving the shape means
    // recalculating them.
    EXPECT_EQ(dlg->Shape1->BoundsRect(), Rect(9, 13, 181, 182));
    EXPECT_EQ(dlg->Shape1->Shape(), stRectangle);
    EXPECT_EQ(dlg->Shape1->Brush()->Style(), bsClear);
    EXPECT_EQ(dlg->Shape1->Pen()->Color(), clBlack);
    EXPECT_EQ(dlg->Shape1->Pen()->Width(), 1);
    // Tab goes round in the form's order from OK.
    EXPECT_EQ(dlg->FindNextControl(dlg->OK, true, true, false), dlg->Cancel);
    EXPECT_EQ(dlg->FindNextControl(dlg->HelpBtn, true, true, false), dlg->btnCopy);
    // Button2 has the last tab order, 7, so the forward search must wrap round to OK at 0.
    EXPECT_EQ(dlg->FindNextControl(dlg->Button2, true, true, false), dlg->OK);
}

// Checks that each bitmap button's kind agrees with its modal result and its Default and Cancel
// roles. Help has the result mrNone, so unlike OK and Cancel it carries no result that would end a
// modal run.
TEST(PictureDialogForm, ButtonKindsResultsAndRoles) {
    TPictureEditor editor;
    TPictureEditorDlg* dlg = editor.Dialog();
    struct {
        TBitBtn* Button;
        TBitBtnKind Kind;
        TModalResult Result;
        bool Default, Cancel;
    } cases[] = {
        {dlg->OK, bkOK, mrOk, true, false},
        {dlg->Cancel, bkCancel, mrCancel, false, true},
        {dlg->HelpBtn, bkHelp, mrNone, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Button->Name());
        EXPECT_EQ(c.Button->Kind(), c.Kind);
        EXPECT_EQ(c.Button->ModalResult(), c.Result);
        EXPECT_EQ(c.Button->Default(), c.Default);
        EXPECT_EQ(c.Button->Cancel(), c.Cancel);
        EXPECT_EQ(c.Button->Margin(), 2);
        EXPECT_EQ(c.Button->Spacing(), -1);
        EXPECT_NE(BitBtnGlyph(c.Kind), nullptr);
    }
    // Created: Save off; Clear keeps its design-time state until Execute.
    EXPECT_FALSE(dlg->Save->Enabled());
    EXPECT_TRUE(dlg->Clear->Enabled());
    EXPECT_EQ(dlg->OpenDialog->Filter(), SFormFilter);
    EXPECT_EQ(dlg->SaveDialog->Filter(), SFormFilter);
}

// A click on the help button must reach Application as a context request carrying 26030, the same
// number that the layout test reads from the form's HelpContext.
TEST(PictureDialogForm, HelpAsksForTheFormsTopic) {
    TPictureEditor editor;
    editor.Dialog()->HelpBtn->Click();
    EXPECT_EQ(Application->LastHelpCommand(), HELP_CONTEXT);
    EXPECT_EQ(Application->LastHelpData(), 26030);
}

// ---------------------------------------------------------------------------------------------------
// The preview.

struct TPreviewCase {
    int W, H;
    TRect Expected;
};

// A picture that fits in both directions is centred with integer division: for 100x50, left is 9 +
// (172 - 100) / 2 = 45 and top is 13 + (169 - 50) / 2 = 72. If either side is too long it is
// shrunk in proportion and placed at the frame's top left. Comparing width with height alone would
// not do: 1000x990 fitted to the width would be 170 high, one more than the frame, so it fits the
// height and its width 1000 * 169 / 990 rounds to 171.
const TPreviewCase previewCases[] = {
    {100, 50, Rect(45, 72, 145, 122)},  // unscaled, centred
    {172, 169, Rect(9, 13, 181, 182)},  // exactly the frame
    {344, 100, Rect(9, 13, 181, 63)},   // wide: fits the width
    {100, 338, Rect(9, 13, 59, 182)},   // tall: fits the height
    {200, 200, Rect(9, 13, 178, 182)},  // square, larger than the frame: fits the height
    {173, 10, Rect(9, 13, 181, 23)},    // one pixel too wide
    {1000, 990, Rect(9, 13, 180, 182)}, // a little wider than high: fits the height, inside the frame
    {171, 170, Rect(9, 13, 179, 182)},  // fits the height, never larger than itself
    {344, 338, Rect(9, 13, 181, 182)},  // the frame's own proportions
};

class PreviewRule : public ::testing::TestWithParam<TPreviewCase> {};

// PreviewRect is called without a dialog, so this tests the arithmetic alone. BitmapsAtTheirPlaces
// paints the same table and checks the pixels.
TEST_P(PreviewRule, PlacesThePictureInTheFrame) {
    const TPreviewCase& c = GetParam();
    EXPECT_EQ(TPictureEditorDlg::PreviewRect(Rect(9, 13, 181, 182), c.W, c.H), c.Expected);
}

// The size becomes the test's name, such as 100x50. Google Test needs these names to be unique, so
// a size may stand in the table once.
INSTANTIATE_TEST_SUITE_P(Sizes, PreviewRule, ::testing::ValuesIn(previewCases),
                         [](const auto& info) { return std::to_string(info.param.W) + "x" + std::to_string(info.param.H); });

// Each test gets a fresh editor and shows its dialog without a modal run. Dlg is a plain pointer
// to a form that the editor owns, so it must not be deleted here or used after Editor is gone.
class PreviewPixels : public ::testing::Test {
protected:
    void SetUp() override {
        Dlg = Editor.Dialog();
        Dlg->Show();
    }
    void TearDown() override { Dlg->Hide(); }

    // Every pixel inside the frame's outline is `inside` within `expected` and the face colour elsewhere;
    // the outline is black all round, over the picture.
    void ExpectPreview(const QImage& image, const TRect& expected, uint32_t inside) {
        // A COLORREF keeps red in its low byte, while the expected values are written 0xRRGGBB.
        // The outer bytes therefore change places: 0x123456 becomes 0x563412.
        const uint32_t face = ColorToRGB(clBtnFace) & 0xFFFFFF;
        const uint32_t faceRgb = ((face & 0xFF) << 16) | (face & 0xFF00) | (face >> 16);
        int wrong = 0;
        // The loops cover the inside of the frame and leave out the one-pixel outline at columns 9
        // and 180 and rows 13 and 181, which is checked separately below.
        for (int y = 14; y < 181; ++y)
            for (int x = 10; x < 180; ++x) {
                bool in = expected.Contains(TPoint{x, y});
                // Every mismatch is counted, but just the first three are printed, so a misplaced
                // picture does not flood the log with thousands of lines.
                if (Rgb(image, x, y) != (in ? inside : faceRgb) && ++wrong <= 3)
                    ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << Rgb(image, x, y);
            }
        EXPECT_EQ(wrong, 0);
        // The frame's right and bottom are exclusive, so its last column is 180 and its last row
        // 181.
        for (int x = 9; x < 181; ++x) {
            EXPECT_EQ(Rgb(image, x, 13), 0u) << x;
            EXPECT_EQ(Rgb(image, x, 181), 0u) << x;
        }
        for (int y = 13; y < 182; ++y) {
            EXPECT_EQ(Rgb(image, 9, y), 0u) << y;
            EXPECT_EQ(Rgb(image, 180, y), 0u) << y;
        }
        // Nothing of the picture outside the frame.
        EXPECT_EQ(Rgb(image, 9, 183), faceRgb);
        EXPECT_EQ(Rgb(image, 182, 20), faceRgb);
    }

    TPictureEditor Editor;
    TPictureEditorDlg* Dlg = nullptr;
};

TEST_F(PreviewPixels, BitmapsAtTheirPlaces) {
    for (const TPreviewCase& c : previewCases) {
        SCOPED_TRACE(std::to_string(c.W) + "x" + std::to_string(c.H));
        // The temporary bitmap dies at the end of this statement, so the painting below relies on
        // the picture holding a graphic of its own.
        TPicEditTestAccess::Picture(Dlg)->SetGraphic(SolidBitmap(c.W, c.H, clRed).get());
        ExpectPreview(PaintedClient(Dlg), c.Expected, 0xFF0000);
    }
}

TEST_F(PreviewPixels, MetafilesPlayedIntoTheirPlaces) {
    struct {
        int W, H;
        TRect Expected;
    } cases[] = {{100, 50, Rect(45, 72, 145, 122)}, {344, 100, Rect(9, 13, 181, 63)}, {171, 170, Rect(9, 13, 179, 182)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.W) + "x" + std::to_string(c.H));
        auto drawing = std::make_unique<TMetafile>();
        drawing->LoadFromBytes(EmptyEmfBytes(c.W, c.H, true));
        TPicEditTestAccess::Picture(Dlg)->SetGraphic(drawing.get());
        // The expected rectangles assume the picture reports the size asked for. If the metafile
        // header were read differently, the pixel counts below would mean nothing, so the test
        // stops here.
        ASSERT_EQ(TPicEditTestAccess::Picture(Dlg)->Width(), c.W);
        const QImage image = PaintedClient(Dlg);
        // The played rectangle may round its edges by a pixel: red well inside, nothing red well outside.
        int wrong = 0;
        for (int y = 14; y < 181; ++y)
            for (int x = 10; x < 180; ++x) {
                // The two conditions leave a band unchecked at each edge. For 45 to 145 the inside
                // runs from 46 to 143 and the outside begins below 44 and above 145, so columns
                // 44, 45, 144 and 145 may be either colour.
                bool inside = x >= c.Expected.Left + 1 && x < c.Expected.Right - 1 && y >= c.Expected.Top + 1 &&
                              y < c.Expected.Bottom - 1;
                bool outside = x < c.Expected.Left - 1 || x > c.Expected.Right || y < c.Expected.Top - 1 ||
                               y > c.Expected.Bottom;
                bool red = Rgb(image, x, y) == 0xFF0000u;
                // A pixel counts as wrong if it lies inside and is not red, or lies outside and is
                // red. The two conditions exclude each other, so each pixel adds at most one.
                wrong += (inside && !red) || (outside && red);
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(Rgb(image, 9, 13), 0u); // the outline over the drawing
    }
}

TEST_F(PreviewPixels, TwoColourBitmapInItsOwnColours) {
    // Not a mask: the form's text and background colours have no part in it.
    const std::vector<uint8_t> bytes = TwoColourBmpBytes(40, 20, 0xFF0000);
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    TBitmap bitmap;
    bitmap.LoadFromStream(in);
    TPicEditTestAccess::Picture(Dlg)->SetGraphic(&bitmap);
    // The 40x20 picture fits, so it is centred: 9 + (172 - 40) / 2 = 75 and 13 + (169 - 20) / 2 =
    // 87.
    ExpectPreview(PaintedClient(Dlg), Rect(75, 87, 115, 107), 0xFF0000);
    // Shrunk into the frame the same.
    const std::vector<uint8_t> wide = TwoColourBmpBytes(344, 100, 0x0000FF);
    std::istringstream wideIn(std::string(wide.begin(), wide.end()));
    bitmap.LoadFromStream(wideIn);
    TPicEditTestAccess::Picture(Dlg)->SetGraphic(&bitmap);
    // At 344 pixels the picture is twice the frame's width, so it shrinks by half to 172x50 and
    // starts at the frame's corner.
    ExpectPreview(PaintedClient(Dlg), Rect(9, 13, 181, 63), 0x0000FF);
}

TEST_F(PreviewPixels, IconUnscaledInTheMiddle) {
    TPicEditTestAccess::Picture(Dlg)->SetGraphic(SolidIcon(32, 0x0000FF).get());
    ASSERT_EQ(TPicEditTestAccess::Picture(Dlg)->Width(), 32);
    // An icon of 32 pixels leaves 140 columns and 137 rows free. Half of each, rounded down, gives
    // 9 + 70 = 79 and 13 + 68 = 81.
    ExpectPreview(PaintedClient(Dlg), Rect(79, 81, 111, 113), 0x0000FF);
}

// With no graphic the preview shows the SNone text. The test draws a reference picture itself and
// compares it pixel by pixel, so it depends on no stored image and holds whatever glyphs the
// platform's font gives.
TEST_F(PreviewPixels, NoneCentredInTheFormsFont) {
    TPicEditTestAccess::Picture(Dlg)->SetGraphic(nullptr);
    const QImage image = PaintedClient(Dlg);
    // The same text drawn in the form's font, centred in the frame by its own extent.
    TBitmap expected;
    expected.SetPixelFormat(pf24bit);
    // The reference has the form's client size, so the same x and y address the same point in both
    // pictures.
    expected.SetSize(281, 226);
    TCanvas* c = expected.Canvas();
    c->Brush()->SetColor(clBtnFace);
    c->FillRect(Rect(0, 0, 281, 226));
    c->Font()->Assign(Dlg->Font());
    // The extent must be measured after the form's font is assigned, because the centring below
    // depends on it.
    const int tw = c->TextWidth(SNone), th = c->TextHeight(SNone);
    c->TextOut(9 + (172 - tw) / 2, 13 + (169 - th) / 2, SNone);
    const COLORREF face = ColorToRGB(clBtnFace);
    int ink = 0, wrong = 0;
    for (int y = 14; y < 181; ++y)
        for (int x = 10; x < 180; ++x) {
            COLORREF e = COLORREF(c->Pixels(x, y));
            uint32_t want = (GetRValue(e) << 16) | (GetGValue(e) << 8) | GetBValue(e);
            // Counts reference pixels that differ from the background. Without this count two
            // blank pictures would match and the test would pass with no text drawn.
            ink += e != face;
            wrong += Rgb(image, x, y) != want;
        }
    EXPECT_GT(ink, 20); // there is text to compare
    EXPECT_EQ(wrong, 0);
    // The default font would measure the text differently: the form's font is the one that counts.
    TFont defaultFont;
    c->Font()->Assign(&defaultFont);
    EXPECT_NE(c->TextWidth(SNone), tw);
}

TEST_F(PreviewPixels, FollowsLoadAndClear) {
    TempDir dir;
    std::ostringstream bmp;
    SolidBitmap(100, 50, clLime)->SaveToStream(bmp);
    const std::string bytes = bmp.str();
    const std::string file = dir.Write("small.bmp", std::vector<uint8_t>(bytes.begin(), bytes.end()));
    // The hook takes the place of the user: it names the file when the open dialog runs and
    // returns 1 to accept. It refers to locals of this test, so the previous hook is put back as
    // soon as the click returns.
    auto previous = SetModalRunHook([&](const TModalRun& run) -> std::optional<int> {
        if (run.Subject == Dlg->OpenDialog) Dlg->OpenDialog->SetFileName(file);
        return 1;
    });
    Dlg->Load->Click();
    SetModalRunHook(previous);
    ExpectPreview(PaintedClient(Dlg), Rect(45, 72, 145, 122), 0x00FF00);
    Dlg->Clear->Click();
    QImage cleared = PaintedClient(Dlg);
    // The point 95,97 is the middle of the rectangle 45,72 to 145,122 where the lime bitmap stood.
    // The None text may be drawn there now, so the test rules out lime and does not ask for the
    // face colour.
    EXPECT_NE(Rgb(cleared, 95, 97), 0x00FF00u);
}

// ---------------------------------------------------------------------------------------------------
// The buttons.

class DialogButtons : public HookedRuns {
protected:
    void SetUp() override {
        // This override hides the base class's SetUp, so it has to be called by hand before
        // anything here starts a modal run.
        HookedRuns::SetUp();
        Dlg = Editor.Dialog();
        // The clipboard is shared by all tests in the process. Open calls left over from another
        // test are closed first, however deeply nested, and then its contents are cleared so that
        // no format carries over.
        while (Clipboard()->IsOpen())
            Clipboard()->Close();
        Clipboard()->Clear();
        std::ostringstream bmp;
        SolidBitmap(20, 10, clRed)->SaveToStream(bmp);
        BmpFile = Dir.Write("red.bmp", Bytes(bmp.str()));
        IcoFile = Dir.Write("blue.ico", IconFileBytes(32, 0x0000FF));
        EmfFile = Dir.Write("drawing.emf", EmptyEmfBytes(100, 50));
        std::ostringstream wmf;
        auto old = EmptyMetafile(60, 30);
        // Switching Enhanced off before saving is what makes this the old-format sample, in
        // contrast to the enhanced one written above.
        old->SetEnhanced(false);
        old->SaveToStream(wmf);
        WmfFile = Dir.Write("drawing.wmf", Bytes(wmf.str()));
        // The length is given because the text holds zero bytes, at which a plain C string would
        // end: 2 for BM, 4 for the escaped bytes and 7 for the word make 13. It starts with a
        // bitmap's signature but has no usable header after it.
        Damaged = Dir.Write("damaged.bmp", Bytes(std::string("BM\x10\x00\x00\x00garbage", 13)));
    }
    static std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }
    // Load with the open dialog answered by `file`.
    void LoadFile(const std::string& file) {
        // The file name is captured by value, so the answer does not depend on the caller's
        // string.
        Answer = [this, file](const TModalRun& run) -> std::optional<int> {
            if (run.Subject == Dlg->OpenDialog) Dlg->OpenDialog->SetFileName(file);
            return 1;
        };
        Dlg->Load->Click();
        // Removes the answer again, so that a later modal run in the same test is not taken for
        // another load.
        Answer = nullptr;
    }
    bool SaveOn() const { return Dlg->Save->Enabled(); }
    bool ClearOn() const { return Dlg->Clear->Enabled(); }

    TPictureEditor Editor;
    TPictureEditorDlg* Dlg = nullptr;
    TempDir Dir;
    std::string BmpFile, IcoFile, EmfFile, WmfFile, Damaged;
};

TEST_F(DialogButtons, LoadEnablesSaveAndClearWhichClearTakesAway) {
    LoadFile(BmpFile);
    ASSERT_TRUE(Is<TBitmap>(TPicEditTestAccess::Picture(Dlg)->Graphic()));
    EXPECT_EQ(TPicEditTestAccess::Picture(Dlg)->Width(), 20);
    EXPECT_TRUE(SaveOn());
    EXPECT_TRUE(ClearOn());
    Dlg->Clear->Click();
    EXPECT_EQ(TPicEditTestAccess::Picture(Dlg)->Graphic(), nullptr);
    EXPECT_FALSE(SaveOn());
    EXPECT_FALSE(ClearOn());
}

TEST_F(DialogButtons, ACancelledOpenChangesNothing) {
    // A result of 0 stands for the user cancelling the open dialog.
    Answer = [](const TModalRun&) -> std::optional<int> { return 0; };
    Dlg->Load->Click();
    EXPECT_EQ(TPicEditTestAccess::Picture(Dlg)->Graphic(), nullptr);
    EXPECT_FALSE(SaveOn());
}

TEST_F(DialogButtons, ADamagedOrUnknownFileRaisesAndLeavesPictureAndButtons) {
    // An icon is loaded first so that there is a picture to lose. A failed load must leave its
    // class, its width of 32 and both enabled buttons as they were.
    LoadFile(IcoFile);
    ASSERT_TRUE(Is<TIcon>(TPicEditTestAccess::Picture(Dlg)->Graphic()));
    const std::string unknown = Dir.Write("notes.txt", Bytes("text"));
    for (const std::string& file : {Damaged, unknown}) {
        SCOPED_TRACE(file);
        Answer = [this, file](const TModalRun&) -> std::optional<int> {
            Dlg->OpenDialog->SetFileName(file);
            return 1;
        };
        EXPECT_THROW(Dlg->Load->Click(), Exception);
        EXPECT_TRUE(Is<TIcon>(TPicEditTestAccess::Picture(Dlg)->Graphic()));
        EXPECT_EQ(TPicEditTestAccess::Picture(Dlg)->Width(), 32);
        EXPECT_TRUE(SaveOn());
        EXPECT_TRUE(ClearOn());
    }
    // Answer still holds the function from the loop's last round, with its own copy of the
    // notes.txt path. This click therefore raises for the unknown extension and not for the
    // damaged bitmap, so the order of the two files matters.
    try {
        Dlg->Load->Click();
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Unknown picture file extension (.txt)");
    }
}

// The filter and default extension come from the class of the loaded graphic, not from the file it
// was read from. Both metafile samples are TMetafile, so the old-format one is also offered as
// emf.
TEST_F(DialogButtons, SaveOffersTheLoadedGraphicsOwnFormat) {
    struct {
        std::string File;
        std::string Filter, Ext;
    } cases[] = {
        {BmpFile, "Bitmaps (*.bmp)|*.bmp", "bmp"},
        {IcoFile, "Icons (*.ico)|*.ico", "ico"},
        {EmfFile, GraphicFilter(TMetafile::StaticClass()), "emf"},
        {WmfFile, GraphicFilter(TMetafile::StaticClass()), "emf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        LoadFile(c.File);
        std::string filter, ext;
        const std::string target = Dir.File("saved." + c.Ext);
        Answer = [&](const TModalRun& run) -> std::optional<int> {
            EXPECT_EQ(run.Subject, Dlg->SaveDialog);
            // Both values are read while the save dialog is running, since that is when the user
            // would see them. They are compared after the click.
            filter = Dlg->SaveDialog->Filter();
            ext = Dlg->SaveDialog->DefaultExt();
            Dlg->SaveDialog->SetFileName(target);
            return 1;
        };
        Dlg->Save->Click();
        EXPECT_EQ(filter, c.Filter);
        EXPECT_EQ(ext, c.Ext);
        // Reading the saved file into a separate picture shows that its contents match its
        // extension: the class and width must survive the round trip.
        TPicture back;
        back.LoadFromFile(target);
        ASSERT_NE(back.Graphic(), nullptr);
        EXPECT_EQ(back.Graphic()->ClassType(), TPicEditTestAccess::Picture(Dlg)->Graphic()->ClassType());
        EXPECT_EQ(back.Width(), TPicEditTestAccess::Picture(Dlg)->Width());
    }
}

TEST_F(DialogButtons, SaveWithoutAGraphicAsksNothing) {
    Dlg->Save->Click();
    // No file dialog may have been run at all, which is stronger than a dialog that was run and
    // cancelled.
    EXPECT_EQ(Count(TModalKind::Dialog), 0);
}

TEST_F(DialogButtons, PasteShowsThePictureAndEnablesSaveAndClear) {
    auto source = SolidBitmap(30, 20, clBlue);
    Clipboard()->Assign(source.get());
    ASSERT_EQ(TPicEditTestAccess::Picture(Dlg)->Graphic(), nullptr);
    // Clear is on in a newly created dialog, so both buttons are switched off by hand. If they are
    // on afterwards, the paste did it.
    Dlg->Save->SetEnabled(false);
    Dlg->Clear->SetEnabled(false);
    Dlg->Button2->Click();
    ASSERT_TRUE(Is<TBitmap>(TPicEditTestAccess::Picture(Dlg)->Graphic()));
    EXPECT_EQ(TPicEditTestAccess::Picture(Dlg)->Width(), 30);
    EXPECT_EQ(TPicEditTestAccess::Picture(Dlg)->Height(), 20);
    // A pasted picture can be saved at once.
    EXPECT_TRUE(SaveOn());
    EXPECT_TRUE(ClearOn());
}

TEST_F(DialogButtons, PasteTakesAMetafile) {
    // A bitmap is copied first so that the clipboard is not empty when the metafile is copied. The
    // later paste must bring back the metafile and not this older bitmap.
    LoadFile(BmpFile);
    Dlg->btnCopy->Click();
    LoadFile(EmfFile);
    ASSERT_TRUE(Is<TMetafile>(TPicEditTestAccess::Picture(Dlg)->Graphic()));
    EXPECT_EQ(TPicEditTestAccess::Picture(Dlg)->Width(), 100);
    EXPECT_EQ(TPicEditTestAccess::Picture(Dlg)->Height(), 50);
    Dlg->btnCopy->Click();
    EXPECT_TRUE(Clipboard()->HasFormat(CF_ENHMETAFILE));
    // Emptying the picture before the paste makes sure that the metafile found afterwards came
    // from the clipboard and not from the earlier load.
    Dlg->Clear->Click();
    Dlg->Button2->Click();
    ASSERT_TRUE(Is<TMetafile>(TPicEditTestAccess::Picture(Dlg)->Graphic()));
    EXPECT_EQ(TPicEditTestAccess::Picture(Dlg)->Width(), 100);
    EXPECT_TRUE(SaveOn());
    EXPECT_TRUE(ClearOn());
}

TEST_F(DialogButtons, PasteWithoutAPictureRaisesAndChangesNothing) {
    LoadFile(BmpFile);
    Clipboard()->SetAsText("only words");
    try {
        Dlg->Button2->Click();
        // Reached just when the click raises nothing. Without this line a paste that silently did
        // nothing would pass.
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Invalid clipboard format");
    }
    ASSERT_TRUE(Is<TBitmap>(TPicEditTestAccess::Picture(Dlg)->Graphic()));
    EXPECT_EQ(TPicEditTestAccess::Picture(Dlg)->Width(), 20);
    EXPECT_EQ(Clipboard()->AsText(), "only words");
}

TEST_F(DialogButtons, CopyPutsABitmapOnAndAnIconNothing) {
    LoadFile(BmpFile);
    Dlg->btnCopy->Click();
    EXPECT_TRUE(Clipboard()->HasFormat(CF_BITMAP));
    TPicture pasted;
    // Reads the clipboard back through a separate picture, because a format being present does not
    // show that its data is usable.
    pasted.Assign(Clipboard());
    EXPECT_EQ(pasted.Width(), 20);

    LoadFile(IcoFile);
    try {
        Dlg->btnCopy->Click();
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Clipboard does not support Icons");
    }
    // The bitmap copied earlier is gone too, so a refused copy leaves the clipboard empty and does
    // not restore what it held.
    EXPECT_EQ(Clipboard()->FormatCount(), 0);
    // Without a graphic the clipboard is emptied.
    Clipboard()->SetAsText("x");
    Dlg->Clear->Click();
    Dlg->btnCopy->Click();
    EXPECT_EQ(Clipboard()->FormatCount(), 0);
}

// ---------------------------------------------------------------------------------------------------
// Execute.

class ExecuteEditor : public HookedRuns {
protected:
    TPictureEditor Editor;
};

TEST_F(ExecuteEditor, FiltersAndDefaultExtensionsFollowTheGraphicClass) {
    struct {
        TGraphicClass Class;
        std::string Ext;
    } cases[] = {
        {TGraphic::StaticClass(), ""},
        {TBitmap::StaticClass(), "bmp"},
        {TIcon::StaticClass(), "ico"},
        {TMetafile::StaticClass(), "emf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Class->ClassName()));
        Editor.SetGraphicClass(c.Class);
        TPictureEditorDlg* dlg = Editor.Dialog();
        // The checks sit inside the answer because Execute prepares the file dialogs for the
        // current graphic class before the form runs.
        Answer = [&](const TModalRun& run) -> std::optional<int> {
            EXPECT_EQ(run.Kind, TModalKind::Form);
            EXPECT_EQ(run.Subject, dlg);
            // Both pointers are cast to the common base because a braced list in a range loop
            // needs a single element type.
            for (TOpenDialog* d : {static_cast<TOpenDialog*>(dlg->OpenDialog), static_cast<TOpenDialog*>(dlg->SaveDialog)}) {
                EXPECT_EQ(d->Filter(), GraphicFilter(c.Class));
                EXPECT_EQ(d->DefaultExt(), c.Ext);
                // The outer parentheses are needed: the preprocessor would otherwise split the
                // macro's arguments at the commas inside the braces.
                EXPECT_EQ(d->Options(), (TOpenOptions{ofHideReadOnly, ofShowHelp, ofFileMustExist}));
            }
            EXPECT_EQ(dlg->OpenDialog->HelpContext(), 27000);
            EXPECT_EQ(dlg->SaveDialog->HelpContext(), 27010);
            return mrCancel;
        };
        EXPECT_FALSE(Editor.Execute());
    }
    EXPECT_EQ(GraphicFilter(TBitmap::StaticClass()), "Bitmaps (*.bmp)|*.bmp");
    EXPECT_EQ(GraphicFilter(TIcon::StaticClass()), "Icons (*.ico)|*.ico");
    EXPECT_EQ(GraphicFilter(TMetafile::StaticClass()),
              "All (*.emf;*.wmf)|*.emf;*.wmf|Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf");
    // The form's filter is the one of every registered format.
    EXPECT_EQ(GraphicFilter(TGraphic::StaticClass()), SFormFilter);
}

TEST_F(ExecuteEditor, SaveAndClearFollowThePictureAtEveryRun) {
    TPictureEditorDlg* dlg = Editor.Dialog();
    // Both start as true so that the false values expected after the first run must have been read
    // by the answer. A run that never called it would fail the test.
    bool save = true, clear = true;
    Answer = [&](const TModalRun&) -> std::optional<int> {
        save = dlg->Save->Enabled();
        clear = dlg->Clear->Enabled();
        return mrCancel;
    };
    Editor.Execute();
    EXPECT_FALSE(save);
    EXPECT_FALSE(clear);
    Editor.Picture()->SetGraphic(SolidBitmap(5, 5).get());
    Editor.Execute();
    EXPECT_TRUE(save);
    EXPECT_TRUE(clear);
}

// Clear acts on the dialog's own picture, and mrOk makes Execute carry that state back, even when
// it is empty.
TEST_F(ExecuteEditor, OkAfterClearGivesAnEmptyPicture) {
    Editor.Picture()->SetGraphic(SolidBitmap(40, 30).get());
    TPictureEditorDlg* dlg = Editor.Dialog();
    Answer = [&](const TModalRun&) -> std::optional<int> {
        // The dialog works on a copy.
        EXPECT_NE(TPicEditTestAccess::Picture(dlg)->Graphic(), Editor.Picture()->Graphic());
        EXPECT_EQ(TPicEditTestAccess::Picture(dlg)->Width(), 40);
        dlg->Clear->Click();
        return mrOk;
    };
    EXPECT_TRUE(Editor.Execute());
    EXPECT_EQ(Editor.Picture()->Graphic(), nullptr);
}

TEST_F(ExecuteEditor, CancelAfterLoadLeavesThePicture) {
    TempDir dir;
    const std::string ico = dir.Write("i.ico", IconFileBytes(32, 0x00FF00));
    Editor.Picture()->SetGraphic(SolidBitmap(40, 30).get());
    TPictureEditorDlg* dlg = Editor.Dialog();
    // This function answers two nested runs. Execute starts the form run, which clicks Load; that
    // starts the file dialog's run and enters the function again, this time with the kind Dialog.
    Answer = [&](const TModalRun& run) -> std::optional<int> {
        if (run.Kind == TModalKind::Dialog) {
            dlg->OpenDialog->SetFileName(ico);
            return 1;
        }
        dlg->Load->Click();
        EXPECT_TRUE(Is<TIcon>(TPicEditTestAccess::Picture(dlg)->Graphic()));
        // The icon was loaded into the working picture, so cancelling must leave the editor with
        // its 40-pixel bitmap.
        return mrCancel;
    };
    EXPECT_FALSE(Editor.Execute());
    ASSERT_TRUE(Is<TBitmap>(Editor.Picture()->Graphic()));
    EXPECT_EQ(Editor.Picture()->Width(), 40);
}

// The editor must hold a graphic of its own, at a different address but with the same width.
// Setting a picture does not narrow the graphic class, which stays at TGraphic.
TEST_F(ExecuteEditor, SetPictureCopies) {
    TPicture mine;
    mine.SetGraphic(SolidBitmap(7, 8).get());
    Editor.SetPicture(&mine);
    ASSERT_NE(Editor.Picture()->Graphic(), nullptr);
    EXPECT_NE(Editor.Picture()->Graphic(), mine.Graphic());
    EXPECT_EQ(Editor.Picture()->Width(), 7);
    EXPECT_EQ(Editor.GraphicClass(), TGraphic::StaticClass());
}

// The real modal loop: the buttons close the dialog with their results.
struct TClicker {
    TBitBtn* Button = nullptr;
    bool ClearFirst = false;
    TPictureEditorDlg* Dlg = nullptr;
};
TClicker clicker;

void FireClicker(HWND, UINT, UINT_PTR id, DWORD) {
    // A Windows timer repeats until it is killed. Stopping it before the clicks makes it fire
    // once, so it cannot click again while the dialog closes or in a later run.
    KillTimer(nullptr, id);
    if (clicker.ClearFirst) clicker.Dlg->Clear->Click();
    clicker.Button->Click();
}

// Here no hook answers the run, so Execute stays in its message loop until a button ends it. The
// timer has to be set before the call, and its callback is dispatched by that loop once the dialog
// is running.
TEST(ExecuteModalLoop, OkAndCancelButtonsEndTheRun) {
    TPictureEditor editor;
    editor.Picture()->SetGraphic(SolidBitmap(10, 10).get());
    TPictureEditorDlg* dlg = editor.Dialog();
    clicker.Dlg = dlg;

    clicker.Button = dlg->Cancel;
    // This stays set for both runs. The first clears the working picture and cancels, so the
    // editor keeps its bitmap; the second clears and confirms, so the editor's picture ends up
    // empty.
    clicker.ClearFirst = true;
    SetTimer(nullptr, 0, 10, &FireClicker);
    EXPECT_FALSE(editor.Execute());
    EXPECT_FALSE(dlg->Visible());
    EXPECT_NE(editor.Picture()->Graphic(), nullptr);

    clicker.Button = dlg->OK;
    SetTimer(nullptr, 0, 10, &FireClicker);
    EXPECT_TRUE(editor.Execute());
    EXPECT_EQ(editor.Picture()->Graphic(), nullptr);
}

} // namespace
