// Panels, images, shapes and bevels.
//
// A panel is a custom-drawn windowed container with raised or lowered bevels and a caption; images,
// shapes and bevels are graphic controls drawn on their parent.
#pragma once

#include "platform/forms/stdctrls.h"

#include <memory>

#pragma GCC visibility push(default)

namespace tavrin {

T_ENUM(TBevelCut, bvNone, bvLowered, bvRaised, bvSpace)
T_ENUM(TBevelShape, bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer)
T_ENUM(TBevelStyle, bsLowered, bsRaised)
T_ENUM(TShapeType, stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle)

// Draws `width` lines round rect: top and left in topColor, bottom and right in bottomColor; rect
// shrinks by what was drawn.
void Frame3D(TCanvas* canvas, TRect& rect, TColor topColor, TColor bottomColor, int width);

// ---------------------------------------------------------------------------------------------------

class TCustomPanel : public TCustomControl {
    T_CLASS(TCustomPanel, TCustomControl)
public:
    explicit TCustomPanel(TComponent* owner = nullptr);

    static void DeclareMessages(TMessageTable<TCustomPanel>& table);

    // Of the caption, which is centred vertically.
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    TBevelCut BevelInner() const { return FBevelInner; }
    void SetBevelInner(TBevelCut value);
    TBevelCut BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TBevelCut value);
    int BevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(int value);
    // Space between the outer and the inner bevel, in the panel's colour.
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int value);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle value);

protected:
    void Paint() override;
    // Aligned children fill what the bevels and border leave.
    void AdjustClientRect(TRect& rect) override;
    void CMTextChanged(TMessage& msg);
    // Bevels changed: the frame repaints and the aligned children move in or out.
    void FrameChanged();

    // Fields, in declared order.
    TAlignment FAlignment = taCenter;
    TBevelCut FBevelInner = bvNone;
    TBevelCut FBevelOuter = bvRaised;
    int FBevelWidth = 1;
    int FBorderWidth = 0;
    TBorderStyle FBorderStyle = bsNone;
};

class TPanel : public TCustomPanel {
    T_CLASS(TPanel, TCustomPanel)
public:
    static void DeclareProperties(TPublish<TPanel>& p);
    explicit TPanel(TComponent* owner = nullptr) : TCustomPanel(owner) {}
};

// ---------------------------------------------------------------------------------------------------

// Shows a picture: at its top-left corner, centred, or stretched to the control.
class TImage : public TGraphicControl {
    T_CLASS(TImage, TGraphicControl)
public:
    static void DeclareProperties(TPublish<TImage>& p);
    explicit TImage(TComponent* owner = nullptr);
    ~TImage() override;

    // The picture is owned; setting it copies the value.
    TPicture* Picture() const { return FPicture.get(); }
    void SetPicture(TPicture* value) { FPicture->Assign(value); }
    // While set, the control takes the picture's size whenever the picture changes.
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    bool Center() const { return FCenter; }
    void SetCenter(bool value);
    bool Stretch() const { return FStretch; }
    void SetStretch(bool value);
    // The picture's transparent colour lets the parent show through.
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);

    // The picture's bitmap canvas (a bitmap is made when the picture holds none).
    TCanvas* Canvas();
    // Where the picture is drawn, in the control's coordinates.
    TRect DestRect() const;

protected:
    void Paint() override;
    void PictureChanged(TObject* sender);

    // Fields, in declared order.
    std::unique_ptr<TPicture> FPicture;
    bool FAutoSize = false;
    bool FCenter = false;
    bool FStretch = false;
    bool FTransparent = false;
    bool FDrawing = false; // changes made by drawing the picture do not repaint again
};

// ---------------------------------------------------------------------------------------------------

class TShape : public TGraphicControl {
    T_CLASS(TShape, TGraphicControl)
public:
    static void DeclareProperties(TPublish<TShape>& p);
    explicit TShape(TComponent* owner = nullptr);
    ~TShape() override;

    // Pen and brush are owned; setting copies the value.
    TBrush* Brush() const { return FBrush.get(); }
    void SetBrush(TBrush* value) { FBrush->Assign(value); }
    TPen* Pen() const { return FPen.get(); }
    void SetPen(TPen* value) { FPen->Assign(value); }
    TShapeType Shape() const { return FShape; }
    void SetShape(TShapeType value);

protected:
    void Paint() override;
    void StyleChanged(TObject* sender);

    // Fields, in declared order.
    std::unique_ptr<TPen> FPen;
    std::unique_ptr<TBrush> FBrush;
    TShapeType FShape = stRectangle;
};

// ---------------------------------------------------------------------------------------------------

// A lowered or raised box, frame or line.
class TBevel : public TGraphicControl {
    T_CLASS(TBevel, TGraphicControl)
public:
    static void DeclareProperties(TPublish<TBevel>& p);
    explicit TBevel(TComponent* owner = nullptr);

    TBevelShape Shape() const { return FShape; }
    void SetShape(TBevelShape value);
    TBevelStyle Style() const { return FStyle; }
    void SetStyle(TBevelStyle value);

protected:
    void Paint() override;

    // Fields, in declared order.
    TBevelShape FShape = bsBox;
    TBevelStyle FStyle = bsLowered;
};

} // namespace tavrin

#pragma GCC visibility pop
