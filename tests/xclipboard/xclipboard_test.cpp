// The clipboard on a real X server, with another client (xclip) at the other end: what we copy other
// programs paste, and what they copy we paste. Run under Xvfb (tests/e2e/run-under-xvfb).
#include "platform/forms/clipbrd.h"
#include "platform/graphics/graphics.h"
#include "platform/windows/gdi_p.h"
#include "tests/common/tiny_wmf.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMimeData>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <sstream>

using namespace tavrin;

namespace {

// Runs xclip with the event loop turning, so that our side can answer its selection requests.
struct TRun {
    int Status = -1;
    QByteArray Out;
};
TRun Xclip(const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    p.start(QStringLiteral("xclip"), QStringList{QStringLiteral("-selection"), QStringLiteral("clipboard")} + args);
    TRun r;
    if (!p.waitForStarted(5000)) return r;
    if (!input.isNull()) {
        p.write(input);
        p.closeWriteChannel();
    }
    QElapsedTimer t;
    t.start();
    while (p.state() != QProcess::NotRunning && t.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        p.waitForFinished(10);
    }
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(1000);
        return r;
    }
    r.Status = p.exitCode();
    r.Out = p.readAllStandardOutput();
    return r;
}

// Waits, with a bound, until our side of the clipboard sees what another client put there.
bool WaitFor(const std::function<bool()>& condition) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (condition()) return true;
    }
    return false;
}

bool Offers(const QString& mime) {
    const QMimeData* d = QGuiApplication::clipboard()->mimeData();
    return d && d->formats().contains(mime);
}

// X grants the clipboard only to a request stamped later than the current owner's, and a program's
// stamps come from the input it receives: a real click on a window of ours, as a user presses Copy.
class TClickTarget : public QWidget {
public:
    int Presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++Presses; }
};

void ClickFirst() {
    static TClickTarget* target = [] {
        auto* w = new TClickTarget;
        w->setGeometry(0, 0, 40, 40);
        w->show();
        WaitFor([w] { return w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed(); });
        return w;
    }();
    int before = target->Presses;
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("20"), QStringLiteral("20"),
                                                  QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(WaitFor([&] { return target->Presses > before; })) << "the click did not arrive";
}

class XClipboard : public ::testing::Test {
protected:
    void TearDown() override {
        // Taking the clipboard back ends any xclip still serving it.
        ClickFirst();
        QGuiApplication::clipboard()->clear();
        QCoreApplication::processEvents();
    }
};

// An 8-bit bitmap of a few palette colours, one per column.
void Paint(TBitmap& b) {
    b.SetSize(12, 5);
    b.SetPixelFormat(pf8bit);
    const TColor colours[] = {clRed, clLime, clBlue, clYellow};
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 12; ++x)
            b.Canvas()->SetPixels(x, y, colours[x % 4]);
}

TEST_F(XClipboard, OurBitmapIsPastedByAnotherClientAsPngAndBmpWithItsPalette) {
    TPicture picture;
    Paint(*picture.Bitmap());
    ClickFirst();
    Clipboard()->Assign(&picture);
    TRun targets = Xclip({"-t", "TARGETS", "-o"});
    ASSERT_EQ(targets.Status, 0);
    EXPECT_TRUE(targets.Out.contains("image/png")) << targets.Out.constData();
    EXPECT_TRUE(targets.Out.contains("image/bmp")) << targets.Out.constData();

    TRun png = Xclip({"-t", "image/png", "-o"});
    ASSERT_EQ(png.Status, 0);
    QImage image = QImage::fromData(png.Out, "PNG");
    ASSERT_FALSE(image.isNull());
    ASSERT_EQ(image.size(), QSize(12, 5));
    EXPECT_EQ(image.format(), QImage::Format_Indexed8) << "the palette travels with the pixels";
    for (int x = 0; x < 12; ++x)
        EXPECT_EQ(image.pixel(x, 2) & 0xFFFFFF, ColorRefToRgb(ColorToRGB(std::array{clRed, clLime, clBlue, clYellow}[x % 4])) & 0xFFFFFF);

    TRun bmp = Xclip({"-t", "image/bmp", "-o"});
    ASSERT_EQ(bmp.Status, 0);
    ASSERT_GT(bmp.Out.size(), 30);
    EXPECT_EQ(bmp.Out.left(2), QByteArray("BM"));
    EXPECT_EQ(uint8_t(bmp.Out[28]), 8) << "an 8-bit file with its colour table";
}

