// Graphics of the class library: colours, fonts, pens, brushes, the canvas, and the graphics (bitmaps,
// icons, metafiles) a picture holds, with the registry of picture file formats.
//
// Every setter of a font, pen or brush has the same shape: compare, assign, notify (OnChange). A canvas
// selects its font, pen and brush into its device context when it draws, and deselects them when they
// change, so a change shows in the next drawing operation.
#pragma once

#include "platform/classes/classes.h"
#include "platform/windows/gdi.h"

#include <istream>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#pragma GCC visibility push(default)

namespace tavrin {

// ---------------------------------------------------------------------------------------------------
// Colours.

// 0x00BBGGRR of a colour; system colours (clBtnFace, ...) through the classic scheme (GetSysColor).
COLORREF ColorToRGB(TColor color);

// Resource texts of the picture file formats.
inline constexpr char SFontSizeRange[] = "Font size must be between %d and %d";
inline constexpr char SVAllFilter[] = "All";
inline constexpr char SVBitmaps[] = "Bitmaps";
inline constexpr char SVIcons[] = "Icons";
inline constexpr char SVEnhMetafiles[] = "Enhanced Metafiles";
inline constexpr char SVMetafiles[] = "Metafiles";
// What stands for a picture or graphic that is not there.
inline constexpr char SNone[] = "(None)";

// ---------------------------------------------------------------------------------------------------
// Fonts, pens and brushes.

T_ENUM(TFontPitch, fpDefault, fpVariable, fpFixed)
T_ENUM(TFontStyle, fsBold, fsItalic, fsUnderline, fsStrikeOut)
using TFontStyles = TSet<TFontStyle>;
T_ENUM(TPenStyle, psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame)
T_ENUM(TPenMode, pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
       pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor)
T_ENUM(TBrushStyle, bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross,
       bsDiagCross)

// The common part of fonts, pens and brushes: a GDI handle made on demand and an OnChange notice.
class TGraphicsObject : public TPersistent {
    T_CLASS(TGraphicsObject, TPersistent)
public:
    TNotifyEvent OnChange;

protected:
    // Frees the cached handle (it is made again when next asked for) and raises OnChange.
    virtual void Changed();
    virtual void FreeHandle() {}
};

class TFont : public TGraphicsObject {
    T_CLASS(TFont, TGraphicsObject)
public:
    static void DeclareProperties(TPublish<TFont>& p);
    TFont();
    ~TFont() override;

    // Copies every attribute of another font, with one change notice.
    void Assign(TPersistent* source) override;

    TFontCharset Charset() const { return FCharset; }
    void SetCharset(TFontCharset value);
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    // Negative: character height in pixels; positive: cell height.
    int Height() const { return FHeight; }
    void SetHeight(int value);
    const TFontName& Name() const { return FName; }
    void SetName(const TFontName& value);
    TFontPitch Pitch() const { return FPitch; }
    void SetPitch(TFontPitch value);
    // Points: -Height × 72 / PixelsPerInch, rounded. A size whose height is no int raises
    // EInvalidOperation SFontSizeRange, and the font stays as it was.
    int Size() const;
    void SetSize(int value);
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles value);
    int PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int value) { FPixelsPerInch = value > 0 ? value : 96; }

    // The font handle, made on first use after each change; owned by the font.
    HFONT Handle();

protected:
    void FreeHandle() override;

private:
    TColor FColor = clWindowText;
    int FHeight = -11; // 8 points at 96 pixels per inch
    TFontName FName = "MS Sans Serif";
    TFontPitch FPitch = fpDefault;
    TFontStyles FStyle;
    TFontCharset FCharset = DEFAULT_CHARSET;
    int FPixelsPerInch = 96;
    HFONT FHandle = nullptr;
};

class TPen : public TGraphicsObject {
    T_CLASS(TPen, TGraphicsObject)
public:
    static void DeclareProperties(TPublish<TPen>& p);
    TPen() = default;
    ~TPen() override;

