// Inside the controls library: the state the controls share. Not for code outside platform/forms.
#pragma once

#include "platform/forms/controls.h"

#include <string>
#include <unordered_map>
#include <vector>

class QWidget;

namespace tavrin {

struct TControlsState {
    // The graphic control that holds the capture through its parent's window.
    TControl* CaptureControl = nullptr;
    // Canvases holding a context they took from their control.
    std::vector<TControlCanvas*> Canvases;
    // Windowed controls by the handle of their window.
    std::unordered_map<HWND, TWinControl*> Windows;
    // The control whose window is being made: its window's first message binds the two.
    TWinControl* CreationControl = nullptr;
    // Messages from windows being handled by MainWndProc, nested.
    int MessageDepth = 0;
    // The controls whose window messages are being handled, innermost last; an entry is cleared when
    // its control is destroyed meanwhile.
    std::vector<TWinControl*> Dispatching;
    // The key or character message from input being delivered after its CN_* step already ran in
    // front of the window's procedure: MainWndProc does not run that step again for it.
    struct TInputKey {
        HWND Window = nullptr;
        UINT Msg = 0;
    } InputKey;
};
TControlsState& ControlsState();

// The control under a screen point: the windowed control there or its graphic child at the point.
TControl* FindControlAtScreenPoint(TPoint screen);

// The window system's shared cursor of a Qt::CursorShape (its registry of Qt's shapes).
HCURSOR QtCursorShape(int shape);
// Shows the icon of an .ico file's bytes as the icon of a top-level window; empty or damaged bytes give
// the window the program's icon back.
void SetWindowIconFromFile(HWND window, const std::string& icoFile);
// Whether a top-level window keeps its client area, rather than its outer rectangle, when the window
// manager's frame becomes known or changes.
void SetWindowKeepsClient(HWND window, bool keeps);
// The widget of the active window, the owner of the dialogs it opens; null when none is active.
QWidget* ActiveWindowWidget();

} // namespace tavrin
