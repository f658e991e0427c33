// The clipboard: bitmaps there and back pixel for pixel in every depth, formats in the clipboard's own
// order (ours and other programs'), text, open/close nesting, and what cannot go on or come off it.
#include "platform/forms/clipbrd.h"
#include "platform/graphics/graphics.h"
#include "platform/windows/gdi_p.h"
#include "tests/common/tiny_wmf.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

using namespace tavrin;

namespace {

// Puts data on the application's one clipboard through either Clipboard() or Qt, then reads it
// back through the same or the other side. Round trips compare pixels, while the parameterised
// suites feed Qt a list of MIME types and check which formats are listed and which one a picture
// takes. All tests share the clipboard and its open state, so the fixture empties it before and
// after each one. Failed pastes are checked twice over: for the error, and for a target left as it
// was.
class ClipboardTest : public ::testing::Test {
protected:
    void SetUp() override { QGuiApplication::clipboard()->clear(); }
    void TearDown() override {
        // A failed assertion may leave a test between Open and Close. Each level is closed here,
        // and the clearing comes afterwards because the outermost Close publishes what was being
        // built.
        while (Clipboard()->IsOpen())
            Clipboard()->Close();
        QGuiApplication::clipboard()->clear();
    }
};

// Keeps the clipboard's order, so comparing the result with a vector checks order and count as
// well as content.
std::vector<UINT> FormatsOf(TClipboard* c) {
    std::vector<UINT> formats;
    for (int i = 0; i < c->FormatCount(); ++i)
        formats.push_back(c->Formats(i));
    return formats;
}

// A bitmap whose every pixel differs from its neighbours, in colours the depth can hold.
void Paint(TBitmap& b, int width, int height, TPixelFormat format) {
    b.SetSize(width, height);
    b.SetPixelFormat(format);
    static const TColor sixteen[] = {clBlack, clMaroon,  clGreen,  clOlive, clNavy, clPurple,
                                     clTeal,  clGray,    clSilver, clRed,   clLime, clYellow,
                                     clBlue,  clFuchsia, clAqua,   clWhite};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The largest bitmap painted here is 13 by 7, so red (at most 12 * 19 = 228) and green
            // (at most 6 * 37 = 222) never wrap; only blue does, as 12 * 6 * 7 = 504 becomes 248.
            TColor c;
            if (format == pf1bit)
                c = (x + y) % 2 ? clWhite : clBlack;
            else if (format == pf4bit || format == pf8bit)
                c = sixteen[(x * 3 + y * 5) % 16];
            else
                c = static_cast<TColor>(RGB(x * 19 % 256, y * 37 % 256, (x * y * 7) % 256));
            b.Canvas()->SetPixels(x, y, c);
        }
}

// The sizes must match before the loops, which use a's size to read both images. The mask drops
// the alpha byte, which may differ without a visible change. Differences are counted so that a bad
// bitmap gives one failure, not one for each pixel.
void ExpectSamePixels(TBitmap& a, TBitmap& b) {
    ASSERT_EQ(a.Width(), b.Width());
    ASSERT_EQ(a.Height(), b.Height());
    const QImage& ia = BitmapImage(a.Handle());
    const QImage& ib = BitmapImage(b.Handle());
    int differing = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if ((ia.pixel(x, y) & 0xFFFFFF) != (ib.pixel(x, y) & 0xFFFFFF)) ++differing;
    EXPECT_EQ(differing, 0);
}

struct TDepthCase {
    TPixelFormat Format;
    // Whether CF_PALETTE is expected right after CF_BITMAP; the cases set it for depths of up to 8
    // bits.
    bool Palette;
};

class BitmapRoundTrip : public ClipboardTest, public ::testing::WithParamInterface<TDepthCase> {};

