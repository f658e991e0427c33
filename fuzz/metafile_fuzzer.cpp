// Enhanced and old-style metafiles through TMetafile::LoadFromBytes, then played onto a canvas and
// saved as both kinds: a file either loads or raises the library's error, and what loads plays and
// converts without a fault.
#include "fuzz/common.h"
#include "platform/graphics/graphics.h"

#include <sstream>

using namespace tavrin;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TMetafile metafile;
    try {
        metafile.LoadFromBytes(std::span<const uint8_t>(data, size));
    } catch (const Exception&) {
        return 0;
    }
    TBitmap target;
    target.SetWidth(64);
    target.SetHeight(64);
    target.Canvas()->StretchDraw(Rect(0, 0, 64, 64), &metafile);
    try {
        TMetafile again;
        again.LoadFromBytes(metafile.EnhancedBytes());
        again.LoadFromBytes(metafile.OldStyleBytes());
    } catch (const Exception&) {
        // A conversion may meet records the other kind cannot hold; it must say so, not crash.
    }
    return 0;
}
