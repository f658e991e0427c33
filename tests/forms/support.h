// Shared by the forms tests: Qt input aimed at a window's client coordinates, the pixels of a window,
// and bounded waits for the event loop. The window system's private header stays in support.cpp.
#pragma once

#include "platform/windows/wintypes.h"

#include <QImage>
#include <QPoint>
#include <QString>
#include <Qt>

#include <functional>

using namespace tavrin;

class QWidget;

namespace forms_test {

QWidget* WidgetOf(HWND h);
// The client area as the window's backing image holds it (drawing in progress finished first).
QImage ClientPixels(HWND h);

// Mouse input as Qt delivers it to the window's widget, at a point of its client area. Each event
// gets a later time stamp than the one before, far enough apart not to make double clicks unless
// `soon` is set.
void Press(HWND h, QPoint client, Qt::MouseButton button = Qt::LeftButton, bool soon = false);
void Release(HWND h, QPoint client, Qt::MouseButton button = Qt::LeftButton);
void Move(HWND h, QPoint client, Qt::MouseButtons buttons = Qt::NoButton);
void Click(HWND h, QPoint client);
// A key press and release with the key's text, to the window's widget.
void Key(HWND h, int key, const QString& text = QString(), Qt::KeyboardModifiers mods = Qt::NoModifier);
void Type(HWND h, const QString& text);

// Runs the event loop until `done` holds, for at most `ms` milliseconds.
bool WaitUntil(const std::function<bool()>& done, int ms = 3000);
// Delivers what is waiting.
void Pump();

} // namespace forms_test
