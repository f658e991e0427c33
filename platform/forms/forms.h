// Forms, the application and the screen.
//
// A form is a top-level window: its border style, border icons and form style become window styles
// (and through them Qt's window flags), it keeps the control that has the focus (ActiveControl), shows
// itself modelessly (Show) or modally (ShowModal, a nested message loop that ends when ModalResult is
// set), and closes through OnClose with a close action. Make forms with NewForm or
// Application->CreateForm, so that OnCreate runs once the whole form, components included, exists.
//
// Application runs the message loop and is where exceptions end up: HandleException raises OnException
// when it is assigned and otherwise shows the message in a box. Every modal run of the layer (message
// boxes, modal forms, the dialogs of the controls library) first asks one hook, which tests use to answer
// instead of a user.
#pragma once

#include "platform/forms/controls.h"

#include <functional>
#include <optional>
#include <utility>

#pragma GCC visibility push(default)

namespace tavrin {

// ---------------------------------------------------------------------------------------------------
// Types.

T_ENUM(TFormBorderStyle, bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin)
T_ENUM(TBorderIcon, biSystemMenu, biMinimize, biMaximize, biHelp)
using TBorderIcons = TSet<TBorderIcon>;
T_ENUM(TFormStyle, fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop)
T_ENUM(TPosition, poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter,
       poMainFormCenter, poOwnerFormCenter)
T_ENUM(TWindowState, wsNormal, wsMinimized, wsMaximized)
T_ENUM(TCloseAction, caNone, caHide, caFree, caMinimize)
T_ENUM(TFormStateItem, fsCreating, fsVisible, fsShowing, fsModal, fsCreatedMDIChild, fsActivated)
using TFormState = TSet<TFormStateItem>;

T_EVENT(TCloseEvent, TObject* /*Sender*/, TCloseAction& /*Action*/);
T_EVENT(TCloseQueryEvent, TObject* /*Sender*/, bool& /*CanClose*/);
T_EVENT(TExceptionEvent, TObject* /*Sender*/, Exception& /*E*/);
// Command and data of a help request; CallHelp (entering true) false: the handler answered it.
T_EVENT(THelpEvent, WORD /*Command*/, intptr_t /*Data*/, bool& /*CallHelp*/);

inline constexpr char SCannotShowModal[] = "Cannot make a visible window modal";
inline constexpr char SCannotFocusForm[] = "Cannot focus a disabled or invisible window";
inline constexpr char SHelpFileNotFound[] = "Cannot find the help file %s.";

// Help commands (HelpCommand).
enum : WORD {
    HELP_CONTEXT = 0x0001,
    HELP_QUIT = 0x0002,
    HELP_CONTENTS = 0x0003,
    HELP_HELPONHELP = 0x0004,
    HELP_SETCONTENTS = 0x0005,
    HELP_CONTEXTPOPUP = 0x0008,
    HELP_KEY = 0x0101,
};

// ---------------------------------------------------------------------------------------------------

class TCustomForm : public TWinControl {
    T_CLASS(TCustomForm, TWinControl)
public:
    explicit TCustomForm(TComponent* owner = nullptr);
    ~TCustomForm() override;

    static void DeclareMessages(TMessageTable<TCustomForm>& table);

    // Runs OnCreate; called by NewForm and CreateForm once the form is complete. Runs once.
    virtual void AfterConstruction();
    // Runs OnDestroy before any destructor (see TControl's operator delete), then DestroyOwnParts,
    // then frees the controls.
    void BeforeDestruction() override;

    // A form sized by its client area keeps that area when a window manager frames it; sized by
    // Width and Height, it keeps its outer rectangle.
    void SetClientSize(int width, int height) override;
    void SetBounds(int left, int top, int width, int height) override;

    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle value);
    TBorderIcons BorderIcons() const { return FBorderIcons; }
    void SetBorderIcons(TBorderIcons value);
    TFormStyle FormStyle() const { return FFormStyle; }
    void SetFormStyle(TFormStyle value);
    TPosition Position() const { return FPosition; }
    void SetPosition(TPosition value);
    TWindowState WindowState() const { return FWindowState; }
    void SetWindowState(TWindowState value);
    TFormState FormState() const { return FFormState; }
    // Key messages of the form's controls reach the form's key events first.
    bool KeyPreview() const { return FKeyPreview; }
    void SetKeyPreview(bool value) { FKeyPreview = value; }

