// A form of the layer in a real window: shown on the screen, it closes itself when Escape is typed,
// which proves that the X server's key events travel through the whole message path.
#include "platform/forms/forms.h"

using namespace tavrin;

class TDemoForm : public TForm {
    T_CLASS(TDemoForm, TForm)
public:
    explicit TDemoForm(TComponent* owner) : TForm(owner) {
        SetCaption("Tavrin window test");
        SetBounds(100, 100, 320, 200);
        SetKeyPreview(true);
        SetOnKeyDown(MethodOf<&TDemoForm::FormKeyDown>(this));
    }

private:
    void FormKeyDown(TObject*, WORD& key, TShiftState) {
        if (key == VK_ESCAPE) Close();
    }
};

int main() {
    Application->Initialize();
    TDemoForm* form = nullptr;
    Application->CreateForm(form);
    Application->Run();
    DoneApplication();
    return 0;
}
