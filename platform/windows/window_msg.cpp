// Messages: delivery through window procedures, the queue of posted messages, procedures made from
// objects' methods, the exception handler of Qt entry points, modal loops, beeps and message boxes.
#include "platform/windows/look_p.h"
#include "platform/windows/window_p.h"

#include "platform/rtl/scopeguard.h"
#include "platform/rtl/sysutils.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QMessageBox>
#include <QObject>

#include <algorithm>
#include <array>
#include <cstdio>
#include <deque>
#include <utility>

namespace tavrin {

namespace {

// The two event types differ so that customEvent can tell a round of posted messages from a round
// of painting; both lie above QEvent::User, the range Qt hands to customEvent.
const QEvent::Type PostedMessagesEvent = QEvent::Type(QEvent::User + 0x3A1);
const QEvent::Type PaintEvent = QEvent::Type(QEvent::User + 0x3A2);

struct TPosted {
    HWND Window;
    UINT Message;
    WPARAM WParam;
    LPARAM LParam;
};

// Delivers queued messages and paint requests from the Qt event loop.
class TMessagePump : public QObject {
public:
    std::deque<TPosted> Queue;
    // True from Schedule until the event arrives, so a hundred posts in a row put one event into
    // Qt's queue, not a hundred.
    bool PostedScheduled = false;
    bool PaintScheduled = false;

protected:
    void customEvent(QEvent* e) override {
        if (e->type() == PostedMessagesEvent) {
            // Cleared before anything is delivered: a handler may run a modal loop, and messages
            // posted inside it need a fresh event to be delivered there.
            PostedScheduled = false;
            // Messages posted while these are delivered wait for the next round, after Qt's input.
            size_t n = Queue.size();
            // The queue can shrink during the round. With three messages queued n is 3, but if the
            // first handler destroys the window of the other two and they are purged, the empty
            // test ends the loop.
            for (size_t i = 0; i < n && !Queue.empty(); ++i) {
                // Copied and removed before delivery, because the handler may change the queue,
                // and a nested round would otherwise deliver the same message again.
                TPosted m = Queue.front();
                Queue.pop_front();
                // The window may have died since the post. Each message has its own QtEntry, so an
                // exception from one doesn't keep the rest from being delivered.
                if (HWND h = LiveWindow(m.Window))
                    QtEntry([&] { Deliver(h, m.Message, m.WParam, m.LParam); });
            }
            if (!Queue.empty()) Schedule();
        } else if (e->type() == PaintEvent) {
            PaintScheduled = false;
            DispatchQueuedPaints();
        }
    }

public:
    void Schedule() {
        if (PostedScheduled) return;
        PostedScheduled = true;
        QCoreApplication::postEvent(this, new QEvent(PostedMessagesEvent));
    }
    void SchedulePaint() {
        if (PaintScheduled) return;
        PaintScheduled = true;
        // Painting waits until input and posted messages are through, as WM_PAINT does.
        QCoreApplication::postEvent(this, new QEvent(PaintEvent), Qt::LowEventPriority);
    }
};

// The pump is created on first use and, being a QObject, gets its events in the thread that made
// that first call.
TMessagePump& Pump() {
    static TMessagePump* pump = new TMessagePump; // lives as long as the program
    return *pump;
}

void PrintException(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& x) {
        std::fprintf(stderr, "Exception: %s\n", x.what());
    } catch (...) {
        std::fprintf(stderr, "Exception of an unknown kind\n");
    }
}

// ---- Procedures made from methods ---------------------------------------------------------------------

// A fixed set of distinct functions, each calling the method kept in its slot: a procedure can then be
// compared, stored in GWL_WNDPROC and chained like any other, and calling it costs one indirection.
constexpr int InstanceCount = 2048;
std::array<TWndMethod, InstanceCount> InstanceMethods;
std::array<bool, InstanceCount> InstanceUsed{};

// N is fixed at compile time, which is how a plain function pointer finds its method. The window
// handle is dropped, so the method must know its own window; Result starts at 0, the answer when
// the method sets none.
template <int N> LRESULT InstanceProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    TMessage m{message, wParam, lParam, 0};
    InstanceMethods[N](m);
    return m.Result;
}