    // The control that has (or, while the form is not active, will get) the focus.
    TWinControl* ActiveControl() const { return FActiveControl; }
    void SetActiveControl(TWinControl* control);
    // Told by a control that took the focus; false refuses it.
    bool SetFocusedControl(TWinControl* control);
    // Gives the focus to control, activating the form when it is visible.
    void FocusControl(TWinControl* control);
    // A control is going away or can no longer have the focus: the form forgets it.
    void DefocusControl(TWinControl* control, bool removing);
    // Tells the active control that the mouse went down on `sender` (CM_CANCELMODE), unless it is the
    // active control itself.
    void SendCancelMode(TControl* sender);
    bool Active() const { return FActive; }

    // The canvas of the form's client area (the paint context during OnPaint), in the form's font.
    TCanvas* Canvas() const;
    // The icon of the form's window (owned; setting copies it). While empty the window shows the
    // program's icon.
    TIcon* Icon() const { return FIcon.get(); }
    void SetIcon(TIcon* value) { FIcon->Assign(value); }

    void Show();
    void Hide() { SetVisible(false); }
    // Asks OnCloseQuery, then OnClose for the close action: the main form's close ends the application;
    // a modal form's ends its loop with mrCancel.
    void Close();
    bool CloseQuery();
    // Shows the form modally and returns its ModalResult once set. Raises EInvalidOperation "Cannot make
    // a visible window modal" for a form already visible.
    virtual int ShowModal();
    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult value);
    // Frees the form once the messages being handled are done.
    void Release();

    void SetVisible(bool value) override;
    // Ends the modal loop with mrCancel (the application terminates).
    void CancelModal();

    TNotifyEvent OnActivate() const { return FOnActivate; }
    void SetOnActivate(TNotifyEvent value) { FOnActivate = value; }
    TCloseEvent OnClose() const { return FOnClose; }
    void SetOnClose(TCloseEvent value) { FOnClose = value; }
    TCloseQueryEvent OnCloseQuery() const { return FOnCloseQuery; }
    void SetOnCloseQuery(TCloseQueryEvent value) { FOnCloseQuery = value; }
    TNotifyEvent OnCreate() const { return FOnCreate; }
    void SetOnCreate(TNotifyEvent value) { FOnCreate = value; }
    TNotifyEvent OnDeactivate() const { return FOnDeactivate; }
    void SetOnDeactivate(TNotifyEvent value) { FOnDeactivate = value; }
    TNotifyEvent OnDestroy() const { return FOnDestroy; }
    void SetOnDestroy(TNotifyEvent value) { FOnDestroy = value; }
    TNotifyEvent OnHide() const { return FOnHide; }
    void SetOnHide(TNotifyEvent value) { FOnHide = value; }
    TNotifyEvent OnPaint() const { return FOnPaint; }
    void SetOnPaint(TNotifyEvent value) { FOnPaint = value; }
    TNotifyEvent OnShow() const { return FOnShow; }
    void SetOnShow(TNotifyEvent value) { FOnShow = value; }

