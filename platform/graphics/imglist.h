// Image lists: equally sized images, each with its mask, drawn transparently.
#pragma once

#include "platform/graphics/graphics.h"

#include <memory>

#pragma GCC visibility push(default)

namespace tavrin {

class TImageList : public TComponent {
    T_CLASS(TImageList, TComponent)
public:
    static void DeclareProperties(TPublish<TImageList>& p);
    explicit TImageList(TComponent* owner = nullptr);
    ~TImageList() override;

    // Changing the size empties the list.
    int Width() const { return FWidth; }
    void SetWidth(int value);
    int Height() const { return FHeight; }
    void SetHeight(int value);
    int Count() const;

    // Adds the images of a strip: image i is the Width-wide block at x = i × Width. The mask (may be
    // null: everything shows) is white where the images are transparent. Returns the index of the first
    // image added, or -1 when the strip holds none.
    int Add(TBitmap* image, TBitmap* mask);
    // The same, transparent where the strip has maskColor (clDefault: its bottom-left pixel).
    int AddMasked(TBitmap* image, TColor maskColor);
    void Delete(int index);
    void Clear();

    // Draws image `index` with its top-left corner at (x, y), its transparent pixels leaving the canvas
    // as it was; a disabled image is drawn embossed in the shadow colours. An index outside the list
    // draws nothing.
    void Draw(TCanvas* canvas, int x, int y, int index, bool enabled = true);
    // Copies image `index` into `image` (Width × Height, 24 bits), its masked pixels in the colours the
    // strip had.
    void GetBitmap(int index, TBitmap* image);

    TNotifyEvent OnChange;

private:
    struct TImages;
    void Changed() { OnChange(this); }

    int FWidth = 16;
    int FHeight = 16;
    std::unique_ptr<TImages> FImages;
};

} // namespace tavrin

#pragma GCC visibility pop
