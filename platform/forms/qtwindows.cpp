// Window icons and dialog owners over Qt's: the form's icon file goes to Qt's icon reader as it is, and
// a dialog's owner is the widget of the layer's active window.
#include "platform/forms/controls_p.h"
#include "platform/windows/window_p.h"

#include <QIcon>
#include <QPixmap>

namespace tavrin {

void SetWindowIconFromFile(HWND window, const std::string& icoFile) {
    QWidget* widget = WindowWidget(window);
    if (!widget) return;
    QPixmap pixmap;
    if (!icoFile.empty() &&
        pixmap.loadFromData(reinterpret_cast<const uchar*>(icoFile.data()), uint(icoFile.size()), "ICO")) {
        widget->setWindowIcon(QIcon(pixmap));
        return;
    }
    widget->setWindowIcon(QIcon());
}

void SetWindowKeepsClient(HWND window, bool keeps) {
    if (TWindow* w = LiveWindow(window)) w->KeepsClient = keeps;
}

QWidget* ActiveWindowWidget() {
    return WindowWidget(GetActiveWindow());
}

} // namespace tavrin
