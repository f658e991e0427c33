// The picture editor: a small modal dialog that previews a picture and loads, saves, clears, copies and
// pastes it; the component that runs the dialog on a copy of its own picture; and the editors that open
// it from the inspector for picture and graphic properties and for an image component.
//
// The rest of the system uses the dialog only through TPictureEditor: it works on a copy, so whatever
// the user does in the dialog reaches the caller's picture only when the dialog closes with OK.
#pragma once

#include "platform/designer/dsgnintf.h"
#include "platform/forms/buttons.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/extctrls.h"
#include "platform/forms/forms.h"
#include "platform/forms/stdctrls.h"

#include <memory>

#pragma GCC visibility push(default)

namespace tavrin {

// The help topics of the dialog and of its two file dialogs.
inline constexpr THelpContext hcDPictureEditor = 26030;
inline constexpr THelpContext hcDOpenPicture = 27000;
inline constexpr THelpContext hcDSavePicture = 27010;

// The message of a confirmed graphic whose class the edited property cannot hold; %s is that class.
inline constexpr char SInvalidPropertyFormat[] = "Format '%s' invalid or incompatible with argument";

// ---------------------------------------------------------------------------------------------------

class TPictureEditor;
struct TPicEditTestAccess;

class TPictureEditorDlg : public TForm {
    T_CLASS(TPictureEditorDlg, TForm)
public:
    // Builds the form; OnCreate runs once NewForm (or the owner's construction) finishes it.
    explicit TPictureEditorDlg(TComponent* owner = nullptr);

    // Components of the form, owned by the form, in declared order.
    TButton* Load = nullptr;
    TButton* Save = nullptr;
    TButton* Clear = nullptr;
    TBitBtn* Cancel = nullptr;
    TBitBtn* OK = nullptr;
    TBitBtn* HelpBtn = nullptr;
    TOpenPictureDialog* OpenDialog = nullptr;
    TSavePictureDialog* SaveDialog = nullptr;
    TButton* btnCopy = nullptr;
    TButton* Button2 = nullptr;
    TShape* Shape1 = nullptr;

private:
    // The picture editor copies in and out of it around the dialog's modal run.
    friend class TPictureEditor;
    friend struct TPicEditTestAccess;

    // The working picture: one graphic or none. Made by FormCreate, freed by FormDestroy.
    std::unique_ptr<TPicture> FPicture;

public:
    // Handlers, bound by the form.
    void FormCreate(TObject* sender);
    void FormDestroy(TObject* sender);
    // The preview: the picture centred in Shape1's frame, or shrunk into it; "(None)" without one.
    void FormPaint(TObject* sender);
    void LoadClick(TObject* sender);
    void SaveClick(TObject* sender);
    void ClearClick(TObject* sender);
    void btnCopyClick(TObject* sender);
    void Button2Click(TObject* sender);

    // Where FormPaint draws a picture of w × h in the frame r: its own size centred when it fits,
    // otherwise shrunk to its proportions, hanging from the frame's top-left corner.
    static TRect PreviewRect(const TRect& frame, int w, int h);

private:
    // Save and Clear are enabled exactly while the working picture holds a graphic.
    void UpdateButtons();
};

// ---------------------------------------------------------------------------------------------------

class TPictureEditor : public TComponent {
    T_CLASS(TPictureEditor, TComponent)
public:
    explicit TPictureEditor(TComponent* owner = nullptr);
    ~TPictureEditor() override;

    // The graphic class whose formats the file dialogs offer, with its default extension.
    TGraphicClass GraphicClass() const { return FGraphicClass; }
    void SetGraphicClass(TGraphicClass value) { FGraphicClass = value; }
    // The picture being edited (owned); setting it copies the value.
    TPicture* Picture() const { return FPicture.get(); }
    void SetPicture(TPicture* value);

    // Runs the dialog on a copy of Picture; true for OK, and only then is the result copied back.
    bool Execute();

    // The dialog, owned as a component of this editor.
    TPictureEditorDlg* Dialog() const { return FDialog; }

private:
    // Fields, in declared order.
    TGraphicClass FGraphicClass = nullptr;
    std::unique_ptr<TPicture> FPicture;
    TPictureEditorDlg* FDialog = nullptr;
};

// ---------------------------------------------------------------------------------------------------
// Property and component editors.

// Properties of type TPicture: "(TBitmap)" or "(None)"; the dialog on a copy of the picture.
class TPictureProperty : public TPropertyEditor {
    T_CLASS(TPictureProperty, TPropertyEditor)
public:
    void Edit() override;
    TPropertyAttributes GetAttributes() const override;
    std::string GetValue() const override;
    // The empty text clears the picture of every object; any other text changes nothing.
    void SetValue(const std::string& value) override;
};

// Properties of type TGraphic or a descendant: the dialog limited to the property's class; a confirmed
// graphic of another class raises and is not written.
class TGraphicProperty : public TClassProperty {
    T_CLASS(TGraphicProperty, TClassProperty)
public:
    void Edit() override;
    TPropertyAttributes GetAttributes() const override;
    // "(None)" also for a graphic that reports itself empty.
    std::string GetValue() const override;
    void SetValue(const std::string& value) override;
};

// The component editor of images: edits the first property named "Picture" or "Image" and nothing else.
class TGraphicEditor : public TDefaultEditor {
    T_CLASS(TGraphicEditor, TDefaultEditor)
protected:
    void EditProperty(TPropertyEditor* editor, bool& Continue, bool& FreeEditor) override;
};

} // namespace tavrin

#pragma GCC visibility pop