TEST_P(BitmapRoundTrip, ComesBackPixelForPixelWithItsDepth) {
    TBitmap original;
    // A width of 13 does not fill whole bytes at 1 or 4 bits per pixel, so the unused bits at the
    // end of a row are exercised too.
    Paint(original, 13, 7, GetParam().Format);
    TPicture source;
    source.SetGraphic(&original);
    Clipboard()->Assign(&source);

    std::vector<UINT> expected{CF_BITMAP};
    if (GetParam().Palette) expected.push_back(CF_PALETTE);
    EXPECT_EQ(FormatsOf(Clipboard()), expected);
    EXPECT_EQ(Clipboard()->HasFormat(CF_PALETTE), GetParam().Palette);
    EXPECT_FALSE(Clipboard()->HasFormat(CF_TEXT));

    TPicture pasted;
    pasted.Assign(Clipboard());
    auto* bitmap = dynamic_cast<TBitmap*>(pasted.Graphic());
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->PixelFormat(), original.PixelFormat());
    ExpectSamePixels(original, *bitmap);

    // Straight into a bitmap too.
    TBitmap direct;
    direct.Assign(Clipboard());
    ExpectSamePixels(original, direct);
}

INSTANTIATE_TEST_SUITE_P(Depths, BitmapRoundTrip,
                         ::testing::Values(TDepthCase{pf1bit, true}, TDepthCase{pf4bit, true},
                                           TDepthCase{pf8bit, true}, TDepthCase{pf24bit, false},
                                           TDepthCase{pf32bit, false}));

TEST_F(ClipboardTest, TextOnlyIsAnInvalidFormatForAPictureWhichStaysAsItWas) {
    Clipboard()->SetAsText("just words");
    EXPECT_EQ(FormatsOf(Clipboard()), std::vector<UINT>{CF_TEXT});
    EXPECT_EQ(Clipboard()->AsText(), "just words");

    TPicture picture;
    TBitmap kept;
    Paint(kept, 5, 4, pf24bit);
    picture.SetGraphic(&kept);
    // The picture's own pointer is remembered rather than the address of kept, so the later check
    // shows that the failed paste did not replace the graphic.
    TGraphic* before = picture.Graphic();
    try {
        picture.Assign(Clipboard());
        ADD_FAILURE() << "no error";
    } catch (const EInvalidGraphic& e) {
        EXPECT_EQ(e.Message(), "Invalid clipboard format");
    }
    EXPECT_EQ(picture.Graphic(), before);
    ExpectSamePixels(kept, *picture.Bitmap());

    TBitmap bitmap;
    EXPECT_THROW(bitmap.Assign(Clipboard()), EInvalidGraphic);
    EXPECT_TRUE(bitmap.Empty());
}

// What other programs put there, in their order.
struct TForeignCase {
    // Becomes the last part of the test's name, so it must be unique in the suite and made of
    // characters GoogleTest accepts.
    const char* Name;
    std::vector<QString> Mimes;
    std::vector<UINT> Formats;
};

