// The common dialogs: file open and save (with picture preview for the picture dialogs), colour and font.
//
// Each is a non-visual component whose properties set up the dialog and receive what the user chose.
// Execute shows the dialog modally and returns true on OK, with the choice written to the properties;
// on Cancel it returns false and the properties keep their values.
//
// Every run first asks the layer's modal-run hook (forms.h) with TModalKind::Dialog and the dialog as
// the subject: a hook that answers stands in for the user (it sets the properties it wants chosen and
// returns non-zero for OK, zero for Cancel). Without an answer the real dialog runs; the questions a
// file dialog asks before closing (file not found, replace it?, create it?) are the application's
// message boxes, which the hook answers too.
#pragma once

#include "platform/forms/forms.h"
#include "platform/graphics/graphics.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#pragma GCC visibility push(default)

namespace tavrin {

// ---------------------------------------------------------------------------------------------------

class TCommonDialog : public TComponent {
    T_CLASS(TCommonDialog, TComponent)
public:
    static void DeclareProperties(TPublish<TCommonDialog>& p);
    explicit TCommonDialog(TComponent* owner = nullptr) : TComponent(owner) {}

    // Shows the dialog modally; true when the user chose OK.
    virtual bool Execute() = 0;

    // The topic the dialog's Help button asks the application for.
    THelpContext HelpContext() const { return FHelpContext; }
    void SetHelpContext(THelpContext value) { FHelpContext = value; }
    // Kept for forms that set it; every dialog has the same look here.
    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool value) { FCtl3D = value; }

    // Raised as the dialog appears and after it has gone, whatever the answer.
    TNotifyEvent OnShow() const { return FOnShow; }
    void SetOnShow(TNotifyEvent value) { FOnShow = value; }
    TNotifyEvent OnClose() const { return FOnClose; }
    void SetOnClose(TNotifyEvent value) { FOnClose = value; }

protected:
    virtual void DoShow() { FOnShow(this); }
    virtual void DoClose() { FOnClose(this); }
    // The hook's answer for this dialog; no value when the real dialog is to run.
    std::optional<bool> AskHook();
    // OnShow, then the hook's answer or else runDialog's (the real dialog), then OnClose.
    bool Run(const std::function<bool()>& runDialog);

private:
    THelpContext FHelpContext = 0;
    bool FCtl3D = true;
    TNotifyEvent FOnShow;
    TNotifyEvent FOnClose;
};

// ---------------------------------------------------------------------------------------------------
// File dialogs.

T_ENUM(TOpenOption, ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofShowHelp, ofNoValidate,
       ofAllowMultiSelect, ofExtensionDifferent, ofPathMustExist, ofFileMustExist, ofCreatePrompt,
       ofShareAware, ofNoReadOnlyReturn, ofNoTestFileCreate, ofNoNetworkButton, ofNoLongNames,
       ofOldStyleDialog, ofNoDereferenceLinks, ofEnableIncludeNotify, ofEnableSizing)
using TOpenOptions = TSet<TOpenOption>;

// The entries of a "text|pattern|text|pattern" filter as the file dialog shows them: "text (patterns)",
// the patterns separated by spaces, "*.*" meaning every file. A text that already ends with its own
// patterns in parentheses is not given them twice. A trailing text without a pattern is left out.
std::vector<std::string> FilterToNameFilters(const std::string& filter);

class TOpenDialog : public TCommonDialog {
    T_CLASS(TOpenDialog, TCommonDialog)
public:
    static void DeclareProperties(TPublish<TOpenDialog>& p);
    explicit TOpenDialog(TComponent* owner = nullptr);
    ~TOpenDialog() override;

    bool Execute() override;

    // "text|pattern|text|pattern"; a pattern may list several masks separated by semicolons.
    const std::string& Filter() const { return FFilter; }
    void SetFilter(const std::string& value) { FFilter = value; }
    // The filter entry shown first, counted from 1; on OK, the one the user had chosen.
    int FilterIndex() const { return FFilterIndex; }
    void SetFilterIndex(int value) { FFilterIndex = value; }
    // Without a leading full stop ("bmp"); given to a typed name that has no extension.
    const std::string& DefaultExt() const { return FDefaultExt; }
    void SetDefaultExt(const std::string& value);
    // Where the dialog starts (a path selects that file) and, on OK, the chosen file.
    const std::string& FileName() const { return FFileName; }
    void SetFileName(const std::string& value) { FFileName = value; }
    // The folder shown first when FileName names none; empty: the current folder.
    const std::string& InitialDir() const { return FInitialDir; }
    void SetInitialDir(const std::string& value) { FInitialDir = value; }
    // On OK, every chosen file (several with ofAllowMultiSelect). Owned by the dialog.
    TStrings* Files() const { return FFiles.get(); }
    // The window title; empty: "Open" or "Save As".
    const std::string& Title() const { return FTitle; }
    void SetTitle(const std::string& value) { FTitle = value; }
    // Before OK closes the dialog: ofFileMustExist and ofPathMustExist refuse a missing file or folder,
    // ofOverwritePrompt (save) asks before an existing file is chosen, ofCreatePrompt before a new one.
    // The read-only check box shows without ofHideReadOnly (open), Help with ofShowHelp. On OK,
    // ofReadOnly tells the check box's state and ofExtensionDifferent whether the chosen file's
    // extension differs from DefaultExt.
    TOpenOptions Options() const { return FOptions; }
    void SetOptions(TOpenOptions value) { FOptions = value; }

protected:
    // Save dialogs ask for a name to write; open dialogs for one to read.
    virtual bool SaveMode() const { return false; }
    // Picture dialogs show a preview of the selected file.
    virtual bool PicturePreview() const { return false; }

private:
    std::string FFilter;
    int FFilterIndex = 1;
    std::string FDefaultExt;
    std::string FFileName;
    std::string FInitialDir;
    std::unique_ptr<TStringList> FFiles;
    std::string FTitle;
    TOpenOptions FOptions{ofHideReadOnly, ofEnableSizing};
};

