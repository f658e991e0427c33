// What tests may reach of the picture editor dialog's private state: the dialog names this struct its
// friend, and only this file defines it.
#pragma once

#include "picedit/picedit.h"

using namespace tavrin;

namespace tavrin {

struct TPicEditTestAccess {
    // The working picture, which a test fills as a loaded file or a paste would.
    static TPicture* Picture(const TPictureEditorDlg* d) { return d->FPicture.get(); }
};

} // namespace tavrin