    void Assign(TPersistent* source) override;

    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    TPenMode Mode() const { return FMode; }
    void SetMode(TPenMode value);
    TPenStyle Style() const { return FStyle; }
    void SetStyle(TPenStyle value);
    int Width() const { return FWidth; }
    void SetWidth(int value);

    HPEN Handle();

protected:
    void FreeHandle() override;

private:
    TColor FColor = clBlack;
    TPenMode FMode = pmCopy;
    TPenStyle FStyle = psSolid;
    int FWidth = 1;
    HPEN FHandle = nullptr;
};

// The mix a pen mode draws with (R2_*).
int PenModeToRop2(TPenMode mode);

class TBitmap;

class TBrush : public TGraphicsObject {
    T_CLASS(TBrush, TGraphicsObject)
public:
    static void DeclareProperties(TPublish<TBrush>& p);
    TBrush() = default;
    ~TBrush() override;

    void Assign(TPersistent* source) override;

    // A pattern bitmap (not owned); when set, it paints instead of the colour and style.
    TBitmap* Bitmap() const { return FBitmap; }
    void SetBitmap(TBitmap* value);
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    TBrushStyle Style() const { return FStyle; }
    void SetStyle(TBrushStyle value);

    HBRUSH Handle();

protected:
    void FreeHandle() override;

private:
    TBitmap* FBitmap = nullptr;
    TColor FColor = clWhite;
    TBrushStyle FStyle = bsSolid;
    HBRUSH FHandle = nullptr;
};

// ---------------------------------------------------------------------------------------------------
// The canvas.

class TGraphic;

// A drawing surface over a device context. Its handle is either given (SetHandle: not owned) or made
// on demand by CreateHandle, which descendants override to supply a context (a bitmap's memory
// context, a control's window context).
class TCanvas : public TPersistent {
    T_CLASS(TCanvas, TPersistent)
public:
    TCanvas();
    ~TCanvas() override;

    // The device context with the font, pen and brush selected; made by CreateHandle when there is
    // none. Raises EInvalidOperation(SNoCanvasHandle) when no context can be had.
    HDC Handle();
    void SetHandle(HDC value);
    bool HandleAllocated() const { return FHandle != nullptr; }

