// Kept apart from the controls: the window system's private header has names of its own that the
// class library also uses.
#include "platform/windows/window_p.h"

namespace tavrin {

HCURSOR QtCursorShape(int shape) {
    return CursorFromShape(Qt::CursorShape(shape));
}

} // namespace tavrin