QByteArray PngOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QImage Checkers(QImage::Format format) {
    // Drawn as RGB32 and converted afterwards, because setPixel on an indexed image expects a
    // colour table index instead of a colour.
    QImage image(6, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            image.setPixel(x, y, (x + y) % 2 ? qRgb(200, 10, 10) : qRgb(10, 10, 200));
    return image.convertToFormat(format);
}

class ForeignClipboard : public ClipboardTest, public ::testing::WithParamInterface<TForeignCase> {};

TEST_P(ForeignClipboard, ListsFormatsInTheClipboardsOrder) {
    // Qt's clipboard takes ownership in setMimeData, so the test must not delete this object.
    auto* data = new QMimeData;
    for (const QString& mime : GetParam().Mimes) {
        if (mime == "text/plain")
            data->setText("words");
        else if (mime == "application/x-qt-image")
            data->setImageData(Checkers(QImage::Format_Indexed8));
        else if (mime == "image/png")
            data->setData(mime, PngOf(Checkers(QImage::Format_RGB32)));
        else
            data->setData(mime, QByteArray("\x01\x00\x00\x00", 4));
    }
    QGuiApplication::clipboard()->setMimeData(data);
    // The metafile types carry only four bytes here, the same ones PasteOrder uses as a damaged
    // metafile, yet they are expected in the list: listing goes by the type, not by whether the
    // content can be loaded.
    EXPECT_EQ(FormatsOf(Clipboard()), GetParam().Formats);
    for (UINT f : GetParam().Formats)
        EXPECT_TRUE(Clipboard()->HasFormat(f)) << f;
}

// The palette depends on the image: the indexed one adds CF_PALETTE after CF_BITMAP, while the
// RGB32 image sent as PNG does not. A clipboard with only unknown types gives an empty list.
INSTANTIATE_TEST_SUITE_P(Orders, ForeignClipboard,
                         ::testing::Values(TForeignCase{"MetafileTextImage",
                                                        {"image/emf", "text/plain", "image/png"},
                                                        {CF_ENHMETAFILE, CF_TEXT, CF_BITMAP}},
                                           TForeignCase{"ImageThenMetafiles",
                                                        {"image/png", "image/wmf", "image/emf"},
                                                        {CF_BITMAP, CF_METAFILEPICT, CF_ENHMETAFILE}},
                                           TForeignCase{"IndexedImageOffersPalette",
                                                        {"application/x-qt-image"},
                                                        {CF_BITMAP, CF_PALETTE}},
                                           TForeignCase{"UnknownOnly", {"application/x-unknown"}, {}}),
                         [](const auto& info) { return std::string(info.param.Name); });

// The QByteArray makes its own copy, so passing a temporary vector is fine.
QByteArray Raw(const std::vector<uint8_t>& b) {
    return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
}

// The first format of another program's clipboard that a picture holds is the one pasted.
struct TPasteCase {
    const char* Name;
    std::vector<std::pair<const char*, int>> Formats; // 0 image, 1 good emf, 2 good wmf, 3 damaged emf
    const char* Class;                                // the graphic pasted; null: the error below
    const char* Error;
};

class PasteOrder : public ClipboardTest, public ::testing::WithParamInterface<TPasteCase> {};

TEST_P(PasteOrder, TakesTheFirstFormatAPictureHolds) {
    TMetafile source;
    source.LoadFromBytes(TinyWmf());
    auto* data = new QMimeData;
    for (const auto& [mime, kind] : GetParam().Formats) {
        // The kind picks the bytes and the MIME type is set apart from it. The text-only case thus
        // carries PNG bytes under text/plain, and is still expected to be refused.
        QByteArray bytes = kind == 0   ? PngOf(Checkers(QImage::Format_RGB32))
                           : kind == 1 ? Raw(source.EnhancedBytes())
                           : kind == 2 ? Raw(TinyWmf())
                                       : QByteArray("\x01\x00\x00\x00", 4);
        data->setData(mime, bytes);
    }
    QGuiApplication::clipboard()->setMimeData(data);

    TPicture picture;
    // The starting size 3 by 3 matches neither the pasted image (6 by 4) nor the metafile (40 by
    // 20), so the size tells whether the paste took effect.
    picture.Bitmap()->SetSize(3, 3);
    TGraphic* before = picture.Graphic();
    if (!GetParam().Class) {
        try {
            picture.Assign(Clipboard());
            ADD_FAILURE() << "pasted";
        } catch (const EInvalidGraphic& e) {
            EXPECT_STREQ(e.what(), GetParam().Error);
        }
        EXPECT_EQ(picture.Graphic(), before) << "unchanged";
        EXPECT_EQ(picture.Width(), 3);
        return;
    }
    picture.Assign(Clipboard());
    ASSERT_NE(picture.Graphic(), nullptr);
    EXPECT_EQ(picture.Graphic()->ClassName(), std::string(GetParam().Class));
    if (Is<TMetafile>(picture.Graphic())) {
        EXPECT_EQ(picture.Width(), 40);
        EXPECT_EQ(picture.Height(), 20);
    } else {
        EXPECT_EQ(picture.Width(), 6);
        EXPECT_EQ(picture.Height(), 4);
    }
}

// In the damaged case a good image follows the bad metafile, and the error is still expected: the
// first suitable format decides, with no falling back to the next.
INSTANTIATE_TEST_SUITE_P(
    Orders, PasteOrder,
    ::testing::Values(TPasteCase{"ImageBeforeMetafile", {{"image/png", 0}, {"image/emf", 1}}, "TBitmap", nullptr},
                      TPasteCase{"EnhancedMetafileFirst", {{"image/emf", 1}, {"image/png", 0}}, "TMetafile", nullptr},
                      TPasteCase{"OldStyleMetafileFirst", {{"image/x-wmf", 2}, {"image/png", 0}}, "TMetafile", nullptr},
                      TPasteCase{"DamagedMetafileFirst", {{"image/emf", 3}, {"image/png", 0}}, nullptr, SInvalidMetafile},
                      TPasteCase{"TextOnly", {{"text/plain", 0}}, nullptr, SInvalidClipFmt}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ClipboardTest, MetafileGoesOnAsEnhancedMetafileWithABitmapAndComesBack) {
    TPicture picture;
    picture.Metafile()->LoadFromBytes(TinyWmf());
    Clipboard()->Assign(&picture);
    std::vector<UINT> formats = FormatsOf(Clipboard());
    ASSERT_FALSE(formats.empty());
    // The metafile has to come before its rendering, since a picture takes the first format it can
    // hold and would otherwise come back as a bitmap.
    EXPECT_EQ(formats[0], UINT(CF_ENHMETAFILE));
    EXPECT_NE(std::find(formats.begin(), formats.end(), UINT(CF_BITMAP)), formats.end()) << "a rendering too";
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // Without an image the cast gives a null one, whose size fails the assertion before any pixel
    // is read.
    QImage image = qvariant_cast<QImage>(data->imageData());
    ASSERT_EQ(image.size(), QSize(40, 20));
    EXPECT_EQ(image.pixel(20, 10) & 0xFFFFFF, 0xFF0000u);
    TPicture back;
    back.Assign(Clipboard());
    ASSERT_TRUE(Is<TMetafile>(back.Graphic()));
    EXPECT_TRUE(back.Metafile()->Enhanced());
    EXPECT_EQ(back.Width(), 40);
    EXPECT_EQ(back.Height(), 20);
}

TEST_F(ClipboardTest, NestedOpenPublishesAtTheOutermostClose) {
    QGuiApplication::clipboard()->setText("old");
    Clipboard()->Open();
    Clipboard()->SetAsText("new");
    EXPECT_EQ(Clipboard()->AsText(), "new"); // reads see what is being built
    // The second Open makes two levels, so the Close after it leaves one and Qt still holds "old".
    // Only the next Close, reaching zero, publishes "new".
    Clipboard()->Open();
    Clipboard()->Close();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "old");
    Clipboard()->Close();
    EXPECT_FALSE(Clipboard()->IsOpen());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "new");

    // Outside Open/Close a change shows at once, and Clear empties.
    Clipboard()->SetAsText("at once");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "at once");
    Clipboard()->Clear();
    EXPECT_EQ(Clipboard()->FormatCount(), 0);
    EXPECT_EQ(Clipboard()->AsText(), "");
    Clipboard()->Close(); // unmatched: nothing happens
    EXPECT_FALSE(Clipboard()->IsOpen());
}

