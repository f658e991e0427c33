// A plain Qt program that embeds the inspector: it made its own QApplication with its own style and
// palette, and after the inspector opens those stay, its window looks as before, and closing its last
// window still ends it (the inspector's window does not keep it running).
#include "objinsp/registrations.h"
#include "objinsp/window.h"
#include "platform/designer/startup.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace tavrin;

namespace {

// Waits, with a bound, until `done` holds.
bool WaitUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 500 && !done(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

TEST(QtHost, KeepsItsStylePaletteLookAndQuitting) {
    QPalette own = QApplication::palette();
    own.setColor(QPalette::Window, QColor(30, 90, 60));
    own.setColor(QPalette::Button, QColor(200, 120, 40));
    QApplication::setPalette(own);

    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->addWidget(new QPushButton(QStringLiteral("Host button")));
    column->addWidget(new QLineEdit(QStringLiteral("host text")));
    window.resize(240, 100);
    window.show();
    ASSERT_TRUE(WaitUntil([&] { return window.isVisible(); }));
    QImage before = window.grab().toImage();

    // The embedding program's few lines: start the units, then open the inspector on an object.
    Application->Initialize();
    DsgnIntfInitialization();
    ObjInspInitialization();
    auto* inspected = new TComponent(nullptr);
    inspected->SetName("Inspected1");
    auto* inspector = new TObjectInspector(nullptr);
    inspector->Inspect(inspected);
    inspector->Show();
    // A form of ours besides: an ordinary top-level window, not a tool window like the inspector's.
    TForm* form = NewForm<TForm>(nullptr);
    form->SetCaption("Form of ours");
    form->Show();
    ASSERT_TRUE(WaitUntil([&] { return inspector->Visible() && form->Visible(); }));
    EXPECT_EQ(inspector->Caption(), "TComponent");

    EXPECT_EQ(QApplication::style()->name().toLower(), "fusion");
    EXPECT_EQ(QApplication::palette(), own);
    EXPECT_TRUE(QGuiApplication::quitOnLastWindowClosed());
    window.update();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.grab().toImage(), before) << "the host's window changed its look";

    // Closing the host's only window ends its event loop although our windows are still open (Qt then
    // asks the remaining windows to close).
    bool timedOut = false;
    QTimer::singleShot(0, &window, [&] { window.close(); });
    QTimer::singleShot(10000, [&] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    int result = QCoreApplication::exec();
    EXPECT_FALSE(timedOut) << "closing the last window did not end the program";
    EXPECT_EQ(result, 0);

    delete form;
    delete inspector;
    delete inspected;
    DoneApplication();
    ObjInspFinalization();
    DsgnIntfFinalization();
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
