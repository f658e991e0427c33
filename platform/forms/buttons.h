// Buttons with glyphs: the push button with a picture and a kind (TBitBtn) and the graphic speed button
// (TSpeedButton) that can stay down alone or in a group.
//
// A glyph bitmap holds 1 to 4 images side by side (up, disabled, down, stayed down); the colour of its
// bottom-left pixel is transparent. The glyphs of the standard kinds (the OK tick, the Cancel cross, the
// Help question mark, ...) are drawn by the library.
#pragma once

#include "platform/forms/stdctrls.h"

#include <memory>

#pragma GCC visibility push(default)

namespace tavrin {

T_ENUM(TButtonLayout, blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom)
T_ENUM(TButtonState, bsUp, bsDisabled, bsDown, bsExclusive)
T_ENUM(TBitBtnKind, bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll)
// The number of images in a glyph: 1..4.
using TNumGlyphs = int;

// The caption and modal result a kind gives its button.
std::string BitBtnCaption(TBitBtnKind kind);
TModalResult BitBtnModalResult(TBitBtnKind kind);
// The library's glyph of a kind (18 × 18, one image; the transparent colour is clOlive); null for
// bkCustom. Shared, owned by the library.
TBitmap* BitBtnGlyph(TBitBtnKind kind);

// Places glyph and caption in `client` as a button does and draws them on canvas. Margin: from the
// edge to the glyph, -1 centres both; spacing: between glyph and caption, -1 shares the space equally.
// Returns where the text went.
TRect DrawButtonFace(TCanvas* canvas, const TRect& client, TPoint offset, const std::string& caption,
                     TBitmap* glyph, int numGlyphs, TButtonLayout layout, int margin, int spacing,
                     TButtonState state, TFont* font);

// ---------------------------------------------------------------------------------------------------

class TBitBtn : public TButton {
    T_CLASS(TBitBtn, TButton)
public:
    explicit TBitBtn(TComponent* owner = nullptr);
    ~TBitBtn() override;

    static void DeclareProperties(TPublish<TBitBtn>& p);
    static void DeclareMessages(TMessageTable<TBitBtn>& table);

    // The custom glyph (owned; setting copies it). While empty, a kind's button shows the kind's glyph.
    TBitmap* Glyph() const { return FGlyph.get(); }
    void SetGlyph(TBitmap* value) { FGlyph->Assign(value); }
    // Setting a kind sets caption, modal result, and Default (OK, Yes) or Cancel (Cancel, No).
    TBitBtnKind Kind() const { return FKind; }
    void SetKind(TBitBtnKind value);
    TButtonLayout Layout() const { return FLayout; }
    void SetLayout(TButtonLayout value);
    int Margin() const { return FMargin; }
    void SetMargin(int value);
    TNumGlyphs NumGlyphs() const { return FNumGlyphs; }
    void SetNumGlyphs(TNumGlyphs value);
    int Spacing() const { return FSpacing; }
    void SetSpacing(int value);

    // Help asks for help, Close closes the form; the others act as a button.
    void Click() override;

protected:
    DWORD ButtonStyle() const override;
    void CNDrawItem(TWMDrawItem& msg);
    void CMTextChanged(TMessage& msg);
    void WMLButtonDblClk(TMessage& msg);
    void GlyphChanged(TObject* sender);
    // The glyph shown: the custom one, else the kind's.
    TBitmap* ShownGlyph() const;

    // Fields, in declared order.
    std::unique_ptr<TBitmap> FGlyph;
    TBitBtnKind FKind = bkCustom;
    TButtonLayout FLayout = blGlyphLeft;
    int FMargin = -1;
    TNumGlyphs FNumGlyphs = 1;
    int FSpacing = 4;
};

// ---------------------------------------------------------------------------------------------------

// A graphic button. With a GroupIndex it stays down when clicked, and pressing one button of a group
// (same parent, same GroupIndex) raises the others; AllowAllUp lets the last one come up again.
class TSpeedButton : public TGraphicControl {
    T_CLASS(TSpeedButton, TGraphicControl)
public:
    explicit TSpeedButton(TComponent* owner = nullptr);
    ~TSpeedButton() override;

    static void DeclareProperties(TPublish<TSpeedButton>& p);
    static void DeclareMessages(TMessageTable<TSpeedButton>& table);

    bool AllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool value);
    bool Down() const { return FDown; }
    void SetDown(bool value);
    // Flat: no frame until the pointer is over the button.
    bool Flat() const { return FFlat; }
    void SetFlat(bool value);
    TBitmap* Glyph() const { return FGlyph.get(); }
    void SetGlyph(TBitmap* value) { FGlyph->Assign(value); }
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int value);
    TButtonLayout Layout() const { return FLayout; }
    void SetLayout(TButtonLayout value);
    int Margin() const { return FMargin; }
    void SetMargin(int value);
    TNumGlyphs NumGlyphs() const { return FNumGlyphs; }
    void SetNumGlyphs(TNumGlyphs value);
    int Spacing() const { return FSpacing; }
    void SetSpacing(int value);
    // What the face shows now.
    TButtonState State() const { return FState; }
    bool MouseInControl() const { return FMouseInControl; }

    void Click() override { TGraphicControl::Click(); }

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void GlyphChanged(TObject* sender);
    // Raises the other buttons of the group.
    void UpdateExclusive();

    void CMMouseEnter(TMessage& msg);
    void CMMouseLeave(TMessage& msg);
    void CMEnabledChanged(TMessage& msg);
    void CMTextChanged(TMessage& msg);
    void CMDialogChar(TWMKey& msg);

    // Fields, in declared order.
    bool FAllowAllUp = false;
    bool FDown = false;
    bool FFlat = false;
    std::unique_ptr<TBitmap> FGlyph;
    int FGroupIndex = 0;
    TButtonLayout FLayout = blGlyphLeft;
    int FMargin = -1;
    TNumGlyphs FNumGlyphs = 1;
    int FSpacing = 4;
    TButtonState FState = bsUp;
    bool FDragging = false;
    bool FMouseInControl = false;
};

} // namespace tavrin

#pragma GCC visibility pop
