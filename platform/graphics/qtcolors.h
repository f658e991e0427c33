// Colours for the Qt side of the layer: the forms layer builds its widgets' palette from the same
// classic scheme our own drawing uses. Not for code outside platform/.
#pragma once

#include "platform/classes/identifiers.h"

#include <QColor>
#include <QPalette>

namespace tavrin {

QColor ColorToQColor(TColor color);
// Window, base, text, button, highlight, tool tip and 3-D shades from the system colours; disabled
// text in the grey-text colour.
QPalette ClassicPalette();

} // namespace tavrin
