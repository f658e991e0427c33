// Timers: WM_TIMER (or a callback) every so many milliseconds, delivered from the Qt event loop.
#include "platform/windows/window_p.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QTimerEvent>

#include <algorithm>
#include <vector>

namespace tavrin {

namespace {

// Window and Id together name a timer for SetTimer and KillTimer; QtId is the number under which
// Qt reports its ticks.
struct TTimer {
    HWND Window;
    UINT_PTR Id;
    TIMERPROC Callback;
    int QtId;
};

class TTimerHost : public QObject {
public:
    std::vector<TTimer> Timers;
    UINT_PTR NextFreeId = 1;

protected:
    void timerEvent(QTimerEvent* e) override {
        // A tick whose timer is no longer in the list finds nothing and is dropped.
        auto it = std::find_if(Timers.begin(), Timers.end(),
                               [&](const TTimer& t) { return t.QtId == e->timerId(); });
        if (it == Timers.end()) return;
        TTimer t = *it; // the handler may kill or replace it
        DWORD now = DWORD(Clock().elapsed());
        QtEntry([&] {
            // A callback takes the place of the message and is called without a check of the
            // window; WM_TIMER needs a live one.
            if (t.Callback) {
                t.Callback(t.Window, WM_TIMER, t.Id, now);
            } else if (HWND h = LiveWindow(t.Window)) {
                Deliver(h, WM_TIMER, WPARAM(t.Id), 0);
            }
        });
    }

    // Milliseconds since the first tick, as the clock starts on first use. The caller cuts the
    // value to a DWORD, which wraps after about 49 days.
    static QElapsedTimer& Clock() {
        static QElapsedTimer clock;
        if (!clock.isValid()) clock.start();
        return clock;
    }
};

TTimerHost& Host() {
    static TTimerHost* host = new TTimerHost; // lives as long as the program
    return *host;
}

} // namespace

UINT_PTR SetTimer(HWND h, UINT_PTR id, UINT elapse, TIMERPROC callback) {
    if (h && !LiveWindow(h)) return 0;
    if (!h && !callback) return 0; // nobody to tell
    auto& host = Host();
    // Without a window the caller's id is ignored and a new one handed out, so such timers do not
    // replace one another.
    if (!h) id = host.NextFreeId++;
    // At least 10 ms: an interval of 0 or 1 becomes 10. The upper limit is the largest int.
    int interval = int(std::clamp<UINT>(elapse, 10, 0x7FFFFFFF));
    for (auto& t : host.Timers) {
        if (t.Window == h && t.Id == id) {
            // Same window and id: the timer starts again with the new interval.
            host.killTimer(t.QtId);
            t.QtId = host.startTimer(interval);
            t.Callback = callback;
            return t.QtId ? id : 0;
        }
    }
    int qtId = host.startTimer(interval);
    if (!qtId) return 0;
    host.Timers.push_back({h, id, callback, qtId});
    return h ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND h, UINT_PTR id) {
    auto& host = Host();
    auto it = std::find_if(host.Timers.begin(), host.Timers.end(),
                           [&](const TTimer& t) { return t.Window == h && t.Id == id; });
    if (it == host.Timers.end()) return FALSE;
    host.killTimer(it->QtId);
    host.Timers.erase(it);
    return TRUE;
}

// FreeWindow calls this, so that no timer stays behind with the handle of a freed window.
void KillWindowTimers(HWND h) {
    auto& host = Host();
    for (auto it = host.Timers.begin(); it != host.Timers.end();) {
        if (it->Window == h) {
            host.killTimer(it->QtId);
            it = host.Timers.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace tavrin