protected:
    // What the form's class made and owns itself besides its components, freed after OnDestroy and
    // before the controls and components go. A destructor body would run only after them: the
    // controls are freed before any destructor runs.
    virtual void DestroyOwnParts() {}
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void PaintWindow(HDC dc) override;
    void SetZOrder(bool topMost) override;
    void Notification(TComponent* component, TOperation operation) override;
    virtual void Paint();
    virtual void DoCreate();
    virtual void DoDestroy();
    virtual void DoShow();
    virtual void DoHide();
    virtual void DoClose(TCloseAction& action);
    virtual void Activate();
    virtual void Deactivate();

    void WMPaint(TWMPaint& msg);
    void WMActivate(TWMActivate& msg);
    void WMClose(TMessage& msg);
    void WMSetFocus(TWMSetFocus& msg);
    void WMDestroy(TMessage& msg);
    void CMShowingChanged(TMessage& msg);
    void CMDialogKey(TWMKey& msg);
    void CMActivate(TMessage& msg);
    void CMDeactivate(TMessage& msg);
    void CMRelease(TMessage& msg);

    // Fields, in declared order.
    TWinControl* FActiveControl = nullptr; // not owned
    TWinControl* FFocusedControl = nullptr;
    TFormBorderStyle FBorderStyle = bsSizeable;
    TBorderIcons FBorderIcons{biSystemMenu, biMinimize, biMaximize};
    TFormStyle FFormStyle = fsNormal;
    TPosition FPosition = poDesigned;
    TWindowState FWindowState = wsNormal;
    TFormState FFormState{fsCreating};
    bool FKeyPreview = false;
    bool FActive = false;
    bool FPositioned = false; // Position applied at the first showing
    TModalResult FModalResult = mrNone;
    bool FModalDone = false;
    bool FClosingModal = false;
    int FFocusCount = 0; // focus changes, to tell whether an OnEnter or OnExit moved the focus on
    std::unique_ptr<TControlCanvas> FCanvas;
    std::unique_ptr<TIcon> FIcon;
    TNotifyEvent FOnActivate;
    TCloseEvent FOnClose;
    TCloseQueryEvent FOnCloseQuery;
    TNotifyEvent FOnCreate;
    TNotifyEvent FOnDeactivate;
    TNotifyEvent FOnDestroy;
    TNotifyEvent FOnHide;
    TNotifyEvent FOnPaint;
    TNotifyEvent FOnShow;

private:
    void ApplyPosition();
    void CloseModal();
    void SetWindowFocus();
    // Applies border style, icons and form style to an existing window.
    void UpdateWindowStyles();
    bool SendFocusMessage(TWinControl* control, UINT msg);
    void IconChanged(TObject* sender);
    // Gives the window the form's icon (the program's while the form's is empty).
    void UpdateWindowIcon();
    bool FCreated = false;      // AfterConstruction has run
    bool FDestroyed = false;    // DoDestroy has run
    bool FKeepsClient = false;  // last sized by SetClientSize
    bool FSizingClient = false; // inside SetClientSize
};

// The form of the host program: every property a user expects published.
class TForm : public TCustomForm {
    T_CLASS(TForm, TCustomForm)
public:
    static void DeclareProperties(TPublish<TForm>& p);
    explicit TForm(TComponent* owner = nullptr) : TCustomForm(owner) {}
};

// Makes a form of class T and finishes it: OnCreate runs after T's constructor has built its
// components. Ownership passes to `owner` when the form has one, else to the caller.
template <class T, class... Args> T* NewForm(Args&&... args) {
    static_assert(std::is_base_of_v<TCustomForm, T>, "NewForm makes forms");
    T* form = new T(std::forward<Args>(args)...);
    form->AfterConstruction();
    return form;
}

// ---------------------------------------------------------------------------------------------------
// Hints.

// What a control may change before its hint shows (CM_HINTSHOW, LParam: THintInfo*; a non-zero result
// cancels the hint).
struct THintInfo {
    TControl* HintControl = nullptr;
    TPoint HintPos;       // screen point of the hint window's top-left corner
    int HintMaxWidth = 0; // the text wraps at this width
    std::string HintStr;
    TRect CursorRect;    // the hint goes when the pointer leaves this rectangle (client coordinates)
    TPoint CursorPos;    // the pointer, client coordinates
    int HideTimeout = 0; // milliseconds until the hint hides by itself
};

// The part of a hint before "|" (shown over the control) and the part after it.
std::string GetShortHint(const std::string& hint);
std::string GetLongHint(const std::string& hint);

// The small window that shows a hint: a top-level window on top of the others, never activated.
class THintWindow : public TCustomControl {
    T_CLASS(THintWindow, TCustomControl)
public:
    explicit THintWindow(TComponent* owner = nullptr);