    TFont* Font() const { return FFont.get(); }
    void SetFont(TFont* value) { FFont->Assign(value); }
    TPen* Pen() const { return FPen.get(); }
    void SetPen(TPen* value) { FPen->Assign(value); }
    TBrush* Brush() const { return FBrush.get(); }
    void SetBrush(TBrush* value) { FBrush->Assign(value); }
    // The raster operation of CopyRect and Draw (SRCCOPY by default).
    int32_t CopyMode() const { return FCopyMode; }
    void SetCopyMode(int32_t value) { FCopyMode = value; }
    TPoint PenPos();
    void SetPenPos(TPoint value) { MoveTo(value.X, value.Y); }
    // The visible part of the surface, in the canvas's coordinates.
    TRect ClipRect();

    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Polyline(std::span<const TPoint> points);
    void Polygon(std::span<const TPoint> points);
    // Outline with the pen, inside with the brush; right and bottom edges outside.
    void Rectangle(int left, int top, int right, int bottom);
    void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    void Ellipse(int left, int top, int right, int bottom);
    void Ellipse(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
    // With the brush only.
    void FillRect(const TRect& r);
    void FrameRect(const TRect& r);
    void DrawFocusRect(const TRect& r);

    // Text at (x, y), its background filled unless the brush is clear; the pen moves to its end.
    void TextOut(int x, int y, const std::string& text);
    // Text at (x, y) clipped to r, whose background is filled first unless the brush is clear.
    void TextRect(const TRect& r, int x, int y, const std::string& text);
    TSize TextExtent(const std::string& text);
    int TextWidth(const std::string& text) { return TextExtent(text).cx; }
    int TextHeight(const std::string& text) { return TextExtent(text).cy; }

    // A graphic at its own size with its top-left corner at (x, y); nothing for an empty one.
    void Draw(int x, int y, TGraphic* graphic);
    // A graphic scaled into r.
    void StretchDraw(const TRect& r, TGraphic* graphic);
    // Copies source of canvas into dest of this canvas, scaled, with CopyMode.
    void CopyRect(const TRect& dest, TCanvas* canvas, const TRect& source);

    TColor Pixels(int x, int y);
    void SetPixels(int x, int y, TColor color);

    // Single-threaded here: locks count, so nested drawing can tell it is inside another.
    void Lock() { ++FLockCount; }
    void Unlock() {
        if (FLockCount > 0) --FLockCount;
    }
    bool TryLock() {
        Lock();
        return true;
    }
    int LockCount() const { return FLockCount; }

    // Deselects the font, pen and brush, so they are selected afresh by the next drawing.
    void Refresh();

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    // Supplies a context when Handle is asked for and there is none. The default makes none.
    virtual void CreateHandle() {}
    virtual void Changed();
    virtual void Changing();

    enum : unsigned { HandleValid = 1, FontValid = 2, PenValid = 4, BrushValid = 8, AllValid = 15 };
    // Makes sure the handle exists and the asked-for objects are selected.
    void RequiredState(unsigned state);
    void DeselectHandles();
    // The context as it is, without making one or selecting anything.
    HDC CurrentHandle() const { return FHandle; }

private:
    void FontChanged(TObject* sender);
    void PenChanged(TObject* sender);
    void BrushChanged(TObject* sender);

    HDC FHandle = nullptr;
    unsigned FState = 0;
    std::unique_ptr<TFont> FFont;
    std::unique_ptr<TPen> FPen;
    std::unique_ptr<TBrush> FBrush;
    int32_t FCopyMode = int32_t(SRCCOPY);
    int FLockCount = 0;
};

// ---------------------------------------------------------------------------------------------------
// Graphics.

using TGraphicClass = TClass;

// Something a picture can hold: a bitmap, an icon, a metafile.
class TGraphic : public TPersistent {
    T_CLASS(TGraphic, TPersistent)
public:
    virtual bool Empty() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void SetWidth(int value) = 0;
    virtual void SetHeight(int value) = 0;
    bool Modified() const { return FModified; }
    void SetModified(bool value);
    // Drawn with its transparent parts left out.
    virtual bool Transparent() const { return FTransparent; }
    virtual void SetTransparent(bool value);
    virtual HPALETTE Palette() const { return nullptr; }

    // The whole file. A failure leaves the graphic as it was; a missing file raises EFOpenError.
    void LoadFromFile(const std::string& fileName);
    virtual void SaveToFile(const std::string& fileName);
    // Reads the stream to its end. Damaged data raise EInvalidGraphic with the graphic's message.
    virtual void LoadFromStream(std::istream& stream) = 0;
    virtual void SaveToStream(std::ostream& stream) = 0;

    TNotifyEvent OnChange;

protected:
    friend class TCanvas;
    // Draws the graphic into r of the canvas, scaled when the sizes differ.
    virtual void Draw(TCanvas* canvas, const TRect& r) = 0;
    // Sets Modified and raises OnChange.
    virtual void Changed(TObject* sender);

private:
    bool FModified = false;
    bool FTransparent = false;
};

T_ENUM(TPixelFormat, pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom)
T_ENUM(TTransparentMode, tmAuto, tmFixed)

class TBitmapCanvas;

// A bitmap in any depth from 1 to 32 bits; palette depths keep their colour table, so a bitmap read and
// written back keeps its depth and palette, and a monochrome one stays monochrome.
class TBitmap : public TGraphic {
    T_CLASS(TBitmap, TGraphic)
public:
    TBitmap();
    ~TBitmap() override;

    // From another bitmap: a copy of its pixels, depth, palette and transparency; from another graphic:
    // that graphic drawn at its size; nil empties it.
    void Assign(TPersistent* source) override;

