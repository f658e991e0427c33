// Shared by the window manager's tests: a window class that records its messages, Qt input aimed at a
// window's client coordinates, and a bounded wait for the event loop.
#pragma once

#include "platform/windows/gdi.h"
#include "platform/windows/window_p.h"
#include "platform/windows/winuser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace tavrin;

namespace user_test {

struct TLogged {
    HWND Window;
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
};

inline std::vector<TLogged>& Log() {
    static std::vector<TLogged> log;
    return log;
}

// What a recording window answers before the default handling; empty = nothing special.
inline std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT&)>& Answer() {
    static std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT&)> answer;
    return answer;
}

inline LRESULT RecordingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    Log().push_back({h, m, w, l});
    LRESULT r = 0;
    if (Answer() && Answer()(h, m, w, l, r)) return r;
    return DefWindowProcA(h, m, w, l);
}

// "Recorder" (with double clicks) and "RecorderNoDbl" (without): recording windows, white background.
inline void RegisterRecorders() {
    static bool done = false;
    if (done) return;
    done = true;
    WNDCLASSA wc;
    wc.lpfnWndProc = RecordingProc;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_WINDOW + 1));
    wc.style = CS_DBLCLKS;
    wc.lpszClassName = "Recorder";
    RegisterClassA(&wc);
    wc.style = 0;
    wc.lpszClassName = "RecorderNoDbl";
    RegisterClassA(&wc);
}

inline std::vector<UINT> MessagesOf(HWND h, std::initializer_list<UINT> wanted) {
    std::vector<UINT> out;
    for (auto& m : Log())
        if (m.Window == h && std::find(wanted.begin(), wanted.end(), m.Msg) != wanted.end())
            out.push_back(m.Msg);
    return out;
}

inline int CountOf(HWND h, UINT msg) {
    return int(
        std::count_if(Log().begin(), Log().end(), [&](auto& m) { return m.Window == h && m.Msg == msg; }));
}

// Runs the event loop until `done` holds, for at most `ms` milliseconds.
inline bool WaitUntil(const std::function<bool()>& done, int ms = 3000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

inline void Pump() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// A mouse event as Qt would deliver it to the window's widget, at a point of its client area.
inline void Mouse(HWND h, QEvent::Type type, QPoint client, Qt::MouseButton button, Qt::MouseButtons buttons,
                  quint64 time, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QPoint local = client + h->ClientOffset();
    QPoint global = ClientOriginOnScreen(h) + client;
    QMouseEvent e(type, QPointF(local), QPointF(global), button, buttons, mods);
    e.setTimestamp(time);
    QCoreApplication::sendEvent(WindowWidget(h), &e);
}

inline void Press(HWND h, QPoint p, quint64 time, Qt::MouseButton b = Qt::LeftButton) {
    Mouse(h, QEvent::MouseButtonPress, p, b, b, time);
}
inline void Release(HWND h, QPoint p, quint64 time, Qt::MouseButton b = Qt::LeftButton) {
    Mouse(h, QEvent::MouseButtonRelease, p, b, Qt::NoButton, time);
}
inline void Move(HWND h, QPoint p, quint64 time, Qt::MouseButtons buttons = Qt::NoButton) {
    Mouse(h, QEvent::MouseMove, p, Qt::NoButton, buttons, time);
}

inline void Key(HWND h, int key, const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent down(QEvent::KeyPress, key, mods, text);
    QCoreApplication::sendEvent(WindowWidget(h), &down);
    QKeyEvent up(QEvent::KeyRelease, key, mods, text);
    QCoreApplication::sendEvent(WindowWidget(h), &up);
}

inline void Commit(HWND h, const QString& text) {
    QInputMethodEvent e;
    e.setCommitString(text);
    QCoreApplication::sendEvent(WindowWidget(h), &e);
}

inline std::string TextOf(HWND h) {
    char buffer[256] = {};
    GetWindowTextA(h, buffer, sizeof buffer);
    return buffer;
}

// A fresh top-level window (shown) with a recording class, destroyed with the fixture.
class TWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterRecorders();
        Log().clear();
        Answer() = nullptr;
        Form = CreateWindowExA(0, "Recorder", "Form", WS_POPUP | WS_VISIBLE, 40, 30, 400, 300, nullptr,
                               nullptr, nullptr, nullptr);
        ASSERT_TRUE(Form);
        Pump();
        Log().clear();
    }
    void TearDown() override {
        Answer() = nullptr;
        if (IsWindow(Form)) DestroyWindow(Form);
        ReleaseCapture();
        Pump();
    }
    HWND Child(const char* cls, DWORD style, int x, int y, int w, int h, int id = 0, const char* text = "",
               DWORD ex = 0) {
        return CreateWindowExA(ex, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, Form,
                               reinterpret_cast<HMENU>(intptr_t(id)), nullptr, nullptr);
    }
    HWND Form = nullptr;
};

} // namespace user_test
