// What forms and the application give the forms built on them: help requests and a help file that is
// not there, the font a form paints in, the icon of its window.
#include "platform/forms/forms.h"
#include "tests/forms/support.h"

#include <QApplication>
#include <QIcon>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

using namespace tavrin;

using namespace forms_test;

namespace {

TEST(FormServices, AHelpFileThatCannotBeFoundIsReportedOnce) {
    std::vector<std::string> boxes;
    // Stands in for the modal run: returning IDOK answers the box at once, so the test never waits
    // for a user. The lambda refers to a local, so the previous hook has to be put back before the
    // test ends.
    TModalRunHook previous = SetModalRunHook([&](const TModalRun& run) -> std::optional<int> {
        boxes.push_back(run.Text);
        return IDOK;
    });
    // No help file: the program has no help, and says nothing.
    EXPECT_FALSE(Application->HelpContext(26030));
    EXPECT_TRUE(boxes.empty());
    // HelpContext returns false with or without a file name; only the box tells the two cases
    // apart.
    Application->SetHelpFile("/nonexistent/tavrin.hlp");
    EXPECT_FALSE(Application->HelpContext(26030));
    EXPECT_EQ(boxes, (std::vector<std::string>{"Cannot find the help file /nonexistent/tavrin.hlp."}));
    // Application outlives this test, so a path left here would make later help requests show a
    // box.
    Application->SetHelpFile("");
    SetModalRunHook(std::move(previous));
}

TEST(FormServices, AFormPaintsInItsOwnFont) {
    struct TPainter : TObject {
        void Paint(TObject* sender) {
            TCanvas* c = static_cast<TCustomForm*>(sender)->Canvas();
            // The values are copied while the form is painting, because the test compares them
            // after the handler has returned.
            Name = c->Font()->Name();
            Height = c->Font()->Height();
            Width = c->TextWidth("(None)");
        }
        std::string Name;
        int Height = 0, Width = 0;
    } painter;
    TForm* form = NewForm<TForm>();
    form->Font()->SetName("宋体");
    form->Font()->SetHeight(-12);
    form->SetOnPaint(MethodOf<&TPainter::Paint>(&painter));
    form->Show();
    form->Repaint();
    // Name starts out empty and is set only in Paint, so a filled Name shows that the handler has
    // run.
    EXPECT_TRUE(WaitUntil([&] { return !painter.Name.empty(); }));
    EXPECT_EQ(painter.Name, "宋体");
    EXPECT_EQ(painter.Height, -12);
    TBitmap b;
    b.SetSize(1, 1);
    // The expected width is measured off screen with the same font instead of being written as a
    // number, which would depend on the fonts installed.
    b.Canvas()->Font()->Assign(form->Font());
    EXPECT_EQ(painter.Width, b.Canvas()->TextWidth("(None)"));
    delete form;
}

TEST(FormServices, AFormsIconIsItsWindowsIcon) {
    // One 16 × 16 opaque 32-bit image.
    std::vector<uint8_t> image = {40, 0, 0, 0, 16, 0, 0, 0, 32, 0, 0, 0, 1, 0, 32, 0};
    image.resize(40, 0);
    for (int i = 0; i < 256; ++i)
        image.insert(image.end(), {0, 0, 255, 255});
    // The image is now 40 + 256 * 4 + 16 * 4 = 1128 bytes long.
    image.resize(image.size() + 16 * 4, 0);
    const uint32_t n = uint32_t(image.size());
    // Only the two low bytes of n are stored, so the image must stay below 65536 bytes. Here 1128
    // is 0x468, stored as 0x68, 0x04.
    const char header[22] = {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0, char(n), char(n >> 8), 0, 0, 22, 0, 0, 0};
    std::string file(sizeof header + image.size(), '\0');
    std::copy(std::begin(header), std::end(header), file.begin());
    std::copy(image.begin(), image.end(), file.begin() + sizeof header);
    std::istringstream in(file);
    TIcon icon;
    icon.LoadFromStream(in);
    TForm* form = NewForm<TForm>();
    form->Show();
    // QWidget::windowIcon falls back to the application's icon, so a form without its own may
    // report either none or that one.
    EXPECT_TRUE(WidgetOf(form->Handle())->windowIcon().isNull() ||
                WidgetOf(form->Handle())->windowIcon().cacheKey() == QApplication::windowIcon().cacheKey());
    form->SetIcon(&icon);
    EXPECT_EQ(form->Icon()->Width(), 16);
    // The form keeps an icon object of its own instead of adopting the pointer, so the local one
    // still belongs to the test.
    EXPECT_NE(form->Icon(), &icon);
    QIcon shown = WidgetOf(form->Handle())->windowIcon();
    ASSERT_FALSE(shown.isNull());
    // The mask drops the alpha byte. Any pixel would do, as all 256 are alike; (8, 8) lies well
    // inside.
    EXPECT_EQ(shown.pixmap(16, 16).toImage().pixel(8, 8) & 0xFFFFFF, 0xFF0000u);
    delete form;
}

} // namespace
