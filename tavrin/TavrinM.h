// The demonstration host's main form: a handful of ordinary controls that show the inspector at work.
// Clicking a control inspects it; "Click me to edit component list" fills the inspector's chooser with
// every component of the form; "Move Image" moves the picture and has the inspector reread its values.
#pragma once

#include "objinsp/window.h"
#include "platform/forms/buttons.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/extctrls.h"
#include "platform/forms/forms.h"
#include "platform/forms/stdctrls.h"

#include <memory>

namespace tavrin {

class TForm1 : public TForm {
    T_CLASS(TForm1, TForm)
public:
    // Builds the layout; make the form with Application->CreateForm or NewForm so that FormCreate runs
    // once every component exists.
    explicit TForm1(TComponent* owner = nullptr);
    ~TForm1() override;

    // Components of the form, in declared order (owned by the form).
    TLabel* Label1 = nullptr;
    TSpeedButton* SpeedButton1 = nullptr;
    TImage* Image1 = nullptr;
    TButton* Button1 = nullptr;
    TPanel* Panel1 = nullptr;
    TBitBtn* BitBtn1 = nullptr;
    TLabel* Label2 = nullptr;
    TOpenDialog* OpenDialog1 = nullptr;

    // The inspector window: made in FormCreate without an owner, freed in FormDestroy.
    std::unique_ptr<TObjectInspector> FInspector;

    // Handlers named by the form.
    void FormCreate(TObject* sender);
    void FormDestroy(TObject* sender);
    void Label1Click(TObject* sender);
    void Button1Click(TObject* sender);
    void SpeedButton1Click(TObject* sender);
    void Panel1Click(TObject* sender);
    void Image1Click(TObject* sender);
    void Label2Click(TObject* sender);
    void BitBtn1Click(TObject* sender);
};

// The program's main form, set by Application->CreateForm.
extern TForm1* Form1;

} // namespace tavrin