class TSaveDialog : public TOpenDialog {
    T_CLASS(TSaveDialog, TOpenDialog)
public:
    explicit TSaveDialog(TComponent* owner = nullptr) : TOpenDialog(owner) {}

protected:
    bool SaveMode() const override { return true; }
};

// Starts with the filter of every registered picture format. Beside the file list, the selected file
// is shown scaled to fit, with its size; a file that does not load shows nothing and reports nothing.
class TOpenPictureDialog : public TOpenDialog {
    T_CLASS(TOpenPictureDialog, TOpenDialog)
public:
    explicit TOpenPictureDialog(TComponent* owner = nullptr);

protected:
    bool PicturePreview() const override { return true; }
};

class TSavePictureDialog : public TOpenPictureDialog {
    T_CLASS(TSavePictureDialog, TOpenPictureDialog)
public:
    explicit TSavePictureDialog(TComponent* owner = nullptr) : TOpenPictureDialog(owner) {}

protected:
    bool SaveMode() const override { return true; }
};

// ---------------------------------------------------------------------------------------------------
// Colour dialog.

T_ENUM(TColorDialogOption, cdFullOpen, cdPreventFullOpen, cdShowHelp, cdSolidColor, cdAnyColor)
using TColorDialogOptions = TSet<TColorDialogOption>;

class TColorDialog : public TCommonDialog {
    T_CLASS(TColorDialog, TCommonDialog)
public:
    static void DeclareProperties(TPublish<TColorDialog>& p);
    explicit TColorDialog(TComponent* owner = nullptr);
    ~TColorDialog() override;

    bool Execute() override;

    // Enters as the dialog's colour (a system colour as its current value); on OK, the chosen colour.
    TColor Color() const { return FColor; }
    void SetColor(TColor value) { FColor = value; }
    // Lines "ColorA=RRGGBB" to "ColorP=RRGGBB" (the colour's number in hexadecimal) for the 16 custom
    // colours; on OK, the custom colours as the user left them.
    TStrings* CustomColors() const { return FCustomColors.get(); }
    void SetCustomColors(TStrings* value) { FCustomColors->Assign(value); }
    TColorDialogOptions Options() const { return FOptions; }
    void SetOptions(TColorDialogOptions value) { FOptions = value; }

private:
    TColor FColor = clBlack;
    std::unique_ptr<TStringList> FCustomColors;
    TColorDialogOptions FOptions;
};

// ---------------------------------------------------------------------------------------------------
// Font dialog.

T_ENUM(TFontDialogOption, fdAnsiOnly, fdTrueTypeOnly, fdEffects, fdFixedPitchOnly, fdForceFontExist,
       fdNoFaceSelection, fdNoOEMFonts, fdNoSimulations, fdNoSizeSel, fdNoStyleSel, fdNoVectorFonts,
       fdShowHelp, fdWysiwyg, fdLimitSize, fdScalableOnly, fdApplyButton)
using TFontDialogOptions = TSet<TFontDialogOption>;

class TFontDialog : public TCommonDialog {
    T_CLASS(TFontDialog, TCommonDialog)
public:
    static void DeclareProperties(TPublish<TFontDialog>& p);
    explicit TFontDialog(TComponent* owner = nullptr);
    ~TFontDialog() override;

    bool Execute() override;

    // Owned; setting it copies the value. Enters as the dialog's font; on OK, the chosen face, size and
    // style are assigned to it (colour and character set stay).
    TFont* Font() const { return FFont.get(); }
    void SetFont(TFont* value) { FFont->Assign(value); }
    TFontDialogOptions Options() const { return FOptions; }
    void SetOptions(TFontDialogOptions value) { FOptions = value; }
    // With fdLimitSize, the chosen size is kept within these, in points (0: no limit).
    int MinFontSize() const { return FMinFontSize; }
    void SetMinFontSize(int value) { FMinFontSize = value; }
    int MaxFontSize() const { return FMaxFontSize; }
    void SetMaxFontSize(int value) { FMaxFontSize = value; }

private:
    std::unique_ptr<TFont> FFont;
    TFontDialogOptions FOptions{fdEffects};
    int FMinFontSize = 0;
    int FMaxFontSize = 0;
};

} // namespace tavrin

#pragma GCC visibility pop
