// The design-time editors' dialogs over the dialog components of the forms layer.
#include "platform/designer/stdeditors.h"
#include "platform/forms/dialogs.h"

namespace tavrin {

namespace {

// Each call builds its dialog on the stack, so nothing chosen in one call carries over to the
// next. The argument both seeds the dialog and receives the choice; it is written after Execute
// returns true, so a cancelled dialog leaves the caller's value as it was.
class TComponentDialogService final : public TDialogService {
public:
    bool ExecuteColor(TColor& color) override {
        TColorDialog dialog;
        dialog.SetColor(color);
        if (!dialog.Execute()) return false;
        color = dialog.Color();
        return true;
    }

    bool ExecuteFont(TPersistent* font) override {
        TFontDialog dialog;
        dialog.Font()->Assign(font);
        if (!dialog.Execute()) return false;
        font->Assign(dialog.Font());
        return true;
    }

    bool ExecuteOpenFile(std::string& fileName, const std::string& filter) override {
        TOpenDialog dialog;
        dialog.SetFilter(filter);
        dialog.SetFileName(fileName);
        dialog.SetOptions({ofHideReadOnly, ofFileMustExist, ofEnableSizing});
        if (!dialog.Execute()) return false;
        fileName = dialog.FileName();
        return true;
    }
};

} // namespace

TDialogService* DesignDialogService() {
    // Built on the first call and shared by later ones; the caller must not delete it.
    static TComponentDialogService service;
    return &service;
}

} // namespace tavrin
