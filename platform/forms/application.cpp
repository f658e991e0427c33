#include "platform/forms/forms.h"

#include "platform/forms/controls_p.h"
#include "platform/graphics/qtcolors.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>
#include <QFontDatabase>
#include <QStyleFactory>

#include <algorithm>

namespace tavrin {

// Both are made during static initialisation, when no QApplication need exist yet, so their
// constructors must stay clear of Qt; Initialize and the first call of Fonts do that work later.
TApplication* Application = new TApplication();
TScreen* Screen = new TScreen();

// ---------------------------------------------------------------------------------------------------
// Modal runs

namespace {

TModalRunHook& ModalRunHook() {
    static TModalRunHook hook;
    return hook;
}

// Exceptions that reach the window system from Qt's side end in the application's handler.
void LayerExceptionHandler(std::exception_ptr e) {
    Application->HandleException(nullptr, e);
}

} // namespace

TModalRunHook SetModalRunHook(TModalRunHook hook) {
    return std::exchange(ModalRunHook(), std::move(hook));
}

std::optional<int> AskModalRunHook(const TModalRun& run) {
    const TModalRunHook& hook = ModalRunHook();
    if (!hook) return std::nullopt;
    return hook(run);
}

void ShowMessage(const std::string& text) {
    Application->MessageBox(text, Application->Title(), MB_OK);
}

// The hint window goes first, then what Application owns, then the forms left over. The closing
// loop counts on each form's destructor taking it out of Screen, or FormCount would not fall; the
// count is read again each time, so a form may take others with it.
void DoneApplication() {
    Application->CancelHint();
    if (THintWindow* hint = Application->HintWindowObject()) hint->ReleaseHandle();
    Application->DestroyComponents();
    // Forms made without an owner live until the program ends; their windows must go while Qt is there.
    while (Screen->FormCount() > 0)
        delete Screen->Forms(Screen->FormCount() - 1);
}

// ---------------------------------------------------------------------------------------------------
// TApplication

TApplication::TApplication(TComponent* owner) : TComponent(owner) {
    SetExceptionHandler(&LayerExceptionHandler);
}

TApplication::~TApplication() = default;

void TApplication::Initialize() {
    if (FInitialized) return;
    if (!qApp) {
        // A program that made no QApplication of its own gets one for the rest of its life, with the
        // classic look throughout. A host's own QApplication keeps its style, palette and quitting:
        // our windows draw themselves, and our Qt dialogs get the classic look one by one.
        static int argc = 1;
        static char name[] = "tavrin";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
        if (QStyle* style = QStyleFactory::create(QStringLiteral("Windows"))) QApplication::setStyle(style);
        QApplication::setPalette(ClassicPalette());
        QGuiApplication::setQuitOnLastWindowClosed(false);
        // The title, which message boxes carry, is the program file's name without its extension.
        const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
        if (!exe.isEmpty()) QCoreApplication::setApplicationName(exe);
    }
    SetExceptionHandler(&LayerExceptionHandler);
    if (FTitle.empty()) FTitle = QCoreApplication::applicationName().toStdString();
    FInitialized = true;
}

void TApplication::DoCreateForm(TCustomForm* form) {
    // The first form created becomes the main one, and is set before AfterConstruction so that
    // code run from there already finds it.
    if (!FMainForm) FMainForm = form;
    form->AfterConstruction();
}

void TApplication::Run() {
    if (FMainForm && !FTerminated) FMainForm->Show();
    while (!FTerminated) {
        // The try sits inside the loop, so an exception ends the handling of one message and the
        // program goes on.
        try {
            HandleMessage();
        } catch (...) {
            HandleException(this);
        }
    }
}

// HandleMessage may be asleep waiting for an event, so setting the flag is not enough: the
// dispatcher is woken to let Run test it. Modal forms are cancelled as well, so that their runs
// can end.
void TApplication::Terminate() {
    FTerminated = true;
    for (TCustomForm* form : FModalForms)
        form->CancelModal();
    if (auto* dispatcher = QAbstractEventDispatcher::instance()) dispatcher->wakeUp();
}

void TApplication::ProcessMessages() {
    ProcessPendingMessages();
}

void TApplication::HandleMessage() {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
}

void TApplication::RemoveModal(TCustomForm* form) {
    FModalForms.erase(std::remove(FModalForms.begin(), FModalForms.end(), form), FModalForms.end());
}

void TApplication::FormDestroyed(TCustomForm* form) {
    RemoveModal(form);
    if (form == FMainForm) {
        FMainForm = nullptr;
        Terminate();
    }
}

// FMouseControl changes before any message goes out, so a handler that comes back here sees the
// new state. The leave handler may destroy control or move the pointer on; the field then differs,
// and the second test holds back the enter message. The hint is given the field for the same
// reason.
void TApplication::MouseMoved(TControl* control) {
    if (control == FMouseControl) return;
    TControl* previous = FMouseControl;
    FMouseControl = control;
    if (previous) previous->Perform(CM_MOUSELEAVE);
    if (control && FMouseControl == control) control->Perform(CM_MOUSEENTER);
    HintMouseMessage(FMouseControl);
}

void TApplication::MouseLeft(TWinControl* window) {
    if (FMouseControl && (FMouseControl == window || FMouseControl->Parent() == window)) MouseMoved(nullptr);
}

void TApplication::ControlDestroyed(TControl* control) {
    if (control == FMouseControl) FMouseControl = nullptr;
    if (control == FHintControl) CancelHint();
    Screen->ControlDestroyed(control);
}

bool TApplication::HelpContext(THelpContext context) {
    return HelpCommand(HELP_CONTEXT, context);
}

// The request is recorded before anything else, so it is kept even when nothing can be shown.
// OnHelp may clear callHelp to say it dealt with the request, which counts as success.
bool TApplication::HelpCommand(WORD command, intptr_t data) {
    FLastHelpCommand = command;
    FLastHelpData = data;
    bool callHelp = true;
    OnHelp(command, data, callHelp);
    if (!callHelp) return true;
    // Without a help file the program has no help to give: the request is kept and nothing shows.
    if (FHelpFile.empty() || command == HELP_QUIT) return false;
    QString file = QString::fromStdString(FHelpFile);
    if (!QFileInfo(file).isFile()) {
        MessageBox(Format(SHelpFileNotFound, {FHelpFile}), FTitle, MB_OK | MB_ICONWARNING);
        return false;
    }
    // The desktop's viewer shows the file; the topic goes with it as the address's fragment.
    QUrl url = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath());
    if (command == HELP_CONTEXT || command == HELP_CONTEXTPOPUP) url.setFragment(QString::number(data));
    return QDesktopServices::openUrl(url);
}

