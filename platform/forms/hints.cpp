/*
 * Splits hint strings and shows them in a popup beside the pointer. HintMouseMessage picks the
 * control whose hint applies and starts a pause; when the timer expires, ShowHintNow lets that
 * control adjust the hint, then sizes, places and shows the window. A single timer serves both the
 * pause and the later hiding, with FHintShown telling which of the two is running. CancelHint
 * resets timer, window and control together.
 */
#include "platform/forms/forms.h"

namespace tavrin {

// Without a bar both parts are the whole hint. "Save|Saves the file" gives "Save" here, and
// "|Saves the file" gives an empty string, which HintMouseMessage takes as nothing to show.
std::string GetShortHint(const std::string& hint) {
    size_t bar = hint.find('|');
    return bar == std::string::npos ? hint : hint.substr(0, bar);
}

std::string GetLongHint(const std::string& hint) {
    size_t bar = hint.find('|');
    return bar == std::string::npos ? hint : hint.substr(bar + 1);
}

// ---------------------------------------------------------------------------------------------------
// THintWindow

THintWindow::THintWindow(TComponent* owner) : TCustomControl(owner) {
    FVisible = false;
    FParentColor = false;
    FParentFont = false;
    SetColor(clInfoBk);
    FFont->SetColor(clInfoText);
    FControlStyle = TControlStyle{csOpaque};
}

void THintWindow::CreateParams(TCreateParams& params) {
    TCustomControl::CreateParams(params);
    // Replaces the inherited style outright: a popup is placed in screen coordinates, which
    // ActivateHint passes.
    params.Style = WS_POPUP | WS_BORDER;
    // On top of everything, no task-bar entry, never activated: the focus stays where it is.
    params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
    params.WndParent = nullptr;
    params.WindowClass.style |= CS_SAVEBITS;
}

TRect THintWindow::CalcHintRect(int maxWidth, const std::string& hint) {
    RECT r{0, 0, maxWidth, 0};
    HDC dc = GetDC(nullptr);
    HFONT old = SelectObject(dc, FFont->Handle());
    // DT_CALCRECT only measures: it wraps at maxWidth and sets r to the size needed. Paint uses
    // the same wrapping and prefix flags, so the drawn lines match.
    DrawTextA(dc, hint.c_str(), -1, &r, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    // The text's margin inside the border.
    r.Right += 6;
    r.Bottom += 2;
    return r;
}

void THintWindow::ActivateHint(const TRect& rect, const std::string& hint) {
    SetCaption(hint);
    SetWindowPos(Handle(), HWND_TOPMOST, rect.Left, rect.Top, rect.Width(), rect.Height(),
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
    Invalidate();
}

void THintWindow::ReleaseHandle() {
    DestroyHandle();
}

void THintWindow::Paint() {
    RECT r = ClientRect();
    r.Left += 2;
    r.Top += 1;
    TCanvas* canvas = Canvas();
    canvas->Font()->Assign(Font());
    canvas->Brush()->SetStyle(bsClear);
    std::string text = Caption();
    DrawTextA(canvas->Handle(), text.c_str(), -1, &r, DT_LEFT | DT_NOPREFIX | DT_WORDBREAK);
}

// ---------------------------------------------------------------------------------------------------
// The application's side of hints

void TApplication::SetShowHint(bool value) {
    if (value == FShowHint) return;
    FShowHint = value;
    if (!value) CancelHint();
}

// Null while the hint is hidden, although the window object is kept for reuse.
THintWindow* TApplication::HintWindow() const {
    return FHintShown ? FHintWindow.get() : nullptr;
}

void TApplication::StartHintTimer(int ms) {
    StopHintTimer();
    FHintTimer = SetTimer(nullptr, 0, UINT(std::max(ms, 1)), &TApplication::HintTimerExpired);
}

void TApplication::StopHintTimer() {
    if (FHintTimer) KillTimer(nullptr, FHintTimer);
    FHintTimer = 0;
}

void TApplication::HintTimerExpired(HWND, UINT, UINT_PTR, DWORD) {
    // A SetTimer timer repeats until killed, so it is stopped before either branch; ShowHintNow
    // may start it again.
    Application->StopHintTimer();
    // The first expiry shows the waiting hint, the second hides it.
    if (Application->FHintShown)
        Application->CancelHint();
    else
        Application->ShowHintNow();
}

void TApplication::CancelHint() {
    StopHintTimer();
    // The HandleAllocated test avoids creating a window merely to hide it.
    if (FHintShown && FHintWindow && FHintWindow->HandleAllocated())
        SetWindowPos(FHintWindow->Handle(), nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
    FHintShown = false;
    FHintControl = nullptr;
}

void TApplication::HintMouseMessage(TControl* control) {
    // The hint of a control is its own, or that of the nearest parent showing hints.
    TControl* hinted = control;
    while (hinted && !hinted->ShowHint())
        hinted = hinted->Parent();
    // Movement within the same control neither restarts the pause nor disturbs a shown hint.
    if (hinted == FHintControl) return;
    CancelHint();
    if (!hinted || !FShowHint || GetShortHint(hinted->Hint()).empty()) return;
    if (hinted->ComponentState().Contains(csDesigning)) return;
    FHintControl = hinted;
    StartHintTimer(FHintPause);
}

void TApplication::ShowHintNow() {
    TControl* control = FHintControl;
    if (!control) return;
    POINT cursor;
    GetCursorPos(&cursor);
    THintInfo info;
    info.HintControl = control;
    info.HintStr = GetShortHint(control->Hint());
    info.HintMaxWidth = Screen->Width();
    info.HideTimeout = FHintHidePause;
    info.CursorPos = control->ScreenToClient(cursor);
    info.CursorRect = control->ClientRect();
    // Below the pointer's shape.
    info.HintPos = {cursor.X, cursor.Y + GetSystemMetrics(SM_CYCURSOR) / 2 + 4};
    // The control receives info by address and can change text, position, width or timeout; a
    // nonzero result or empty text suppresses the hint.
    if (control->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)) != 0 || info.HintStr.empty()) {
        FHintControl = nullptr;
        return;
    }
    if (!FHintWindow) FHintWindow = std::make_unique<THintWindow>();
    TRect r = FHintWindow->CalcHintRect(info.HintMaxWidth, info.HintStr);
    r = r.Offset(info.HintPos.X, info.HintPos.Y);
    // Kept on the screen: moved left at the right edge, above the pointer at the bottom.
    if (r.Right > Screen->Width()) r = r.Offset(Screen->Width() - r.Right, 0);
    // Done after the right-edge shift, so a hint wider than the screen keeps its start visible.
    if (r.Left < 0) r = r.Offset(-r.Left, 0);
    // Puts the bottom edge at the pointer: with cursor.Y 1070 and height 20, the top becomes 1050.
    if (r.Bottom > Screen->Height()) r = r.Offset(0, cursor.Y - r.Height() - r.Top);
    FHintWindow->ActivateHint(r, info.HintStr);
    FHintShown = true;
    // With a timeout of zero or less, the hint stays until CancelHint is called.
    if (info.HideTimeout > 0) StartHintTimer(info.HideTimeout);
}

} // namespace tavrin