TEST_F(ClipboardTest, AnEmptyPictureOrAnIconLeavesTheClipboardEmpty) {
    Clipboard()->SetAsText("was here");
    TPicture empty;
    Clipboard()->Assign(&empty);
    EXPECT_EQ(Clipboard()->FormatCount(), 0);

    QImage iconImage(16, 16, QImage::Format_ARGB32);
    iconImage.fill(qRgb(0, 128, 0));
    QByteArray ico;
    QBuffer buffer(&ico);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(iconImage.save(&buffer, "ICO"));
    TIcon icon;
    std::istringstream in(ico.toStdString());
    icon.LoadFromStream(in);
    // An empty icon might take the path of the empty picture above, so the icon must have loaded
    // for the refusal to mean anything.
    ASSERT_FALSE(icon.Empty());

    // The text is put back because the empty picture has already removed it; otherwise the final
    // count of 0 would prove nothing about the icon.
    Clipboard()->SetAsText("was here");
    try {
        Clipboard()->Assign(&icon);
        ADD_FAILURE() << "no error";
    } catch (const EInvalidGraphic& e) {
        EXPECT_EQ(e.Message(), "Clipboard does not support Icons");
    }
    // The exception must not leave the clipboard open, or later changes would stay unpublished.
    // Unlike the string list in the next test, a refused icon still costs the old contents.
    EXPECT_FALSE(Clipboard()->IsOpen());
    EXPECT_EQ(Clipboard()->FormatCount(), 0);
}

TEST_F(ClipboardTest, ObjectsThatAreNotPicturesAreRefusedAndChangeNothing) {
    Clipboard()->SetAsText("kept");
    TStringList list;
    EXPECT_THROW(Clipboard()->Assign(&list), EConvertError);
    EXPECT_EQ(Clipboard()->AsText(), "kept");
    EXPECT_THROW(list.Assign(Clipboard()), EConvertError);
    // The text is the single format, at index 0, so 1 is the first index out of range.
    EXPECT_THROW(Clipboard()->Formats(1), EListError);
}

} // namespace