// Entry i is InstanceProc<i>, so one index serves the procedure, its method and its used flag.
template <int... N>
constexpr std::array<WNDPROC, sizeof...(N)> InstanceTable(std::integer_sequence<int, N...>) {
    return {&InstanceProc<N>...};
}
constexpr std::array<WNDPROC, InstanceCount> InstanceProcs =
    InstanceTable(std::make_integer_sequence<int, InstanceCount>());

int BeepCounter = 0;

} // namespace

void DispatchQueuedPaintsLater() {
    Pump().SchedulePaint();
}

// Needs a live window, since h is dereferenced unchecked. Deliveries nest: a handler that sends to
// its own window raises Busy to 2, and if the window dies in there, the inner return leaves 1 and
// the outer one reaches 0 and frees it. The guard does this on an exception too.
LRESULT Deliver(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC proc = h->Proc;
    if (!proc) return 0;
    ++h->Busy;
    // A window destroyed by its own message handler is freed once the handler returns.
    TScopeGuard release{[h] {
        if (--h->Busy == 0 && h->Dead) delete h;
    }};
    return proc(h, message, wParam, lParam);
}

// Runs the procedure before returning, and its exceptions reach the sender, unlike those of posted
// messages.
LRESULT SendMessageA(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND w = LiveWindow(h);
    return w ? Deliver(w, message, wParam, lParam) : 0;
}

BOOL PostMessageA(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!LiveWindow(h)) return FALSE;
    Pump().Queue.push_back({h, message, wParam, lParam});
    Pump().Schedule();
    return TRUE;
}

void PurgePostedMessages(HWND h) {
    auto& q = Pump().Queue;
    q.erase(std::remove_if(q.begin(), q.end(), [&](const TPosted& m) { return m.Window == h; }), q.end());
}

LRESULT CallWindowProcA(WNDPROC proc, HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!proc) return 0;
    HWND w = LiveWindow(h);
    // A handle that isn't live still goes to the procedure, but Busy is left alone because h may
    // no longer point to a window.
    if (!w) return proc(h, message, wParam, lParam);
    ++w->Busy;
    TScopeGuard release{[w] {
        if (--w->Busy == 0 && w->Dead) delete w;
    }};
    return proc(w, message, wParam, lParam);
}

// Takes the lowest free slot and throws when all 2048 are in use. A freed slot is handed out again
// with the same address, so a procedure must be out of use everywhere before it is freed.
WNDPROC MakeObjectInstance(TWndMethod method) {
    for (int i = 0; i < InstanceCount; ++i) {
        if (!InstanceUsed[size_t(i)]) {
            InstanceUsed[size_t(i)] = true;
            InstanceMethods[size_t(i)] = method;
            return InstanceProcs[size_t(i)];
        }
    }
    throw EOutOfResources(SOutOfResources);
}

void FreeObjectInstance(WNDPROC instance) {
    for (int i = 0; i < InstanceCount; ++i) {
        if (InstanceProcs[size_t(i)] == instance) {
            InstanceUsed[size_t(i)] = false;
            InstanceMethods[size_t(i)] = TWndMethod();
            return;
        }
    }
}

LONG GetMessageTime() {
    return User().Message.Time;
}
DWORD GetMessagePos() {
    return User().Message.Pos;
}

// Returns PrintException rather than null when no handler was set, so the result can be called or
// passed back later to restore the former state.
TExceptionHandler SetExceptionHandler(TExceptionHandler handler) {
    TExceptionHandler old = User().ExceptionHandler ? User().ExceptionHandler : PrintException;
    User().ExceptionHandler = handler;
    return old;
}

