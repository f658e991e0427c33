// A program of one's own with the inspector in it: a form with a few controls and a gadget; the
// inspector's chooser lists them all and shows the gadget first. Change a value there and the object
// changes. Run with --quit to start, inspect and end at once.
#include "gadget.h"

#include "objinsp/registrations.h"
#include "objinsp/window.h"
#include "platform/designer/startup.h"
#include "platform/forms/forms.h"
#include "platform/forms/stdctrls.h"

#include <cstdio>
#include <cstring>

using namespace tavrin;
using namespace workshop;

int main(int argc, char** argv) {
    // The units start in order (the design-time framework, the inspector, ours), then the application.
    DsgnIntfInitialization();
    ObjInspInitialization();
    RegisterGadgetEditors();
    Application->Initialize();

    TForm* form = nullptr;
    Application->CreateForm(form); // the main form: closing it ends the program
    form->SetCaption("Gadget workshop");
    form->SetBounds(100, 100, 320, 120);
    auto* gadget = new TGadget(form); // owned by the form, like its controls
    gadget->SetName("Gadget1");
    auto* edit = new TEdit(form);
    edit->SetName("Edit1");
    edit->SetParent(form);
    edit->SetBounds(8, 8, 200, 21);
    auto* button = new TButton(form);
    button->SetName("Button1");
    button->SetParent(form);
    button->SetBounds(8, 40, 100, 25);
    button->SetCaption("Button1");

    TObjectInspector* inspector = NewForm<TObjectInspector>(nullptr);
    inspector->SortByName = true;
    TStringList objects; // the chooser's entries; the inspector copies them
    for (TComponent* c : {static_cast<TComponent*>(gadget), static_cast<TComponent*>(edit),
                          static_cast<TComponent*>(button)})
        objects.AddObject(c->Name(), c);
    inspector->SetObjectList(&objects);
    inspector->Show();

    int result = 0;
    if (argc > 1 && std::strcmp(argv[1], "--quit") == 0) {
        form->Show();
        Application->ProcessMessages();
        std::printf("inspector shows %s\n", std::string(inspector->Caption()).c_str());
        result = inspector->Caption() == "TGadget" ? 0 : 1;
    } else {
        Application->Run();
    }

    // Forms go first, while the registrations they used still exist; then the units close in reverse.
    delete inspector;
    DoneApplication();
    ObjInspFinalization();
    DsgnIntfFinalization();
    return result;
}
