// .bmp files through TBitmap::LoadFromStream, then drawn and saved: a file either loads or raises the
// library's error, and what loads survives a save and a load again.
#include "fuzz/common.h"
#include "platform/graphics/graphics.h"

#include <sstream>

using namespace tavrin;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    TBitmap bitmap;
    try {
        bitmap.LoadFromStream(in);
    } catch (const Exception&) {
        return 0;
    }
    TBitmap target;
    target.SetWidth(16);
    target.SetHeight(16);
    target.Canvas()->StretchDraw(Rect(0, 0, 16, 16), &bitmap);
    std::ostringstream out;
    bitmap.SaveToStream(out);
    std::istringstream again(out.str());
    TBitmap copy;
    copy.LoadFromStream(again); // what was written must read back
    if (copy.Width() != bitmap.Width() || copy.Height() != bitmap.Height()) __builtin_trap();
    return 0;
}
