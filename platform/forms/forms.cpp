/*
 * Carries a form through its life: creation, window styles, showing, closing, modal runs, focus,
 * painting and destruction. Setters store their values; CreateParams turns the border and style
 * properties into window styles, and UpdateWindowStyles applies them to a window that already
 * exists. A form must pass through AfterConstruction before it can be shown, so Show and ShowModal
 * run it when needed. Closing goes through Close, which for a modal form sets ModalResult and
 * leaves the questions to CloseModal, while FModalDone tells ShowModal that the run is over.
 * FActiveControl is the control meant to have the focus, and FFocusedControl marks how far the
 * enter and exit messages have come.
 */
#include "platform/forms/forms.h"

#include "platform/forms/controls_p.h"
#include "platform/rtl/scopeguard.h"

#include <algorithm>
#include <sstream>

namespace tavrin {

// ---------------------------------------------------------------------------------------------------
// TCustomForm

void TCustomForm::DeclareMessages(TMessageTable<TCustomForm>& t) {
    t.On<&TCustomForm::WMPaint>(WM_PAINT)
        .On<&TCustomForm::WMActivate>(WM_ACTIVATE)
        .On<&TCustomForm::WMClose>(WM_CLOSE)
        .On<&TCustomForm::WMSetFocus>(WM_SETFOCUS)
        .On<&TCustomForm::CMShowingChanged>(CM_SHOWINGCHANGED)
        .On<&TCustomForm::CMDialogKey>(CM_DIALOGKEY)
        .On<&TCustomForm::CMActivate>(CM_ACTIVATE)
        .On<&TCustomForm::CMDeactivate>(CM_DEACTIVATE)
        .On<&TCustomForm::CMRelease>(CM_RELEASE);
}

void TForm::DeclareProperties(TPublish<TForm>& p) {
    PublishCommon(p,
                  TCommonProps{cpCaption, cpColor, cpCursor, cpEnabled, cpFont, cpHeight, cpHelpContext,
                               cpHint, cpLeft, cpParentFont, cpShowHint, cpTop, cpVisible, cpWidth},
                  TCommonEvents{ceOnClick, ceOnDblClick, ceOnKeyDown, ceOnKeyPress, ceOnKeyUp, ceOnMouseDown,
                                ceOnMouseMove, ceOnMouseUp, ceOnResize})
        .Property("ActiveControl", &TCustomForm::ActiveControl, &TCustomForm::SetActiveControl)
        .Property("BorderIcons", &TCustomForm::BorderIcons, &TCustomForm::SetBorderIcons)
        .Property("BorderStyle", &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle)
        .Property("ClientHeight", &TCustomForm::ClientHeight, &TCustomForm::SetClientHeight)
        .Property("ClientWidth", &TCustomForm::ClientWidth, &TCustomForm::SetClientWidth)
        .Property("FormStyle", &TCustomForm::FormStyle, &TCustomForm::SetFormStyle)
        .Property("Icon", &TCustomForm::Icon, &TCustomForm::SetIcon)
        .Property("KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview)
        .Property("Position", &TCustomForm::Position, &TCustomForm::SetPosition)
        .Property("WindowState", &TCustomForm::WindowState, &TCustomForm::SetWindowState)
        .Property("OnActivate", &TCustomForm::OnActivate, &TCustomForm::SetOnActivate)
        .Property("OnClose", &TCustomForm::OnClose, &TCustomForm::SetOnClose)
        .Property("OnCloseQuery", &TCustomForm::OnCloseQuery, &TCustomForm::SetOnCloseQuery)
        .Property("OnCreate", &TCustomForm::OnCreate, &TCustomForm::SetOnCreate)
        .Property("OnDeactivate", &TCustomForm::OnDeactivate, &TCustomForm::SetOnDeactivate)
        .Property("OnDestroy", &TCustomForm::OnDestroy, &TCustomForm::SetOnDestroy)
        .Property("OnHide", &TCustomForm::OnHide, &TCustomForm::SetOnHide)
        .Property("OnPaint", &TCustomForm::OnPaint, &TCustomForm::SetOnPaint)
        .Property("OnShow", &TCustomForm::OnShow, &TCustomForm::SetOnShow);
}

TCustomForm::TCustomForm(TComponent* owner)
    : TWinControl(owner), FCanvas(std::make_unique<TControlCanvas>()), FIcon(std::make_unique<TIcon>()) {
    FIcon->OnChange = TNotifyEvent::Of<&TCustomForm::IconChanged>(this);
    FVisible = false;
    FParentFont = false;
    FParentColor = false;
    FColor = clBtnFace;
    FBrush->SetColor(clBtnFace);
    FControlStyle =
        TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    FWidth = 320;
    FHeight = 240;
    FCanvas->SetControl(this);
    // The form registers itself once its fields are set; BeforeDestruction takes it out again.
    Screen->AddForm(this);
}

TCustomForm::~TCustomForm() {
    // Covers a form whose BeforeDestruction was not run ahead of the destructor. By now the
    // members of a descendant class are gone, so an OnDestroy handler that needs them depends on
    // the earlier call.
    if (!TornDown()) TCustomForm::BeforeDestruction();
    FIcon->OnChange = TNotifyEvent();
}

// Runs once, whoever calls it first. fsCreating is dropped before OnCreate, so a handler that
// shows the form takes effect at once. A request recorded earlier as fsVisible is carried out
// after OnCreate.
void TCustomForm::AfterConstruction() {
    if (FCreated) return;
    FCreated = true;
    FFormState.Exclude(fsCreating);
    DoCreate();
    if (FFormState.Contains(fsVisible)) SetVisible(true);
}

// OnDestroy comes first, while the window, the child controls and the registrations still exist.
// Application and Screen then forget the form before its parts go, so neither is left holding a
// pointer to a half-destroyed form.
void TCustomForm::BeforeDestruction() {
    if (TornDown()) return;
    DoDestroy();
    Application->FormDestroyed(this);
    Screen->RemoveForm(this);
    Destroying();
    DestroyOwnParts();
    TWinControl::BeforeDestruction();
}

void TCustomForm::DoCreate() {
    // A failing OnCreate is reported; the form stays usable.
    try {
        FOnCreate(this);
    } catch (...) {
        Application->HandleException(this);
    }
}

void TCustomForm::DoDestroy() {
    if (FDestroyed) return;
    // Set before the handler runs, so the event fires once even if the handler leads back here. An
    // exception is reported rather than passed on, which lets the destruction continue.
    FDestroyed = true;
    try {
        FOnDestroy(this);
    } catch (...) {
        Application->HandleException(this);
    }
}

// Drops pointers to a control that is going away. Only addresses are compared, as the component
// may already be partly destroyed.
void TCustomForm::Notification(TComponent* component, TOperation operation) {
    TWinControl::Notification(component, operation);
    if (operation != opRemove) return;
    if (component == FActiveControl) FActiveControl = nullptr;
    if (component == FFocusedControl) FFocusedControl = nullptr;
}

// --- Window styles

void TCustomForm::CreateParams(TCreateParams& params) {
    // The inherited method describes a child window; the rest turns that into a top-level one.
    TWinControl::CreateParams(params);
    if (FParent || FParentWindow) return; // an embedded form is a child window like any other
    params.WndParent = nullptr;
    // WS_GROUP and WS_TABSTOP have the same bits as WS_MINIMIZEBOX and WS_MAXIMIZEBOX. Left in,
    // they would give a top-level window those buttons whatever BorderIcons says.
    params.Style &= ~DWORD(WS_CHILD | WS_GROUP | WS_TABSTOP);
    params.ExStyle &= ~DWORD(WS_EX_CONTROLPARENT);
    // CW_USEDEFAULT leaves the choice of place to the window system when the window is created.
    if (FPosition == poDefault || FPosition == poDefaultPosOnly) params.X = params.Y = CW_USEDEFAULT;
    bool iconsAllowed = true;
    switch (FBorderStyle) {
    case bsNone:
        params.Style |= WS_POPUP;
        // Without a caption there is nowhere to put the buttons, so BorderIcons is ignored.
        iconsAllowed = false;
        break;
    case bsSingle:
        params.Style |= WS_CAPTION;
        break;
    case bsSizeable:
        params.Style |= WS_CAPTION | WS_THICKFRAME;
        break;
    case bsDialog:
        params.Style |= WS_POPUP | WS_CAPTION;
        params.ExStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
        break;
    case bsToolWindow:
        params.Style |= WS_CAPTION;
        params.ExStyle |= WS_EX_TOOLWINDOW;
        break;
    case bsSizeToolWin:
        params.Style |= WS_CAPTION | WS_THICKFRAME;
        params.ExStyle |= WS_EX_TOOLWINDOW;
        break;
    }
    if (iconsAllowed) {
        bool minMax =
            FBorderStyle != bsDialog && FBorderStyle != bsToolWindow && FBorderStyle != bsSizeToolWin;
        if (FBorderIcons.Contains(biSystemMenu)) params.Style |= WS_SYSMENU;
        if (minMax && FBorderIcons.Contains(biMinimize)) params.Style |= WS_MINIMIZEBOX;
        if (minMax && FBorderIcons.Contains(biMaximize)) params.Style |= WS_MAXIMIZEBOX;
        // The help button shows only where minimise and maximise do not.
        bool noMinMax = !(params.Style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
        // A bsDialog form with biHelp gets the button, since its style rules out the other two. A
        // bsSizeable form with biMinimize does not.
        if (FBorderIcons.Contains(biHelp) && noMinMax) params.ExStyle |= WS_EX_CONTEXTHELP;
    }
    if (FFormStyle == fsStayOnTop) params.ExStyle |= WS_EX_TOPMOST;
}

void TCustomForm::SetClientSize(int width, int height) {
    // Tells SetBounds that a size change made during this call comes from here, so that it does
    // not cancel FKeepsClient.
    FSizingClient = true;
    TScopeGuard done{[this] { FSizingClient = false; }};
    TWinControl::SetClientSize(width, height);
    // Records that the size was given as a client size. Before the window exists the flag simply
    // waits, and CreateWnd passes it on.
    FKeepsClient = true;
    if (FHandle && !FParent && !FParentWindow) SetWindowKeepsClient(FHandle, true);
}

void TCustomForm::SetBounds(int left, int top, int width, int height) {
    // A new outer size replaces an earlier client size. Moving the form without resizing it keeps
    // the client size in force.
    if (!FSizingClient && (width != FWidth || height != FHeight)) {
        FKeepsClient = false;
        if (FHandle) SetWindowKeepsClient(FHandle, false);
    }
    TWinControl::SetBounds(left, top, width, height);
}

void TCustomForm::CreateWnd() {
    TWinControl::CreateWnd();
    if (FKeepsClient && !FParent && !FParentWindow) SetWindowKeepsClient(FHandle, true);
    if (!FIcon->Empty()) UpdateWindowIcon();
}

void TCustomForm::IconChanged(TObject*) {
    UpdateWindowIcon();
}

// Passes the icon to the window as the bytes of an icon file. An empty icon gives an empty string,
// so clearing the icon also reaches the window. Embedded forms are skipped.
void TCustomForm::UpdateWindowIcon() {
    if (!FHandle || FParent || FParentWindow) return;
    std::ostringstream file;
    if (!FIcon->Empty()) FIcon->SaveToStream(file);
    SetWindowIconFromFile(FHandle, file.str());
}

void TCustomForm::UpdateWindowStyles() {
    if (!FHandle) return;
    TCreateParams params;
    // CreateParams is the single source for the styles, so a changed property gives an open window
    // the same styles a new one would get.
    CreateParams(params);
    // The state bits belong to the window; the rest follows the properties.
    constexpr DWORD stateBits = WS_VISIBLE | WS_DISABLED | WS_MINIMIZE | WS_MAXIMIZE;
    DWORD style = DWORD(GetWindowLongA(FHandle, GWL_STYLE));
    SetWindowLongA(FHandle, GWL_STYLE, LONG_PTR((style & stateBits) | (params.Style & ~stateBits)));
    // WS_EX_TOPMOST cannot be switched through the style word. It is masked out here and applied
    // by SetWindowPos through the window order.
    SetWindowLongA(FHandle, GWL_EXSTYLE, LONG_PTR(params.ExStyle & ~DWORD(WS_EX_TOPMOST)));
    HWND order = (params.ExStyle & WS_EX_TOPMOST) ? HWND_TOPMOST : HWND_NOTOPMOST;
    // SWP_FRAMECHANGED is needed because Windows caches the frame; without it the new border
    // styles would not show properly.
    SetWindowPos(FHandle, order, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    UpdateBounds();
}

void TCustomForm::SetBorderStyle(TFormBorderStyle value) {
    if (value == FBorderStyle) return;
    FBorderStyle = value;
    // The icons are removed from the property itself, so they do not return when the form later
    // changes to another border style.
    if (value == bsDialog) FBorderIcons = FBorderIcons - TBorderIcons{biMinimize, biMaximize};
    UpdateWindowStyles();
}

void TCustomForm::SetBorderIcons(TBorderIcons value) {
    if (value == FBorderIcons) return;
    FBorderIcons = value;
    UpdateWindowStyles();
}

void TCustomForm::SetFormStyle(TFormStyle value) {
    if (value == FFormStyle) return;
    if (value == fsMDIChild || value == fsMDIForm || FFormStyle == fsMDIChild || FFormStyle == fsMDIForm) {
        // Child frames of a multiple-document frame are not windows of their own here: keep the value.
        FFormStyle = value;
        return;
    }
    FFormStyle = value;
    UpdateWindowStyles();
}

void TCustomForm::SetPosition(TPosition value) {
    if (value == FPosition) return;
    FPosition = value;
    // Before the form shows, storing the value is enough, because CMShowingChanged applies the
    // position.
    if (FShowing) ApplyPosition();
}

void TCustomForm::SetWindowState(TWindowState value) {
    if (value == FWindowState) return;
    FWindowState = value;
    // A form that is not showing just keeps the state; CMShowingChanged picks the matching show
    // command later.
    if (!FHandle || !FShowing) return;
    ShowWindow(FHandle, value == wsMaximized   ? SW_SHOWMAXIMIZED
                        : value == wsMinimized ? SW_MINIMIZE
                                               : SW_RESTORE);
}

void TCustomForm::ApplyPosition() {
    int x = FLeft, y = FTop;
    // A 320 by 240 form on a 1024 by 768 screen goes to (352, 264). A form larger than its target
    // starts left of it or above it.
    auto centerOn = [&](int left, int top, int width, int height) {
        x = left + (width - FWidth) / 2;
        y = top + (height - FHeight) / 2;
    };
    switch (FPosition) {
    case poScreenCenter:
    case poDesktopCenter:
        centerOn(0, 0, Screen->Width(), Screen->Height());
        break;
    case poMainFormCenter: {
        TCustomForm* main = Application->MainForm();
        // The main form serves as a target only while it is showing and is not this form itself;
        // otherwise the screen takes its place.
        if (main && main != this && main->FShowing)
            centerOn(main->FLeft, main->FTop, main->FWidth, main->FHeight);
        else
            centerOn(0, 0, Screen->Width(), Screen->Height());
        break;
    }
    case poOwnerFormCenter: {
        // The owner can be a component that is not a form, hence the check before the cast.
        auto* owner = Is<TCustomForm>(Owner()) ? static_cast<TCustomForm*>(Owner()) : nullptr;
        if (owner && owner->FShowing)
            centerOn(owner->FLeft, owner->FTop, owner->FWidth, owner->FHeight);
        else
            centerOn(0, 0, Screen->Width(), Screen->Height());
        break;
    }
    // The remaining positions leave the form where it is.
    default:
        return;
    }
    // The size is passed unchanged, so SetBounds does not give up a kept client size.
    SetBounds(x, y, FWidth, FHeight);
}

// --- Showing, closing

void TCustomForm::SetVisible(bool value) {
    if (FFormState.Contains(fsCreating)) {
        // Shown once the form is complete (AfterConstruction).
        if (value)
            FFormState.Include(fsVisible);
        else
            FFormState.Exclude(fsVisible);
        return;
    }
    TWinControl::SetVisible(value);
}

void TCustomForm::Show() {
    // Without this, fsCreating would still be set and SetVisible would only record the request.
    if (!FCreated) AfterConstruction();
    SetVisible(true);
    BringToFront();
}

// A top-level form is ordered among the other top-level windows. SWP_NOACTIVATE is not given, so
// bringing it to the top can activate it too.
void TCustomForm::SetZOrder(bool topMost) {
    if (FParent || !FHandle) {
        TWinControl::SetZOrder(topMost);
        return;
    }
    SetWindowPos(FHandle, topMost ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void TCustomForm::CMShowingChanged(TMessage& msg) {
    if (FParent || FParentWindow) {
        TWinControl::CMShowingChanged(msg);
        return;
    }
    if (FShowing) {
        // The position is set before OnShow, so bounds set by the handler win. The window appears
        // last, after the handler has made its changes.
        ApplyPosition();
        DoShow();
        // Chosen after OnShow, so that a control picked by the handler is kept. It must be settled
        // before ShowWindow, which can activate the form and send the focus to it.
        if (!FActiveControl) {
            TWinControl* first = FindNextControl(nullptr, true, true, false);
            if (first) FActiveControl = first;
        }
        int command = FWindowState == wsMaximized   ? SW_SHOWMAXIMIZED
                      : FWindowState == wsMinimized ? SW_SHOWMINIMIZED
                                                    : SW_SHOWNORMAL;
        ShowWindow(FHandle, command);
    } else {
        // OnHide runs while the window is still on the screen.
        DoHide();
        ShowWindow(FHandle, SW_HIDE);
    }
}

void TCustomForm::DoShow() {
    FOnShow(this);
}

void TCustomForm::DoHide() {
    FOnHide(this);
}

bool TCustomForm::CloseQuery() {
    // Starts as true, so a form without a handler can always close.
    bool canClose = true;
    FOnCloseQuery(this, canClose);
    return canClose;
}

void TCustomForm::DoClose(TCloseAction& action) {
    FOnClose(this, action);
}

void TCustomForm::Close() {
    // A modal form is not hidden here. Setting the result leads to CloseModal, which raises
    // OnCloseQuery and OnClose, so the events are not raised twice.
    if (FFormState.Contains(fsModal)) {
        SetModalResult(mrCancel);
        return;
    }
    if (!CloseQuery()) return;
    // Hiding is what happens unless OnClose picks another action.
    TCloseAction action = caHide;
    DoClose(action);
    if (action == caNone) return;
    // For the main form, any action but caNone ends the application, even caMinimize.
    if (Application->MainForm() == this)
        Application->Terminate();
    else if (action == caHide)
        Hide();
    else if (action == caMinimize)
        SetWindowState(wsMinimized);
    else
        Release();
}

// The deletion is posted so that handlers now running on the form can return first. Without a
// window there is nothing to post to and the form is deleted at once, so a caller must not use it
// after this call.
void TCustomForm::Release() {
    if (FHandle)
        PostMessageA(FHandle, CM_RELEASE, 0, 0);
    else
        delete this;
}

void TCustomForm::CMRelease(TMessage&) {
    delete this;
}

void TCustomForm::WMClose(TMessage&) {
    Close();
}

// --- Modal runs

void TCustomForm::SetModalResult(TModalResult value) {
    FModalResult = value;
    if (FFormState.Contains(fsModal) && value != mrNone) CloseModal();
}

void TCustomForm::CloseModal() {
    // A handler for OnCloseQuery or OnClose may set ModalResult and so come back here. The new
    // value is kept, but the questions are not asked a second time.
    if (FClosingModal) return;
    FClosingModal = true;
    try {
        // Stays caNone when OnCloseQuery refuses, so a refusal and an OnClose that answers caNone
        // are treated alike: the result is reset and the run goes on.
        TCloseAction action = caNone;
        if (CloseQuery()) {
            action = caHide;
            DoClose(action);
        }
        if (action == caNone)
            FModalResult = mrNone;
        else
            FModalDone = true;
        // With a window in place, Release posts its message, so the form is not deleted within
        // this call.
        if (action == caFree) Release();
    } catch (...) {
        // A failing handler counts as a refusal: the error is reported and the form stays open.
        FModalResult = mrNone;
        FClosingModal = false;
        Application->HandleException(this);
        return;
    }
    FClosingModal = false;
}

// Ends the run without asking OnCloseQuery or OnClose, so the form cannot refuse.
void TCustomForm::CancelModal() {
    if (!FFormState.Contains(fsModal)) return;
    FModalResult = mrCancel;
    FModalDone = true;
}

int TCustomForm::ShowModal() {
    if (!FCreated) AfterConstruction();
    // The form must be hidden, enabled and not already in a modal run, as ShowModal does the
    // showing and hiding itself.
    if (FVisible || !FEnabled || FFormState.Contains(fsModal) || FFormStyle == fsMDIChild)
        throw EInvalidOperation(SCannotShowModal);
    TModalRun run;
    run.Kind = TModalKind::Form;
    run.Subject = this;
    // An installed hook can answer in place of the user. The form is then neither shown nor
    // entered in the list of modal forms.
    if (std::optional<int> answer = AskModalRunHook(run)) {
        FModalResult = TModalResult(*answer);
        return *answer;
    }
    // Lets a window that holds the mouse, during a drag for example, end what it was doing before
    // input moves to this form.
    if (HWND capture = GetCapture()) SendMessageA(capture, WM_CANCELMODE, 0, 0);
    ReleaseCapture();
    HWND activeWindow = GetActiveWindow();
    FFormState.Include(fsModal);
    Application->AddModal(this);
    // Both are reset before Show, because an OnShow handler may already set ModalResult. That
    // completes the run, and the loop below is skipped.
    FModalResult = mrNone;
    FModalDone = false;
    // Undoes the modal state on every way out, exceptions included. fsModal goes before Hide, so
    // OnHide sees a form that is no longer modal. The window active before gets the activation
    // back if it still exists and is visible.
    TScopeGuard end{[this, activeWindow] {
        FFormState.Exclude(fsModal);
        Application->RemoveModal(this);
        if (FVisible) Hide();
        if (activeWindow && IsWindow(activeWindow) && IsWindowVisible(activeWindow))
            SetActiveWindow(activeWindow);
    }};
    Show();
    // The window system's nested loop, with the other windows disabled while it runs.
    if (!FModalDone && !Application->Terminated()) RunModalLoop(Handle(), FModalDone);
    if (!FModalDone) FModalResult = mrCancel; // the window went away or the application ends
    // The value is copied before the guard runs, so an OnHide handler cannot change what the
    // caller receives.
    return FModalResult;
}

// --- Focus and activation

void TCustomForm::SetActiveControl(TWinControl* control) {
    // Null is allowed and clears the active control. Otherwise the control must belong to this
    // form and be able to take the focus. While the form loads, that last test is waived.
    if (control == FActiveControl) return;
    if (control && (control == this || GetParentForm(control) != this ||
                    !(FComponentState.Contains(csLoading) || control->CanFocus())))
        throw EInvalidOperation(SCannotFocus);
    FActiveControl = control;
    // On an inactive form the choice is only remembered; WMActivate moves the focus later.
    if (!FComponentState.Contains(csLoading) && FActive) SetWindowFocus();
}

void TCustomForm::FocusControl(TWinControl* control) {
    // Taken first because SetActiveControl already moves the focus on an active form. An inactive
    // one needs the extra call below, even if the control was its active control before.
    bool wasActive = FActive;
    SetActiveControl(control);
    if (!wasActive) {
        if (!(FVisible && FEnabled)) return; // focused once the form is shown and activated
        SetWindowFocus();
    }
}

void TCustomForm::DefocusControl(TWinControl* control, bool removing) {
    // A removed control must not stay in the chain, or the next focus change would send CM_EXIT to
    // it. The chain resumes from its parent.
    if (removing && control->ContainsControl(FFocusedControl)) FFocusedControl = control->Parent();
    if (control->ContainsControl(FActiveControl)) {
        FActiveControl = nullptr;
        // With no active control left, this puts the focus on the form's own window. A form being
        // destroyed skips it.
        if (FActive && FHandle && !FComponentState.Contains(csDestroying)) SetWindowFocus();
    }
}

void TCustomForm::SendCancelMode(TControl* sender) {
    // The sender travels along so that the receiver can tell where the action came from.
    if (FActiveControl && FActiveControl != sender)
        FActiveControl->Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(sender));
}

void TCustomForm::SetWindowFocus() {
    // Falls back to the form's window when the active control is hidden, disabled or otherwise
    // unable to take the focus.
    HWND h = (FActiveControl && FActiveControl->CanFocus()) ? FActiveControl->Handle() : FHandle;
    if (h) ::tavrin::SetFocus(h);
}

// Reports whether the focus stayed put while the message was handled. If a handler focuses another
// control, the nested SetFocusedControl raises FFocusCount, say from 5 to 6, and the outer call
// sees the difference and stops.
bool TCustomForm::SendFocusMessage(TWinControl* control, UINT msg) {
    int count = FFocusCount;
    control->Perform(msg);
    return FFocusCount == count;
}

// Returns false when another focus change has overtaken this one, or when this control is already
// being focused. The state is updated before each message, so a nested call starts from the right
// place.
bool TCustomForm::SetFocusedControl(TWinControl* control) {
    ++FFocusCount;
    // The form's own window taking the focus (as it is shown) keeps the active control it has: the
    // form passes the focus on to it.
    if (control != this) FActiveControl = control;
    Screen->SetActiveControl(control);
    Screen->SetActiveForm(this);
    // A handler may focus the same control again; this stops the recursion.
    if (control->ControlState().Contains(csFocusing)) return false;
    control->SetControlState(control->ControlState() + TControlState{csFocusing});
    TScopeGuard done{
        [control] { control->SetControlState(control->ControlState() - TControlState{csFocusing}); }};

    if (Screen->FocusedForm() != this) {
        if (TCustomForm* previous = Screen->FocusedForm()) {
            // Cleared before the old form hears of it, so a focus change made in its OnDeactivate
            // does not deactivate it twice.
            Screen->SetFocusedForm(nullptr);
            if (!SendFocusMessage(previous, CM_DEACTIVATE)) return false;
        }
        Screen->SetFocusedForm(this);
        if (!SendFocusMessage(this, CM_ACTIVATE)) return false;
    }
    if (!FFocusedControl) FFocusedControl = this;
    if (FFocusedControl != control) {
        // Exit from the controls that no longer hold the focus, innermost first...
        while (FFocusedControl && !FFocusedControl->ContainsControl(control)) {
            // Going from an edit in one panel to a button in another, the edit and its panel get
            // CM_EXIT. The form contains the button, so the loop stops there; the second panel and
            // then the button get CM_ENTER.
            TWinControl* leaving = FFocusedControl;
            FFocusedControl = FFocusedControl->Parent();
            if (!SendFocusMessage(leaving, CM_EXIT)) return false;
        }
        // ...then enter those that do, outermost first.
        while (FFocusedControl && FFocusedControl != control) {
            // Climbs from the target to the child directly below FFocusedControl. The climb is
            // sure to end there, because the loop above stopped at a control that contains the
            // target.
            TWinControl* entering = control;
            while (entering->Parent() != FFocusedControl)
                entering = entering->Parent();
            FFocusedControl = entering;
            if (!SendFocusMessage(entering, CM_ENTER)) return false;
        }
    }
    Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(control));
    return true;
}

void TCustomForm::WMSetFocus(TWMSetFocus& msg) {
    DefaultHandler(msg);
    // The form's window passes the focus on to its active control.
    if (FActiveControl && FActiveControl->CanFocus()) ::tavrin::SetFocus(FActiveControl->Handle());
}

void TCustomForm::WMActivate(TWMActivate& msg) {
    DefaultHandler(msg);
    bool active = msg.Active != WA_INACTIVE;
    // Repeated messages with the same state are ignored, so focus moves within an active form are
    // not undone.
    if (active == FActive) return;
    FActive = active;
    // The active control is kept on deactivation, so the focus returns to it next time.
    if (!active) return;
    Screen->SetActiveForm(this);
    if (!FActiveControl) {
        TWinControl* first = FindNextControl(nullptr, true, true, false);
        if (first) FActiveControl = first;
    }
    // The default handling may have passed the keyboard on into the active control already, to a
    // window of its own (a grid's in-place editor): it stays there, as it was before the deactivation.
    HWND focus = GetFocus();
    if (FActiveControl && FActiveControl->HandleAllocated() && focus &&
        IsChild(FActiveControl->Handle(), focus))
        return;
    SetWindowFocus();
}

// OnActivate and OnDeactivate follow these two messages, which SetFocusedControl sends when the
// focus passes between forms, and not WM_ACTIVATE itself.
void TCustomForm::CMActivate(TMessage&) {
    Activate();
}

void TCustomForm::CMDeactivate(TMessage&) {
    Deactivate();
}

void TCustomForm::Activate() {
    FOnActivate(this);
}

void TCustomForm::Deactivate() {
    FOnDeactivate(this);
}

void TCustomForm::CMDialogKey(TWMKey& msg) {
    // GetKeyState is negative while a key is held, so this means Alt is up. Alt combinations go
    // straight to the inherited handling.
    if (GetKeyState(VK_MENU) >= 0) {
        switch (msg.CharCode) {
        case VK_TAB:
            // Ctrl+Tab is left to the inherited handling. With Shift held, Tab goes backwards.
            if (GetKeyState(VK_CONTROL) >= 0) {
                SelectNext(FActiveControl, GetKeyState(VK_SHIFT) >= 0, true);
                msg.Result = 1;
                return;
            }
            break;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
            // Arrow keys move among the controls that share the active control's parent, whereas
            // Tab works across the form.
            if (FActiveControl && FActiveControl->Parent()) {
                bool forward = msg.CharCode == VK_RIGHT || msg.CharCode == VK_DOWN;
                FActiveControl->Parent()->SelectNext(FActiveControl, forward, false);
                msg.Result = 1;
            }
            return;
        default:
            break;
        }
    }
    TWinControl::CMDialogKey(msg);
}

// --- Painting

TCanvas* TCustomForm::Canvas() const {
    return FCanvas.get();
}

void TCustomForm::WMPaint(TWMPaint& msg) {
    // Set just for this one message; the guard clears it even if an OnPaint handler throws.
    FControlState.Include(csCustomPaint);
    TScopeGuard done{[this] { FControlState.Exclude(csCustomPaint); }};
    TWinControl::WMPaint(msg);
}

void TCustomForm::PaintWindow(HDC dc) {
    FCanvas->Lock();
    // The canvas borrows the device context for this call alone. The guard takes it back before
    // unlocking, also after an exception, so no later drawing goes to a context that is no longer
    // valid.
    FCanvas->SetHandle(dc);
    TScopeGuard done{[this] {
        FCanvas->SetHandle(nullptr);
        FCanvas->Unlock();
    }};
    // OnPaint draws and measures its text in the form's font, as the form's controls do in theirs.
    FCanvas->Font()->Assign(Font());
    Paint();
}

void TCustomForm::Paint() {
    FOnPaint(this);
}

} // namespace tavrin