void HandleLayerException(std::exception_ptr e) noexcept {
    TExceptionHandler handler = User().ExceptionHandler ? User().ExceptionHandler : PrintException;
    try {
        handler(e);
    } catch (...) {
        // The handler failed too: say so, and keep Qt out of it.
        PrintException(std::current_exception());
    }
}

// `done` is a reference read anew on every turn, so the caller's variable must outlive the call
// and be set by something that runs from the event loop. Destroying h ends the loop as well.
void RunModalLoop(HWND h, const bool& done) {
    if (!LiveWindow(h)) return;
    std::vector<HWND> disabled;
    // A copy, so the walk stays valid if the list changes while windows are being disabled.
    std::vector<HWND> tops = User().TopLevels;
    for (HWND t : tops) {
        // Windows already disabled are not recorded, so a nested modal loop doesn't re-enable at
        // its end what an outer one had disabled.
        if (t == h || !LiveWindow(t) || !(t->Style & WS_VISIBLE) || (t->Style & WS_DISABLED)) continue;
        bool ownedByModal = false;
        // Follows the whole owner chain: a window owned by a window that h owns stays usable too.
        for (HWND o = t->Owner; o; o = o->Owner)
            if (o == h) ownedByModal = true;
        if (ownedByModal) continue;
        EnableWindow(t, FALSE);
        disabled.push_back(t);
    }
    // Runs on an exception as well, and skips windows destroyed during the loop.
    TScopeGuard reenable{[&disabled] {
        for (HWND t : disabled)
            if (LiveWindow(t)) EnableWindow(t, TRUE);
    }};
    QEventLoop loop;
    while (!done && LiveWindow(h))
        loop.processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
}

// Handlers run inside this call, so a caller must expect its windows to have changed or gone when
// it returns.
void ProcessPendingMessages() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

BOOL MessageBeep(UINT) {
    ++BeepCounter;
    QApplication::beep();
    return TRUE;
}

int BeepCount() {
    return BeepCounter;
}

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type) {
    QMessageBox box(WindowWidget(owner));
    box.setWindowTitle(QString::fromUtf8(caption ? caption : "Error"));
    box.setText(QString::fromUtf8(text ? text : ""));
    switch (type & 0xF0) {
    case MB_ICONHAND:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONEXCLAMATION:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONASTERISK:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    struct TChoice {
        QMessageBox::StandardButton Button;
        int Result;
    };
    // In the order of the default-button index used below, so reordering a list changes which
    // button is the default.
    std::vector<TChoice> choices;
    switch (type & 0x0F) {
    case MB_OKCANCEL:
        choices = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_ABORTRETRYIGNORE:
        choices = {
            {QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
        break;
    case MB_YESNOCANCEL:
        choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_YESNO:
        choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
        break;
    case MB_RETRYCANCEL:
        choices = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    default:
        choices = {{QMessageBox::Ok, IDOK}};
        break;
    }
    QMessageBox::StandardButtons buttons;
    for (auto& c : choices)
        buttons |= c.Button;
    box.setStandardButtons(buttons);
    // MB_YESNO with MB_DEFBUTTON2 gives 1, the No button. An index past the end, such as 1 for a
    // lone OK, leaves the default to Qt.
    size_t def = (type & MB_DEFBUTTON3) == MB_DEFBUTTON3 ? 2 : (type & MB_DEFBUTTON2) ? 1 : 0;
    if (def < choices.size()) box.setDefaultButton(choices[def].Button);
    PrepareLayerDialog(&box);
    int r = box.exec();
    for (auto& c : choices)
        if (c.Button == r) return c.Result;
    // Reached when exec's result matches no choice: a lone OK still answers IDOK, the others
    // IDCANCEL, even without a Cancel button.
    return choices.size() == 1 ? choices[0].Result : IDCANCEL;
}

} // namespace tavrin
