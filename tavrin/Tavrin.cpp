// The demonstration host: the units start in the order the program uses them (the design-time
// framework, then the inspector's registrations, before any window exists), then the application is
// initialised and the main form runs the program; the units close in the reverse order once the forms
// are gone.
#include "objinsp/registrations.h"
#include "platform/designer/startup.h"
#include "platform/forms/forms.h"
#include "tavrin/TavrinM.h"

using namespace tavrin;

int main() {
    DsgnIntfInitialization();
    ObjInspInitialization();
    Application->Initialize();
    Application->CreateForm(Form1);
    Application->Run();
    // The main form's FormDestroy frees the inspector while the registrations it used still exist.
    DoneApplication();
    ObjInspFinalization();
    DsgnIntfFinalization();
    return 0;
}
