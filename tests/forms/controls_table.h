// The standard controls' tests: a form to put controls on, the pixels of a control's surface, and the
// table runner that writes published properties through the type information and checks what shows.
#pragma once

#include "platform/forms/forms.h"
#include "tests/forms/support.h"

#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <variant>
#include <vector>

using namespace tavrin;

namespace ctl_test {

inline QRgb Rgb(TColor c) {
    COLORREF ref = ColorToRGB(c);
    return qRgb(GetRValue(ref), GetGValue(ref), GetBValue(ref));
}

// The window a control is drawn on: its own, or its parent's for a graphic control.
HWND SurfaceWindow(TControl* c);
// The control's rectangle on that window's client area.
TRect SurfaceRect(TControl* c);
// Paints what is pending and returns the control's part of its surface.
QImage Surface(TControl* c);
// Pixels of the surface matching pred, and the bounds of those pixels (empty when none).
using TPixelTest = std::function<bool(QRgb)>;
int CountPixels(const QImage& image, const TPixelTest& pred);
TRect PixelBounds(const QImage& image, const TPixelTest& pred);
// Exactly the colour, or "mostly" it (anti-aliased text).
TPixelTest Exactly(TColor c);
TPixelTest Reddish();
TPixelTest Bluish();
// The cursor shown over the control's middle.
HCURSOR CursorOver(TControl* c);

// A value written through the type information: ordinal (with sets and chars), text, object or float.
using TValue = std::variant<int64_t, std::string, TObject*, double>;

struct TRow {
    std::string Name;
    TValue Value;
    // Checks the effect; `before` is the surface as it was before the write.
    std::function<void(TControl* c, const QImage& before)> Check;
    // Runs before the write (puts the control in a state where the effect shows).
    std::function<void(TControl* c)> Prepare = nullptr;
};

void Write(TObject* obj, const TPropInfo* p, const TValue& v);

// Counts calls of a notify event.
struct TCounter {
    int Count = 0;
    void Hit(TObject*) { ++Count; }
    TNotifyEvent Event() { return TNotifyEvent::Of<&TCounter::Hit>(this); }
};

// How a control shows text: not at all, in another size when the font changes, in its font's colour too.
enum : int { kNoText = 0, kTextInFontColour = 1, kTextSized = 2 };

// A form with a lime face and a blue font, a first edit box ahead in tab order, and the control under
// test on it.
class ControlTable : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Rows of the common set: bounds, colour (probe: where the control shows its colour), cursor, font
    // (text: the control shows text in its font), hints, tab order, enabled, visible, align. Only the
    // ones the control publishes are kept.
    std::vector<TRow> CommonRows(TControl* c, std::function<TPoint(TControl*)> probe, int text,
                                 bool fixedHeight = false);
    // Writes every row in order and checks it; every published property (events aside) needs a row.
    void Run(TControl* c, const std::vector<TRow>& own, const std::vector<TRow>& common);

    TForm* Form = nullptr;
    TWinControl* Other = nullptr;
    TFont RedFont;
};

} // namespace ctl_test