    // Shows hint in rect (screen coordinates) without taking the focus.
    virtual void ActivateHint(const TRect& rect, const std::string& hint);
    // The rectangle the hint needs, its top-left at (0, 0), its text wrapped at maxWidth.
    virtual TRect CalcHintRect(int maxWidth, const std::string& hint);
    void ReleaseHandle();
    bool Shown() const { return FHandle && IsWindowVisible(FHandle); }

protected:
    void CreateParams(TCreateParams& params) override;
    void Paint() override;
};

// ---------------------------------------------------------------------------------------------------
// Modal runs.

enum class TModalKind { MessageBox, Form, Dialog };

// What is about to run modally.
struct TModalRun {
    TModalKind Kind = TModalKind::MessageBox;
    TObject* Subject = nullptr; // the form or dialog component; null for a message box
    std::string Caption;        // message boxes
    std::string Text;
    UINT Flags = 0; // MB_*
};

// Answers a modal run in place of the user: the result (IDOK, ... for a message box, the modal result of
// a form, non-zero for a dialog accepted), having set whatever the subject should hold; no value lets the
// run take place.
using TModalRunHook = std::function<std::optional<int>(const TModalRun&)>;
// Installs hook (an empty one removes it); returns the one installed before.
TModalRunHook SetModalRunHook(TModalRunHook hook);
// Asks the installed hook; no value when there is none or it let the run happen.
std::optional<int> AskModalRunHook(const TModalRun& run);

// ---------------------------------------------------------------------------------------------------

class TApplication : public TComponent {
    T_CLASS(TApplication, TComponent)
public:
    explicit TApplication(TComponent* owner = nullptr);
    ~TApplication() override;

    // Gives every window the classic look (Qt's "Windows" style with the palette of the system colours)
    // and installs HandleException as the window system's exception handler. Needs the QApplication.
    void Initialize();
    // Makes a form owned by the application and stores it in ref before its OnCreate runs; the first
    // form made this way becomes the main form.
    template <class T> void CreateForm(T*& ref);
    // Shows the main form and runs the message loop until the application terminates.
    void Run();
    // Ends the message loop (and every modal loop); Terminated is true from now on.
    void Terminate();
    bool Terminated() const { return FTerminated; }
    // Handles every message waiting, without waiting for more.
    void ProcessMessages();
    // Waits for a message and handles what has arrived.
    void HandleMessage();

    TCustomForm* MainForm() const { return FMainForm; }
    const std::string& Title() const { return FTitle; }
    void SetTitle(const std::string& value) { FTitle = value; }

    // Help: the topic and command asked for last are kept and OnHelp may answer. Otherwise the help
    // file is opened with the desktop's viewer for it; a program without a help file (HelpFile empty)
    // answers nothing, and a help file that cannot be found is reported in a message box. True when
    // answered.
    bool HelpContext(THelpContext context);
    bool HelpCommand(WORD command, intptr_t data);
    WORD LastHelpCommand() const { return FLastHelpCommand; }
    intptr_t LastHelpData() const { return FLastHelpData; }
    THelpEvent OnHelp;
    const std::string& HelpFile() const { return FHelpFile; }
    void SetHelpFile(const std::string& value) { FHelpFile = value; }

    // The end of an exception that reached a message handler: OnException when assigned, else
    // ShowException. EAbort is dropped silently. Call it inside a catch block or with the exception.
    void HandleException(TObject* sender);
    void HandleException(TObject* sender, std::exception_ptr exception);
    // A message box with the exception's message.
    void ShowException(const Exception& e);
    TExceptionEvent OnException;

    // A modal message box through the modal-run hook; returns IDOK, IDCANCEL, ...
    int MessageBox(const std::string& text, const std::string& caption, UINT flags = MB_OK);

