// The classic look of the Qt widgets the layer shows itself (file, colour and font dialogs, message
// boxes). The application's style and palette belong to whoever made the QApplication: a host program
// keeps its own, and our dialogs get the classic look one by one. Not for code outside platform/.
#pragma once

#include <QPalette>

class QStyle;
class QWidget;

namespace tavrin {

// The "Windows" style, made once for the rest of the program; null when this Qt lacks it.
QStyle* ClassicStyle();
// Window, base, text, button, highlight, tool tip and 3-D shades from the system colours; disabled
// text in the grey-text colour.
QPalette ClassicSystemPalette();
// Readies a Qt dialog the layer is about to show: it and every widget it holds, now or later, get the
// classic style and palette, and closing it never ends a host's program.
void PrepareLayerDialog(QWidget* dialog);

} // namespace tavrin
