/*
 * Connects the standard editors to the real dialogs and to the screen's fonts, and disconnects
 * them at shutdown. The font list is read from Screen at each request, not at installation.
 */
#include "platform/designer/startup.h"

#include "platform/designer/stdeditors.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/forms.h"

namespace tavrin {

void DsgnIntfInitialization() {
    SetDialogService(DesignDialogService());
    SetFontNamesProvider([](const TGetStrProc& proc) {
        TStrings* fonts = Screen->Fonts();
        for (int i = 0; i < fonts->Count(); ++i) proc(fonts->Strings(i));
    });
}

void DsgnIntfFinalization() {
    SetFontNamesProvider(nullptr);
    SetDialogService(nullptr);
}

} // namespace tavrin
