/*
 * Keeps the place and font of a window's composition in the window itself and has Qt query them
 * again after each change. A context is simply the window's handle, so each call resolves it
 * through LiveWindow first and fails once the window is gone.
 */
#include "platform/windows/imm.h"

#include "platform/windows/gdi_p.h"
#include "platform/windows/window_p.h"

#include <QGuiApplication>
#include <QInputMethod>

namespace tavrin {

namespace {

// Qt asks again where the composition goes when the window has the input focus.
void TellInputMethodOf(HWND h) {
    if (h->Widget && h->Widget->hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle | Qt::ImFont);
}

} // namespace

HIMC ImmGetContext(HWND window) {
    return LiveWindow(window);
}

BOOL ImmReleaseContext(HWND window, HIMC context) {
    return LiveWindow(window) && context == window;
}

BOOL ImmSetCompositionWindow(HIMC context, const COMPOSITIONFORM* form) {
    HWND h = LiveWindow(context);
    if (!h || !form) return FALSE;
    // Other bits are dropped. CFS_DEFAULT is 0, so passing it clears the stored style.
    h->CompositionStyle = form->dwStyle & (CFS_RECT | CFS_POINT | CFS_FORCE_POSITION);
    h->CompositionPos = QPoint(form->ptCurrentPos.X, form->ptCurrentPos.Y);
    TellInputMethodOf(h);
    return TRUE;
}

BOOL ImmGetCompositionWindow(HIMC context, COMPOSITIONFORM* form) {
    HWND h = LiveWindow(context);
    if (!h || !form) return FALSE;
    form->dwStyle = h->CompositionStyle;
    form->ptCurrentPos = POINT{h->CompositionPos.x(), h->CompositionPos.y()};
    return TRUE;
}

BOOL ImmSetCompositionFontA(HIMC context, const LOGFONTA* font) {
    HWND h = LiveWindow(context);
    if (!h || !font) return FALSE;
    HFONT made = CreateFontIndirect(font);
    if (!made) return FALSE;
    // The old font goes only after its replacement exists, so a failed creation leaves the earlier
    // font in use.
    if (h->CompositionFont) DeleteObject(h->CompositionFont);
    h->CompositionFont = made;
    TellInputMethodOf(h);
    return TRUE;
}

} // namespace tavrin
