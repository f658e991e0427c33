// Fonts, pens and brushes with their published properties, and the canvas drawing with them.
#include "common.h"

#include <functional>

using namespace tavrin;

namespace {

// Receives OnChange through MethodOf, which binds the object's address, so a counter must outlive
// the notices sent to it.
struct TChangeCounter {
    int Count = 0;
    void Changed(TObject*) { ++Count; }
};

// Keeps the order in which GetPropInfos lists the properties, so the comparisons below check order
// as well as content.
std::vector<std::string> PublishedNames(TClass cls) {
    std::vector<std::string> names;
    for (const TPropInfo* p : GetPropInfos(cls))
        names.emplace_back(p->Name());
    return names;
}

// Whole lists are compared, so an added property fails just as a lost one does. The type names and
// enumeration names are checked as text because they are what the type information exposes.
TEST(Font, PublishesExactlyItsAttributes) {
    EXPECT_EQ(PublishedNames(TFont::StaticClass()),
              (std::vector<std::string>{"Charset", "Color", "Height", "Name", "Pitch", "Size", "Style"}));
    EXPECT_EQ(PublishedNames(TPen::StaticClass()),
              (std::vector<std::string>{"Color", "Mode", "Style", "Width"}));
    EXPECT_EQ(PublishedNames(TBrush::StaticClass()), (std::vector<std::string>{"Color", "Style"}));
    const std::pair<const char*, std::string_view> types[] = {
        {"Charset", "TFontCharset"},   {"Color", "TColor"},     {"Height", "Integer"},
        {"Name", "TFontName"},         {"Pitch", "TFontPitch"}, {"Size", "Integer"},
        {"Style", "set of TFontStyle"}};
    for (auto [name, type] : types)
        EXPECT_EQ(GetPropInfo(TFont::StaticClass(), name)->PropType()->Name, type);
    EXPECT_EQ(TypeInfo<TFontStyle>()->EnumNames,
              (std::vector<std::string_view>{"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}));
    EXPECT_EQ(TypeInfo<TPenMode>()->EnumNames.size(), 16u);
    EXPECT_EQ(GetEnumName(TypeInfo<TPenMode>(), pmXor), "pmXor");
    EXPECT_EQ(GetEnumName(TypeInfo<TBrushStyle>(), bsClear), "bsClear");
}

TEST(Font, ClassicDefaults) {
    TFont f;
    EXPECT_EQ(f.Name(), "MS Sans Serif");
    EXPECT_EQ(f.Size(), 8);
    // 8 points at 96 pixels per inch are 10.67 pixels, rounded to 11. The negative sign means
    // character height, without internal leading.
    EXPECT_EQ(f.Height(), -11);
    EXPECT_EQ(f.Color(), clWindowText);
    EXPECT_EQ(f.Charset(), DEFAULT_CHARSET);
    EXPECT_EQ(f.Pitch(), fpDefault);
    EXPECT_TRUE(f.Style().Empty());
    EXPECT_EQ(f.PixelsPerInch(), 96);
    TPen p;
    EXPECT_EQ(p.Color(), clBlack);
    EXPECT_EQ(p.Width(), 1);
    EXPECT_EQ(p.Style(), psSolid);
    EXPECT_EQ(p.Mode(), pmCopy);
    TBrush b;
    EXPECT_EQ(b.Color(), clWhite);
    EXPECT_EQ(b.Style(), bsSolid);
}

TEST(Font, HeightAndSizeConvert) {
    struct Case {
        int Size, Height;
    };
    // Each height is size × 96 / 72, rounded and negated: 10 points give 13.33 and so -13, 14 give
    // 18.67 and so -19. Going back, 11 × 72 / 96 = 8.25 gives 8 again, so these pairs survive both
    // directions.
    const Case cases[] = {{8, -11}, {9, -12}, {10, -13}, {12, -16}, {14, -19}, {24, -32}, {72, -96}};
    for (const auto& c : cases) {
        TFont f;
        f.SetSize(c.Size);
        EXPECT_EQ(f.Height(), c.Height) << c.Size;
        f.SetHeight(c.Height);
        EXPECT_EQ(f.Size(), c.Size) << c.Height;
    }
    TFont f;
    f.SetHeight(-15); // 11.25 points
    EXPECT_EQ(f.Size(), 11);
    // The resolution enters the conversion: 10 × 120 / 72 = 16.67 gives -17, where 96 pixels per
    // inch gave -13.
    f.SetPixelsPerInch(120);
    f.SetSize(10);
    EXPECT_EQ(f.Height(), -17);
}

TEST(Font, OneChangeNoticePerChange) {
    TFont f;
    TChangeCounter counter;
    f.OnChange = MethodOf<&TChangeCounter::Changed>(&counter);
    f.SetName("宋体");
    f.SetSize(9);
    f.SetStyle({fsBold});
    f.SetColor(clRed);
    f.SetCharset(GB2312_CHARSET);
    f.SetPitch(fpFixed);
    EXPECT_EQ(counter.Count, 6);
    f.SetName("宋体"); // unchanged values notify nothing
    f.SetSize(9);
    // Size 9 is already height -12, so writing the same value through the other property is no
    // change either.
    f.SetHeight(-12);
    f.SetStyle({fsBold});
    EXPECT_EQ(counter.Count, 6);
    TFont other;
    // Several attributes differ here, among them name, size, style and colour, yet the copy must
    // report once and not once per attribute.
    f.Assign(&other); // one notice for the whole copy
    EXPECT_EQ(counter.Count, 7);
    EXPECT_EQ(f.Name(), "MS Sans Serif");
    EXPECT_EQ(f.Size(), 8);
    // Through the type information, as the inspector writes.
    SetOrdProp(&f, GetPropInfo(&f, "Size"), 12);
    // Writing the property by its type information goes through the same setter: 12 points become
    // -16, and one notice is sent.
    EXPECT_EQ(f.Height(), -16);
    EXPECT_EQ(counter.Count, 8);
    TPen p;
    TChangeCounter penCounter;
    p.OnChange = MethodOf<&TChangeCounter::Changed>(&penCounter);
    p.SetMode(pmXor);
    p.SetWidth(2);
    p.SetWidth(2);
    EXPECT_EQ(penCounter.Count, 2);
}

TEST(Font, HandleIsCachedUntilAChange) {
    TFont f;
    HFONT a = f.Handle();
    EXPECT_EQ(f.Handle(), a);
    f.SetStyle({fsItalic});
    // The new handle is judged by the font it describes: the italic flag is set, and the height
    // and face are carried over.
    HFONT b = f.Handle();
    LOGFONT lf;
    GetFontInfo(b, &lf);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(lf.lfHeight, -11);
    EXPECT_EQ(lf.lfFaceName, "MS Sans Serif");
}

// A canvas on a fresh bitmap, white.
class CanvasTest : public ::testing::Test {
protected:
    void SetUp() override { Bitmap.SetSize(120, 40); }
    TCanvas* C() { return Bitmap.Canvas(); }
    // The copy is a snapshot. Without it, an image sharing the bitmap's memory could change with
    // later drawing, and before-and-after comparisons would mean nothing.
    QImage Pixels() { return BitmapImage(Bitmap.Handle()).copy(); }
    // Draws on a separate bitmap of the same size as the fixture's, so both results can be
    // compared directly. The image must be copied because b is destroyed on return.
    QImage Drawn(const std::function<void(TCanvas*)>& draw) {
        TBitmap b;
        b.SetSize(120, 40);
        draw(b.Canvas());
        return BitmapImage(b.Handle()).copy();
    }
    // Counts the pixels that are not white. The mask removes the alpha byte, which would otherwise
    // upset the comparison.
    static int Ink(const QImage& img) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += (img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
        return n;
    }
    TBitmap Bitmap;
};

TEST_F(CanvasTest, NameSizeAndStyleChangeTheTextDrawn) {
    // Builds a drawing function for Drawn from a font setup. The setup is a plain function
    // pointer, so only lambdas without captures can be passed.
    auto text = [](void (*setup)(TFont*)) {
        return [setup](TCanvas* c) {
            setup(c->Font());
            c->TextOut(2, 2, "Inspector");
        };
    };
    QImage base = Drawn(text([](TFont*) {}));
    EXPECT_GT(Ink(base), 20);
    const std::pair<const char*, void (*)(TFont*)> changes[] = {
        {"name", [](TFont* f) { f->SetName("Courier New"); }},
        {"size", [](TFont* f) { f->SetSize(14); }},
        {"bold", [](TFont* f) { f->SetStyle({fsBold}); }},
        {"italic", [](TFont* f) { f->SetStyle({fsItalic}); }},
        {"underline", [](TFont* f) { f->SetStyle({fsUnderline}); }},
        {"colour", [](TFont* f) { f->SetColor(clRed); }},
    };
    for (auto [name, setup] : changes)
        EXPECT_NE(Drawn(text(setup)), base) << name;
    // A change after drawing shows in the next drawing on the same canvas.
    C()->TextOut(2, 2, "Inspector");
    QImage first = Pixels();
    // The fixture's untouched canvas must match the separate one, which also shows that the
    // drawing is repeatable.
    EXPECT_EQ(first, base);
    C()->Font()->SetStyle({fsBold});
    C()->Brush()->SetColor(clWhite);
    C()->TextOut(2, 2, "Inspector");
    EXPECT_NE(Pixels(), first);
    EXPECT_GT(C()->TextWidth("Inspector"), 30);
    // Bold strokes are thicker, so the ink must grow and not merely differ.
    EXPECT_GT(Ink(Pixels()), Ink(first));
}

TEST_F(CanvasTest, SongTiDrawsChineseGlyphs) {
    C()->Font()->SetName("宋体");
    C()->Font()->SetHeight(-12);
    C()->Font()->SetCharset(GB2312_CHARSET);
    const std::string caption = "对象查看器";
    C()->TextOut(2, 2, caption);
    QImage img = Pixels();
    EXPECT_GT(Ink(img), 100);
    TSize extent = C()->TextExtent(caption);
    // At a height of 12 pixels, a full-width character is about 12 wide. The limits of 55 to 65
    // for five allow one pixel of difference each.
    EXPECT_GE(extent.cx, 5 * 11); // five full-width characters
    EXPECT_LE(extent.cx, 5 * 13);
    // Each of the five characters has ink of its own.
    int cell = extent.cx / 5;
    // Counts ink column by column, so a missing character cannot hide behind the total of the
    // others.
    for (int i = 0; i < 5; ++i) {
        int n = 0;
        for (int y = 2; y < 2 + extent.cy; ++y)
            for (int x = 2 + i * cell; x < 2 + (i + 1) * cell; ++x)
                n += (img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
        EXPECT_GT(n, 10) << i;
    }
}

// Inverting a pixel twice gives its old value back, whatever it was. The line at x = 20 lies on
// the grey fill, so a pen that simply painted white would leave a trace.
TEST_F(CanvasTest, XorPenLineTwiceRestoresThePicture) {
    C()->Brush()->SetColor(clBtnFace);
    C()->FillRect(Rect(0, 0, 60, 40));
    C()->Font()->SetColor(clNavy);
    C()->TextOut(4, 4, "Caption");
    QImage before = Pixels();
    C()->Pen()->SetColor(clWhite);
    C()->Pen()->SetMode(pmXor);
    for (int pass = 0; pass < 2; ++pass) {
        // LineTo leaves the pen at the line's end, so each pass has to return to the start.
        C()->MoveTo(20, 0);
        C()->LineTo(20, 40);
        if (pass == 0) {
            EXPECT_NE(Pixels(), before);
        }
    }
    EXPECT_EQ(Pixels(), before);
}

TEST_F(CanvasTest, ShapesTextAndPen) {
    C()->Pen()->SetColor(clRed);
    C()->Brush()->SetColor(clYellow);
    // The pen draws the border and the brush fills the inside. The right and bottom edges are
    // excluded, so the border ends at 9 and (10, 10) stays white.
    C()->Rectangle(2, 2, 10, 10);
    EXPECT_EQ(PixelOf(Bitmap, 2, 2), RGB(255, 0, 0));
    EXPECT_EQ(PixelOf(Bitmap, 5, 5), RGB(255, 255, 0));
    EXPECT_EQ(PixelOf(Bitmap, 10, 10), RGB(255, 255, 255));
    C()->MoveTo(30, 5);
    C()->LineTo(40, 5);
    EXPECT_EQ(C()->PenPos(), (TPoint{40, 5}));
    C()->TextOut(50, 5, "abc");
    // TextOut moves the pen to the end of the text, so the next text can continue there.
    EXPECT_EQ(C()->PenPos(), (TPoint{50 + C()->TextWidth("abc"), 5}));
    // TextOut over a solid brush fills the text's cell; a clear brush leaves the background.
    EXPECT_EQ(PixelOf(Bitmap, 50, 5), RGB(255, 255, 0));
    C()->Brush()->SetStyle(bsClear);
    C()->TextOut(80, 5, "abc");
    EXPECT_EQ(PixelOf(Bitmap, 80, 5), RGB(255, 255, 255));
    // TextRect clips to its rectangle.
    C()->Brush()->SetColor(clAqua);
    C()->TextRect(Rect(2, 20, 12, 32), 2, 20, "clipped text");
    // The rectangle ends before 12 and 32, so (11, 31) is the last pixel inside it and (12, 31)
    // the first beyond its right edge.
    EXPECT_EQ(PixelOf(Bitmap, 11, 31), RGB(0, 255, 255));
    EXPECT_EQ(PixelOf(Bitmap, 12, 31), RGB(255, 255, 255));
    // The clipping of TextRect must not last: afterwards the whole bitmap is open to drawing
    // again.
    EXPECT_EQ(C()->ClipRect(), Rect(0, 0, 120, 40));
    const TPoint triangle[] = {{60, 20}, {70, 20}, {65, 30}};
    C()->Brush()->SetColor(clBlue);
    C()->Polygon(triangle);
    EXPECT_EQ(PixelOf(Bitmap, 65, 23), RGB(0, 0, 255));
    C()->Ellipse(80, 20, 100, 40);
    EXPECT_EQ(PixelOf(Bitmap, 90, 30), RGB(0, 0, 255));
}

TEST_F(CanvasTest, PenStylesAndBrushHatches) {
    C()->Pen()->SetStyle(psDot);
    C()->MoveTo(0, 1);
    C()->LineTo(20, 1);
    QImage img = Pixels();
    EXPECT_EQ(img.pixel(0, 1) & 0xFFFFFF, 0u);
    EXPECT_EQ(img.pixel(3, 1) & 0xFFFFFF, 0xFFFFFFu); // a gap
    // A clear pen still takes part in MoveTo and LineTo but must leave no pixels.
    C()->Pen()->SetStyle(psClear);
    C()->MoveTo(0, 3);
    C()->LineTo(20, 3);
    EXPECT_EQ(PixelOf(Bitmap, 5, 3), RGB(255, 255, 255));
    C()->Brush()->SetColor(clBlack);
    C()->Brush()->SetStyle(bsHorizontal);
    C()->FillRect(Rect(30, 0, 38, 8));
    int black = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 30; x < 38; ++x)
            black += PixelOf(Bitmap, x, y) == 0;
    // The count also shows that the spaces between hatch lines are not black.
    EXPECT_EQ(black, 8); // one line of the 8 × 8 hatch
}

// A canvas whose descendant supplies the context on demand, as the forms layer's control canvas does.
class TSurfaceCanvas : public TCanvas {
    T_CLASS(TSurfaceCanvas, TCanvas)
public:
    TSurfaceCanvas() : Image(20, 20, QImage::Format_RGB32) { Image.fill(0xFFFFFFFF); }
    // Detaches the context before destroying it, so the base class is not left with a dead handle.
    // This body runs before Image is destroyed, and the context draws into Image.
    ~TSurfaceCanvas() override {
        if (HDC dc = CurrentHandle()) {
            SetHandle(nullptr);
            DestroySurfaceDC(dc);
        }
    }
    QImage Image;
    int Made = 0;

protected:
    // Called when drawing needs a context and none is set. Counting the calls lets the test show
    // that the context is reused.
    void CreateHandle() override {
        ++Made;
        SetHandle(CreateSurfaceDC(&Image, nullptr, QPoint(0, 0), Image.rect()));
    }
};

TEST(Canvas, ContextMadeOnDemandOrRefused) {
    TCanvas bare;
    try {
        // A plain TCanvas has no means of making a context, so the first drawing call must raise.
        bare.FillRect(Rect(0, 0, 1, 1));
        ADD_FAILURE();
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), SNoCanvasHandle);
    }
    TSurfaceCanvas c;
    // Constructing the canvas makes no context; the first fill does, and the second uses the same
    // one.
    EXPECT_FALSE(c.HandleAllocated());
    c.Brush()->SetColor(clGreen);
    c.FillRect(Rect(0, 0, 5, 5));
    c.FillRect(Rect(5, 5, 10, 10));
    EXPECT_EQ(c.Made, 1);
    EXPECT_EQ(c.Image.pixel(1, 1), qRgb(0, 128, 0));
    EXPECT_EQ(c.Image.pixel(11, 11), qRgb(255, 255, 255));
    TChangeCounter changes;
    // Attached after the fills, so the single notice expected belongs to the Rectangle call.
    c.OnChange = MethodOf<&TChangeCounter::Changed>(&changes);
    c.Rectangle(0, 0, 3, 3);
    EXPECT_EQ(changes.Count, 1);
}

TEST(Colors, SystemColoursThroughTheScheme) {
    EXPECT_EQ(ColorToRGB(clBtnFace), RGB(192, 192, 192));
    EXPECT_EQ(ColorToRGB(clHighlight), RGB(0, 0, 128));
    EXPECT_EQ(ColorToRGB(clInfoBk), RGB(255, 255, 225));
    EXPECT_EQ(ColorToRGB(clRed), RGB(255, 0, 0));
    // A value that is not a system colour passes through unchanged.
    EXPECT_EQ(ColorToRGB(TColor(0x00123456)), 0x123456u);
}

} // namespace