    // Drawing on the canvas changes the bitmap's pixels (and raises OnChange).
    TCanvas* Canvas();
    // The bitmap handle, owned by the bitmap (null while empty).
    HBITMAP Handle() const { return FHandle; }
    // Takes ownership of `value` (null empties the bitmap); the old handle is freed.
    void SetHandle(HBITMAP value);
    // Gives up the handle: ownership passes to the caller; the bitmap is empty afterwards.
    HBITMAP ReleaseHandle();
    bool HandleAllocated() const { return FHandle != nullptr; }

    bool Empty() const override { return Width() == 0 || Height() == 0; }
    int Width() const override;
    int Height() const override;
    // Resizing keeps the pixels at the top left; new parts are white.
    void SetWidth(int value) override;
    void SetHeight(int value) override;
    void SetSize(int width, int height);

    bool Monochrome() const;
    void SetMonochrome(bool value);
    TPixelFormat PixelFormat() const;
    // Converts the pixels: to a palette depth through its standard palette (nearest colours).
    void SetPixelFormat(TPixelFormat value);
    // The colour left out when drawn transparently: the bottom-left pixel (tmAuto) or the one set.
    TColor TransparentColor() const;
    void SetTransparentColor(TColor value);
    TTransparentMode TransparentMode() const { return FTransparentMode; }
    void SetTransparentMode(TTransparentMode value);

    // Kept for callers that free a bitmap's caches; pixels are always held in one form here.
    void Dormant() {}
    void FreeImage() {}
    // The colour table of a palette depth as a palette (owned by the bitmap); null for true colour.
    HPALETTE Palette() const override;

    void LoadFromStream(std::istream& stream) override;
    void SaveToStream(std::ostream& stream) override;
    // The bitmap resource `name` of a module; raises EInvalidGraphic(SInvalidBitmap) when it is missing
    // or damaged.
    void LoadFromResourceName(HINSTANCE instance, const std::string& name);

protected:
    void Draw(TCanvas* canvas, const TRect& r) override;
    void Changed(TObject* sender) override;

private:
    friend class TBitmapCanvas;
    // Replaces the pixels by `value` (owned from now on), freeing the old handle.
    void NewImage(HBITMAP value);
    void Resize(int width, int height);

    HBITMAP FHandle = nullptr;
    int FWidth = 0; // the size asked for while one side is still 0
    int FHeight = 0;
    TPixelFormat FPixelFormat = pfDevice;
    TColor FTransparentColor = clDefault;
    TTransparentMode FTransparentMode = tmAuto;
    std::unique_ptr<TBitmapCanvas> FCanvas;
    mutable HPALETTE FPalette = nullptr; // made from the colour table when asked for
};

// An icon: the image of an .ico file closest to 32 × 32, drawn with its mask. Its size is the image's.
class TIcon : public TGraphic {
    T_CLASS(TIcon, TGraphic)
public:
    TIcon();
    ~TIcon() override;

    void Assign(TPersistent* source) override;

    bool Empty() const override;
    int Width() const override;
    int Height() const override;
    // Raise EInvalidGraphicOperation(SChangeIconSize): an icon's size is fixed by its image.
    void SetWidth(int value) override;
    void SetHeight(int value) override;

    // Damaged data raise EInvalidGraphic(SInvalidIcon) and leave the icon as it was.
    void LoadFromStream(std::istream& stream) override;
    // Writes the file the icon was read from.
    void SaveToStream(std::ostream& stream) override;

protected:
    void Draw(TCanvas* canvas, const TRect& r) override;

private:
    struct TImage;
    std::vector<uint8_t> FData;     // the .ico file
    std::unique_ptr<TImage> FImage; // the decoded image with its transparency
};

namespace metafile {
struct TMetafileData;
}

// A metafile: the records of an enhanced (.emf) or old-style (.wmf) metafile, played through our GDI
// whenever it is drawn, so it scales without loss. Its size is the one its header gives, in pixels at
// 96 per inch. Loading takes either kind whatever the file is called; saving writes the kind Enhanced
// says (a .wmf file name asks for the old style), converting when the records came as the other kind.
class TMetafile : public TGraphic {
    T_CLASS(TMetafile, TGraphic)
public:
    TMetafile();
    ~TMetafile() override;

