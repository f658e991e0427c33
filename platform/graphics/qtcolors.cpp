/*
 * Turns a TColor into a Qt colour through its RGB value, and forwards palette requests to
 * ClassicSystemPalette.
 */
#include "platform/graphics/qtcolors.h"
#include "platform/graphics/graphics.h"
#include "platform/windows/look_p.h"

namespace tavrin {

QColor ColorToQColor(TColor color) {
    COLORREF c = ColorToRGB(color);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

QPalette ClassicPalette() {
    return ClassicSystemPalette();
}

} // namespace tavrin
