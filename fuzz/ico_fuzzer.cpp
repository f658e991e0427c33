// .ico files through TIcon::LoadFromStream, then drawn: a file either loads or raises the library's
// error.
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
    TIcon icon;
    try {
        icon.LoadFromStream(in);
    } catch (const Exception&) {
        return 0;
    }
    TBitmap target;
    target.SetWidth(32);
    target.SetHeight(32);
    target.Canvas()->Draw(0, 0, &icon);
    return 0;
}