    // Hints: shown over a control whose ShowHint is set, HintPause milliseconds after the pointer came
    // to rest on it, for HintHidePause milliseconds.
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool value);
    int HintPause() const { return FHintPause; }
    void SetHintPause(int value) { FHintPause = value; }
    int HintHidePause() const { return FHintHidePause; }
    void SetHintHidePause(int value) { FHintHidePause = value; }
    // The hint window while a hint shows, else null.
    THintWindow* HintWindow() const;
    // The hint window whether it shows or not (null until the first hint).
    THintWindow* HintWindowObject() const { return FHintWindow.get(); }
    void CancelHint();
    // The pointer is over control now: its hint (or its nearest parent's) waits to show.
    void HintMouseMessage(TControl* control);

    // Called by forms.
    void AddModal(TCustomForm* form) { FModalForms.push_back(form); }
    void RemoveModal(TCustomForm* form);
    void FormDestroyed(TCustomForm* form);
    // Follows the control under the pointer for CM_MOUSEENTER / CM_MOUSELEAVE.
    void MouseMoved(TControl* control);
    // The pointer left the window of `window`.
    void MouseLeft(TWinControl* window);
    void ControlDestroyed(TControl* control);

private:
    void DoCreateForm(TCustomForm* form);
    void StartHintTimer(int ms);
    void StopHintTimer();
    void ShowHintNow();
    static void HintTimerExpired(HWND, UINT, UINT_PTR, DWORD);

    TCustomForm* FMainForm = nullptr; // owned as a component
    std::string FTitle;
    bool FTerminated = false;
    bool FInitialized = false;
    std::string FHelpFile;
    WORD FLastHelpCommand = 0;
    intptr_t FLastHelpData = 0;
    std::vector<TCustomForm*> FModalForms;
    TControl* FMouseControl = nullptr;
    bool FShowHint = true;
    int FHintPause = 500;
    int FHintHidePause = 2500;
    std::unique_ptr<THintWindow> FHintWindow;
    TControl* FHintControl = nullptr; // the control whose hint shows or waits to show
    bool FHintShown = false;
    UINT_PTR FHintTimer = 0;
};

template <class T> void TApplication::CreateForm(T*& ref) {
    static_assert(std::is_base_of_v<TCustomForm, T>, "CreateForm makes forms");
    T* form = new T(this);
    ref = form;
    DoCreateForm(form);
}

// ---------------------------------------------------------------------------------------------------

class TScreen : public TComponent {
    T_CLASS(TScreen, TComponent)
public:
    explicit TScreen(TComponent* owner = nullptr);
    ~TScreen() override;

    // Size of the primary screen in pixels.
    int Width() const;
    int Height() const;
    // The installed font families, sorted.
    TStrings* Fonts();
    // The shape of a cursor value: the library's cursors (crHSplit, crDrag, ...) and any set with
    // SetCursors; crDefault's for an unknown value.
    HCURSOR Cursors(TCursor cursor);
    // Takes ownership of the cursor (DestroyCursor at the end); null restores the default shape.
    void SetCursors(TCursor cursor, HCURSOR handle);
    // While not crDefault, the cursor shown over every window of the program.
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor value);

    TCustomForm* ActiveForm() const { return FActiveForm; }
    TWinControl* ActiveControl() const { return FActiveControl; }
    int FormCount() const { return int(FForms.size()); }
    TCustomForm* Forms(int index) const;

    // Called by forms.
    void AddForm(TCustomForm* form);
    void RemoveForm(TCustomForm* form);
    void SetActiveForm(TCustomForm* form);
    void SetActiveControl(TWinControl* control) { FActiveControl = control; }
    // The form whose control has the focus.
    TCustomForm* FocusedForm() const { return FFocusedForm; }
    void SetFocusedForm(TCustomForm* form) { FFocusedForm = form; }
    void ControlDestroyed(TControl* control);

private:
    std::unique_ptr<TStringList> FFonts;
    std::vector<std::pair<TCursor, HCURSOR>> FCursors; // set with SetCursors; owned, as FOwnedCursors lists
    std::vector<HCURSOR> FOwnedCursors;
    TCursor FCursor = crDefault;
    TCustomForm* FActiveForm = nullptr;
    TCustomForm* FFocusedForm = nullptr;
    TWinControl* FActiveControl = nullptr;
    std::vector<TCustomForm*> FForms;
};

// Made at start-up; they live as long as the program.
extern TApplication* Application;
extern TScreen* Screen;

// A message box with Application's title, through the modal-run hook.
void ShowMessage(const std::string& text);
// Destroys the forms the application owns while the window system is still there (before the
// QApplication goes).
void DoneApplication();

} // namespace tavrin

#pragma GCC visibility pop