TEST_F(XClipboard, AnotherClientsPngIsPastedAsABitmap) {
    QTemporaryDir dir;
    QImage image(7, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x)
            image.setPixel(x, y, qRgb(x * 30, y * 80, 200));
    QString file = dir.filePath(QStringLiteral("in.png"));
    ASSERT_TRUE(image.save(file, "PNG"));
    // xclip stays behind serving the clipboard until someone takes it.
    TRun put = Xclip({"-t", "image/png", "-i", file});
    ASSERT_EQ(put.Status, 0);
    ASSERT_TRUE(WaitFor([] { return Offers(QStringLiteral("image/png")); }));
    TPicture picture;
    picture.Assign(Clipboard());
    auto* bitmap = dynamic_cast<TBitmap*>(picture.Graphic());
    ASSERT_NE(bitmap, nullptr);
    ASSERT_EQ(bitmap->Width(), 7);
    ASSERT_EQ(bitmap->Height(), 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(BitmapImage(bitmap->Handle()).pixel(x, y) & 0xFFFFFF, image.pixel(x, y) & 0xFFFFFF);
}

TEST_F(XClipboard, CopyingAnIconRaisesAndLeavesTheClipboardEmpty) {
    TRun text = Xclip({"-i"}, QByteArray("before"));
    ASSERT_EQ(text.Status, 0);
    ASSERT_TRUE(WaitFor([] { return Offers(QStringLiteral("text/plain")); }));
    TPicture picture;
    picture.Icon(); // an icon, empty or not, cannot go on the clipboard
    ClickFirst();
    try {
        Clipboard()->Assign(&picture);
        ADD_FAILURE() << "no error";
    } catch (const EInvalidGraphic& e) {
        EXPECT_STREQ(e.what(), SIconToClipboard);
    }
    TRun after = Xclip({"-o"});
    EXPECT_TRUE(after.Status != 0 || after.Out.isEmpty()) << "the text is gone: " << after.Out.constData();
    TRun targets = Xclip({"-t", "TARGETS", "-o"});
    EXPECT_FALSE(targets.Out.contains("image/")) << targets.Out.constData();
    EXPECT_FALSE(targets.Out.contains("text/plain")) << targets.Out.constData();
}

TEST_F(XClipboard, OnlyTextFromAnotherClientIsAnInvalidFormatAndChangesNothing) {
    TRun text = Xclip({"-i"}, QByteArray("just words"));
    ASSERT_EQ(text.Status, 0);
    ASSERT_TRUE(WaitFor([] { return Offers(QStringLiteral("text/plain")); }));
    TPicture picture;
    picture.Bitmap()->SetSize(4, 4);
    TGraphic* before = picture.Graphic();
    try {
        picture.Assign(Clipboard());
        ADD_FAILURE() << "no error";
    } catch (const EInvalidGraphic& e) {
        EXPECT_STREQ(e.what(), SInvalidClipFmt);
    }
    EXPECT_EQ(picture.Graphic(), before);
    EXPECT_EQ(picture.Width(), 4);
}


TEST_F(XClipboard, OurMetafileIsPastedByAnotherClientAsEmfAndAsAnImage) {
    std::vector<uint8_t> wmf = TinyWmf();
    TPicture picture;
    picture.Metafile()->LoadFromBytes(wmf);
    ASSERT_EQ(picture.Width(), 40);
    ClickFirst();
    Clipboard()->Assign(&picture);
    TRun emf = Xclip({"-t", "image/emf", "-o"});
    ASSERT_EQ(emf.Status, 0);
    TMetafile back;
    back.LoadFromBytes(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(emf.Out.constData()), size_t(emf.Out.size())));
    EXPECT_TRUE(back.Enhanced());
    EXPECT_EQ(back.Width(), 40);
    EXPECT_EQ(back.Height(), 20);
    TRun png = Xclip({"-t", "image/png", "-o"});
    ASSERT_EQ(png.Status, 0);
    QImage image = QImage::fromData(png.Out, "PNG");
    ASSERT_EQ(image.size(), QSize(40, 20));
    EXPECT_EQ(image.pixel(20, 10) & 0xFFFFFF, 0xFF0000u) << "the rendering shows the red rectangle";
}

} // namespace

int main(int argc, char** argv) {
    // A real X server: this test is about the clipboard other clients see.
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "test_xclipboard: needs an X display (run it under tests/e2e/run-under-xvfb)\n");
        return 1;
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
