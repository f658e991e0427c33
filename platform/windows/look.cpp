#include "platform/windows/look_p.h"

#include "platform/windows/gdi.h"
#include "platform/windows/window_p.h"

#include <QDialog>
#include <QEvent>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace tavrin {

QStyle* ClassicStyle() {
    // Made without a parent: a style lives as long as any widget may still use it.
    static QStyle* style = QStyleFactory::create(QStringLiteral("Windows"));
    return style;
}

QPalette ClassicSystemPalette() {
    QPalette p;
    auto set = [&](QPalette::ColorRole role, COLORREF c) {
        p.setColor(QPalette::All, role, QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
    };
    auto sys = [&](QPalette::ColorRole role, int index) { set(role, GetSysColor(index)); };
    sys(QPalette::Window, COLOR_BTNFACE);
    sys(QPalette::WindowText, COLOR_WINDOWTEXT);
    sys(QPalette::Base, COLOR_WINDOW);
    sys(QPalette::AlternateBase, COLOR_BTNFACE);
    sys(QPalette::Text, COLOR_WINDOWTEXT);
    sys(QPalette::Button, COLOR_BTNFACE);
    sys(QPalette::ButtonText, COLOR_BTNTEXT);
    set(QPalette::BrightText, RGB(255, 255, 255));
    sys(QPalette::Highlight, COLOR_HIGHLIGHT);
    sys(QPalette::HighlightedText, COLOR_HIGHLIGHTTEXT);
    sys(QPalette::ToolTipBase, COLOR_INFOBK);
    sys(QPalette::ToolTipText, COLOR_INFOTEXT);
    sys(QPalette::Light, COLOR_BTNHIGHLIGHT);
    sys(QPalette::Midlight, COLOR_3DLIGHT);
    sys(QPalette::Mid, COLOR_BTNSHADOW);
    sys(QPalette::Dark, COLOR_BTNSHADOW);
    sys(QPalette::Shadow, COLOR_3DDKSHADOW);
    sys(QPalette::PlaceholderText, COLOR_GRAYTEXT);
    set(QPalette::Link, RGB(0, 0, 255));
    set(QPalette::LinkVisited, RGB(128, 0, 128));
    COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(GetRValue(grey), GetGValue(grey), GetBValue(grey)));
    return p;
}

namespace {

void Restyle(QWidget* w);

// A widget's style does not pass to its children (only a palette does, and not to child windows such
// as a combo box's drop-down), so each widget that joins a restyled one is restyled as it is polished.
class TClassicLookFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::ChildPolished) {
            if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(e)->child())) Restyle(child);
        }
        return QObject::eventFilter(watched, e);
    }
};

TClassicLookFilter* LookFilter() {
    static auto* filter = new TClassicLookFilter;
    return filter;
}

// `w` and the widgets it holds; a widget polished late has polished its own children first.
void Restyle(QWidget* w) {
    QStyle* style = ClassicStyle();
    if (style && w->style() != style) w->setStyle(style);
    if (w->isWindow()) w->setPalette(ClassicSystemPalette());
    w->removeEventFilter(LookFilter());
    w->installEventFilter(LookFilter());
    for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        Restyle(child);
}

} // namespace

void PrepareLayerDialog(QWidget* dialog) {
    if (!dialog) return;
    dialog->setAttribute(Qt::WA_QuitOnClose, false);
    dialog->setPalette(ClassicSystemPalette());
    Restyle(dialog);
    // A closed modal dialog gives the activation back to the window that was active when it opened, as
    // the system's own dialogs do; a window manager left to itself may activate another of the
    // program's windows, and the keys typed next would go there.
    if (auto* modal = qobject_cast<QDialog*>(dialog)) {
        if (HWND before = GetActiveWindow())
            QObject::connect(modal, &QDialog::finished, modal, [before] { GiveActivationBack(before); });
    }
}

} // namespace tavrin