// For use inside a catch block: elsewhere there is no current exception and the call does nothing.
void TApplication::HandleException(TObject* sender) {
    HandleException(sender, std::current_exception());
}

void TApplication::HandleException(TObject* sender, std::exception_ptr exception) {
    if (!exception) return;
    // With a handler assigned no box is shown unless the handler itself throws. If what it throws
    // is not an Exception, the original error is shown instead.
    auto report = [&](Exception& e) {
        if (!OnException.Assigned()) {
            ShowException(e);
            return;
        }
        try {
            OnException(sender, e);
        } catch (...) {
            // A failing handler must not bring the message loop down: its error is shown instead.
            try {
                std::rethrow_exception(std::current_exception());
            } catch (Exception& inner) {
                ShowException(inner);
            } catch (...) {
                ShowException(e);
            }
        }
    };
    // Rethrowing lets the catch clauses sort the exception by type, so EAbort has to come before
    // Exception; foreign types are wrapped to give report one kind to handle.
    try {
        std::rethrow_exception(exception);
    } catch (EAbort&) {
        // The silent exception ends an operation without a report.
    } catch (Exception& e) {
        report(e);
    } catch (std::exception& e) {
        Exception wrapped(e.what());
        report(wrapped);
    } catch (...) {
        Exception wrapped("Unknown exception");
        report(wrapped);
    }
}

void TApplication::ShowException(const Exception& e) {
    std::string text = e.Message();
    // A full stop is added when the last character's code is above that of '.', 46: 'd' (100) gets
    // one, '.' and '!' (33) do not.
    if (!text.empty() && text.back() > '.') text += '.';
    try {
        MessageBox(text, FTitle, MB_OK | MB_ICONSTOP);
    } catch (...) {
        // Nowhere left to report to.
    }
}

int TApplication::MessageBox(const std::string& text, const std::string& caption, UINT flags) {
    TModalRun run;
    run.Kind = TModalKind::MessageBox;
    run.Caption = caption;
    run.Text = text;
    run.Flags = flags;
    if (std::optional<int> answer = AskModalRunHook(run)) return *answer;
    return MessageBoxA(GetActiveWindow(), text.c_str(), caption.c_str(), flags);
}

// ---------------------------------------------------------------------------------------------------
// TScreen

TScreen::TScreen(TComponent* owner) : TComponent(owner) {}

TScreen::~TScreen() {
    for (HCURSOR c : FOwnedCursors)
        DestroyCursor(c);
}

int TScreen::Width() const {
    return GetSystemMetrics(SM_CXSCREEN);
}

int TScreen::Height() const {
    return GetSystemMetrics(SM_CYSCREEN);
}

TStrings* TScreen::Fonts() {
    // Filled once, on the first call, and then kept. A sorted list can drop duplicates as they are
    // added, so both settings come before the first Add; a family listed twice then appears once.
    if (!FFonts) {
        FFonts = std::make_unique<TStringList>();
        FFonts->SetDuplicates(dupIgnore);
        FFonts->SetSorted(true);
        for (const QString& family : QFontDatabase::families())
            FFonts->Add(family.toStdString());
    }
    return FFonts.get();
}

