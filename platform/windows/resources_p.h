// The bitmaps of resources/ are compiled into this library. A static library's resource registration
// runs only when something calls it, so every look-up of a resource calls this first. Not for code
// outside platform/.
#pragma once

namespace tavrin {

void UseLayerResources();

} // namespace tavrin
