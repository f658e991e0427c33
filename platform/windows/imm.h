// The input method of a window (the Win32 IMM calls the inspector uses): where the composition window
// of a text being composed (pre-edit text) is placed and in which font. Without a placement it follows
// the caret. Qt's input method reads both through the window widget's input-method queries.
#pragma once

#include "platform/windows/gdi.h"
#include "platform/windows/winuser.h"

#pragma GCC visibility push(default)

namespace tavrin {

// A window's input context; made with the window, valid while it lives.
using HIMC = HWND;

enum : DWORD { CFS_DEFAULT = 0x0000, CFS_RECT = 0x0001, CFS_POINT = 0x0002, CFS_FORCE_POSITION = 0x0020 };

struct COMPOSITIONFORM {
    DWORD dwStyle = CFS_DEFAULT;
    POINT ptCurrentPos{};
    RECT rcArea{};
};

// Null for a window that is gone.
HIMC ImmGetContext(HWND window);
BOOL ImmReleaseContext(HWND window, HIMC context);
// CFS_POINT / CFS_FORCE_POSITION: the composition window's top-left corner at ptCurrentPos (client
// coordinates); CFS_RECT also keeps it inside rcArea; CFS_DEFAULT: back to the caret.
BOOL ImmSetCompositionWindow(HIMC context, const COMPOSITIONFORM* form);
BOOL ImmGetCompositionWindow(HIMC context, COMPOSITIONFORM* form);
BOOL ImmSetCompositionFontA(HIMC context, const LOGFONTA* font);

} // namespace tavrin

#pragma GCC visibility pop
