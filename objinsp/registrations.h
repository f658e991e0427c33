// The start-up and closing steps of the inspector unit: the objects every inspector window looks up
// later, and the editor registrations that decide which property editor each row gets.
//
// Both run once per process, from the program's explicit start-up sequence (after the class library,
// the design-time framework, the pop-up list and the picture editor units, before any window exists),
// never from static initialisers, whose order across units C++ does not fix.
#pragma once

#include "platform/graphics/graphics.h"

#include <functional>

#pragma GCC visibility push(default)

namespace tavrin {

// The value-list drawer registry: property-editor class name → drawer class. Made by the start-up step.
extern TStringList* ValueListDrawers;
// The cursor image strip, loaded from the "CRBITMAP" resource: 21 cells of 32 × 32, top to bottom.
extern TBitmap* CursorImages;

void ObjInspInitialization();
void ObjInspFinalization();

} // namespace tavrin

#pragma GCC visibility pop