namespace {

// The library's own shape of a cursor value; false when the value has none.
bool LibraryCursor(TCursor cursor, HCURSOR& handle) {
    struct TShape {
        TCursor Cursor;
        const char* Standard;  // a standard cursor of the window system, or
        Qt::CursorShape Shape; // Qt's shape of the same meaning where the window system has none
    };
    static const TShape shapes[] = {
        {crDefault, IDC_ARROW, Qt::ArrowCursor},
        {crArrow, IDC_ARROW, Qt::ArrowCursor},
        {crCross, IDC_CROSS, Qt::CrossCursor},
        {crIBeam, IDC_IBEAM, Qt::IBeamCursor},
        {crSize, IDC_SIZEALL, Qt::SizeAllCursor},
        {crSizeNESW, IDC_SIZENESW, Qt::SizeBDiagCursor},
        {crSizeNS, IDC_SIZENS, Qt::SizeVerCursor},
        {crSizeNWSE, IDC_SIZENWSE, Qt::SizeFDiagCursor},
        {crSizeWE, IDC_SIZEWE, Qt::SizeHorCursor},
        {crUpArrow, IDC_UPARROW, Qt::UpArrowCursor},
        {crHourGlass, IDC_WAIT, Qt::WaitCursor},
        {crDrag, nullptr, Qt::DragMoveCursor},
        {crNoDrop, nullptr, Qt::ForbiddenCursor},
        {crHSplit, nullptr, Qt::SplitHCursor},
        {crVSplit, nullptr, Qt::SplitVCursor},
        {crMultiDrag, nullptr, Qt::DragCopyCursor},
        {crSQLWait, nullptr, Qt::BusyCursor},
        {crNo, IDC_NO, Qt::ForbiddenCursor},
        {crAppStart, IDC_APPSTARTING, Qt::BusyCursor},
        {crHelp, IDC_HELP, Qt::WhatsThisCursor},
        {crHandPoint, IDC_HAND, Qt::PointingHandCursor},
    };
    // Returns true with a null handle, so the caller can tell a hidden pointer from a value
    // without a shape.
    if (cursor == crNone) {
        handle = nullptr; // hides the pointer
        return true;
    }
    for (const TShape& s : shapes)
        if (s.Cursor == cursor) {
            handle = s.Standard ? LoadCursorA(nullptr, s.Standard) : QtCursorShape(int(s.Shape));
            return true;
        }
    return false;
}

} // namespace

HCURSOR TScreen::Cursors(TCursor cursor) {
    // Cursors set by the program win over the library's. A value known to neither gets the shape
    // of crDefault, the arrow.
    for (auto& [c, h] : FCursors)
        if (c == cursor) return h;
    HCURSOR h = nullptr;
    if (LibraryCursor(cursor, h) || LibraryCursor(crDefault, h)) return h;
    return nullptr;
}

// Screen takes over the handles given here: one is destroyed when another replaces it, or in the
// destructor. Setting the same handle again keeps it alive, and the owned list holds it once, so
// it is destroyed once.
void TScreen::SetCursors(TCursor cursor, HCURSOR handle) {
    auto it = std::find_if(FCursors.begin(), FCursors.end(), [&](auto& e) { return e.first == cursor; });
    if (it != FCursors.end()) {
        HCURSOR old = it->second;
        FCursors.erase(it);
        auto owned = std::find(FOwnedCursors.begin(), FOwnedCursors.end(), old);
        if (owned != FOwnedCursors.end() && old != handle) {
            FOwnedCursors.erase(owned);
            DestroyCursor(old);
        }
    }
    // Without a handle the value shows the library's own shape again.
    if (!handle) return;
    FCursors.emplace_back(cursor, handle);
    if (std::find(FOwnedCursors.begin(), FOwnedCursors.end(), handle) == FOwnedCursors.end())
        FOwnedCursors.push_back(handle);
}

void TScreen::SetCursor(TCursor value) {
    if (value == FCursor) return;
    FCursor = value;
    POINT p;
    GetCursorPos(&p);
    if (value != crDefault) {
        ::tavrin::SetCursor(Cursors(value));
        return;
    }
    // Back to what the window under the pointer shows.
    if (HWND h = WindowFromPoint(p))
        SendMessageA(h, WM_SETCURSOR, WPARAM(h), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
}

TCustomForm* TScreen::Forms(int index) const {
    if (index < 0 || index >= FormCount()) throw EListError(Format(SListIndexError, {index}));
    return FForms[size_t(index)];
}

void TScreen::AddForm(TCustomForm* form) {
    FForms.push_back(form);
}

void TScreen::RemoveForm(TCustomForm* form) {
    FForms.erase(std::remove(FForms.begin(), FForms.end(), form), FForms.end());
    if (FActiveForm == form) FActiveForm = nullptr;
    if (FFocusedForm == form) FFocusedForm = nullptr;
}

void TScreen::SetActiveForm(TCustomForm* form) {
    FActiveForm = form;
    // The forms' order is their order of activation, the latest first.
    auto it = std::find(FForms.begin(), FForms.end(), form);
    // With forms A, B, C, activating C gives C, A, B: the others keep their order. A null form is
    // not found and leaves the order alone.
    if (it != FForms.end()) std::rotate(FForms.begin(), it, it + 1);
}

void TScreen::ControlDestroyed(TControl* control) {
    if (control == FActiveControl) FActiveControl = nullptr;
    if (control == FActiveForm) FActiveForm = nullptr;
    if (control == FFocusedForm) FFocusedForm = nullptr;
}

} // namespace tavrin
