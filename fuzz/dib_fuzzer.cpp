// Bitmap data without a file header, as the clipboard and icons hold it: read, or refused with the
// library's error.
#include "fuzz/common.h"
#include "platform/graphics/graphics.h"
#include "platform/windows/gdi_p.h"

using namespace tavrin;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte picks an icon's height override (0: the header's own), the rest is the data.
    if (size < 1) return 0;
    const int height = data[0] & 0x3F;
    try {
        size_t end = 0;
        HBITMAP bitmap = height ? ReadDib(data + 1, size - 1, height, &end) : ReadBitmapFile(data + 1, size - 1, false);
        if (height && end > size - 1) __builtin_trap();
        std::vector<uint8_t> file = WriteBitmapFile(bitmap);
        DeleteObject(ReadBitmapFile(file.data(), file.size(), true)); // what was written reads back
        DeleteObject(bitmap);
    } catch (const Exception&) {
    }
    return 0;
}