    // From another metafile: a copy of its records and size; nil empties it.
    void Assign(TPersistent* source) override;
    // Empties the metafile.
    void Clear();

    bool Empty() const override;
    int Width() const override;
    int Height() const override;
    // The size it is drawn at by Draw and reports; the records are scaled to it.
    void SetWidth(int value) override;
    void SetHeight(int value) override;
    // The size in 0.01 mm.
    int MMWidth() const;
    int MMHeight() const;
    // True: saved as an enhanced metafile; false: as an old-style one with a placeable header.
    bool Enhanced() const { return FEnhanced; }
    void SetEnhanced(bool value);

    // Either kind, told apart by the header. Damaged, truncated or oversized data raise
    // EInvalidGraphic(SInvalidMetafile) and leave the metafile as it was.
    void LoadFromStream(std::istream& stream) override;
    void SaveToStream(std::ostream& stream) override;
    // A name ending in .wmf writes the old style and one ending in .emf the enhanced kind, whatever
    // Enhanced says (which stays as it was).
    void SaveToFile(const std::string& fileName) override;

    // The bytes of the metafile as an .emf file (converted from the old style when it came so), or of
    // its .wmf file with the placeable header; empty while empty.
    std::vector<uint8_t> EnhancedBytes() const;
    std::vector<uint8_t> OldStyleBytes() const;
    // From file bytes of either kind, as LoadFromStream.
    void LoadFromBytes(std::span<const uint8_t> bytes);

protected:
    void Draw(TCanvas* canvas, const TRect& r) override;

private:
    std::unique_ptr<metafile::TMetafileData> FData; // null while empty
    int FWidth = 0;
    int FHeight = 0;
    bool FEnhanced = true;
};

// ---------------------------------------------------------------------------------------------------
// Pictures and the picture file formats.

class TPicture : public TPersistent {
    T_CLASS(TPicture, TPersistent)
public:
    TPicture();
    ~TPicture() override;

    // The graphic held (owned), or null.
    TGraphic* Graphic() const { return FGraphic.get(); }
    // Holds a copy of `value` (a new graphic of its class, assigned from it); null frees the graphic.
    void SetGraphic(TGraphic* value);
    // The graphic as a bitmap (or an icon, a metafile), replacing another kind of graphic by an empty one.
    TBitmap* Bitmap();
    TIcon* Icon();
    TMetafile* Metafile();
    // Those of the graphic; 0 without one.
    int Width() const;
    int Height() const;

    // Chooses the graphic class by the file's extension among the registered formats (letter case
    // ignored). Raises EInvalidGraphic "Unknown picture file extension (.ext)" for an extension no format
    // has; on any failure the picture keeps its graphic.
    void LoadFromFile(const std::string& fileName);
    // The graphic saves itself; nothing happens without one.
    void SaveToFile(const std::string& fileName);

    // From a picture (its graphic is copied), a graphic (copied) or nil (clears).
    void Assign(TPersistent* source) override;

    TNotifyEvent OnChange;

    // Adds a format; the newest registration comes first in filters and look-ups.
    static void RegisterFileFormat(const std::string& extension, const std::string& description,
                                   TGraphicClass graphicClass);

protected:
    void AssignTo(TPersistent* dest) override;
    virtual void Changed(TObject* sender);

private:
    void Adopt(std::unique_ptr<TGraphic> graphic);
    void GraphicChanged(TObject* sender) { Changed(sender); }

    std::unique_ptr<TGraphic> FGraphic;
};

// The filter of a file dialog for the formats of graphicClass and its descendants: "Description
// (*.ext)|*.ext" for each, newest registration first, joined by bars; with two or more, first an "All"
// entry with every pattern joined by semicolons.
std::string GraphicFilter(TGraphicClass graphicClass);
// The extension of the newest format registered for exactly this class; empty when none.
std::string GraphicExtension(TGraphicClass graphicClass);
// Every pattern of the formats of graphicClass and its descendants, joined by semicolons.
std::string GraphicFileMask(TGraphicClass graphicClass);

} // namespace tavrin

#pragma GCC visibility pop
