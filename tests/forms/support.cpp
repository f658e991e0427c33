/*
 * Turns client-area points and keys into Qt events and sends them straight to a window's widget,
 * so its handlers have run when a helper returns. Mouse input shares one routine and one running
 * clock. Work the handlers post still needs Pump or WaitUntil to run the event loop.
 */
#include "tests/forms/support.h"

#include "platform/windows/window_p.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>

using namespace tavrin;

namespace forms_test {

namespace {

quint64 NextTime(bool soon) {
    static quint64 time = 1000000;
    // Apart by more than the double-click time unless a double click is wanted.
    time += soon ? 50 : 2000;
    return time;
}

void Mouse(HWND h, QEvent::Type type, QPoint client, Qt::MouseButton button, Qt::MouseButtons buttons,
           bool soon = false) {
    // The local point counts from the widget's corner, so the client offset is added; the global
    // one starts from the client origin already.
    QPoint local = client + h->ClientOffset();
    QPoint global = ClientOriginOnScreen(h) + client;
    QMouseEvent e(type, QPointF(local), QPointF(global), button, buttons, Qt::NoModifier);
    // Only a press not marked soon takes the long step. From a fresh clock, two clicks press at
    // 1002000 and 1004050, each releasing 50 later.
    e.setTimestamp(NextTime(soon || type != QEvent::MouseButtonPress));
    QCoreApplication::sendEvent(WindowWidget(h), &e);
}

} // namespace

QWidget* WidgetOf(HWND h) {
    return WindowWidget(h);
}

QImage ClientPixels(HWND h) {
    return WindowClientImage(h);
}

void Press(HWND h, QPoint client, Qt::MouseButton button, bool soon) {
    Mouse(h, QEvent::MouseButtonPress, client, button, button, soon);
}

void Release(HWND h, QPoint client, Qt::MouseButton button) {
    Mouse(h, QEvent::MouseButtonRelease, client, button, Qt::NoButton);
}

void Move(HWND h, QPoint client, Qt::MouseButtons buttons) {
    Mouse(h, QEvent::MouseMove, client, Qt::NoButton, buttons);
}

void Click(HWND h, QPoint client) {
    Press(h, client);
    Release(h, client);
}

void Key(HWND h, int key, const QString& text, Qt::KeyboardModifiers mods) {
    QKeyEvent down(QEvent::KeyPress, key, mods, text);
    QCoreApplication::sendEvent(WindowWidget(h), &down);
    QKeyEvent up(QEvent::KeyRelease, key, mods, text);
    QCoreApplication::sendEvent(WindowWidget(h), &up);
}

void Type(HWND h, const QString& text) {
    for (QChar c : text) {
        // For ASCII, 'b' becomes 'B', one past 'A', hence Qt::Key_B; digits and punctuation
        // already equal their Qt key codes.
        int key = c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A') : c.unicode();
        Key(h, key, QString(c));
    }
}

bool WaitUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    // Tested before the clock, so a condition that already holds succeeds without running any
    // event.
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void Pump() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

} // namespace forms_test
