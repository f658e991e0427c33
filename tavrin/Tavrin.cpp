// The demonstration host: the units start in the order the program uses them, the main form runs the
// program, and the units close in the reverse order once the forms are gone.
#include "objinsp/registrations.h"
#include "platform/designer/startup.h"
#include "platform/forms/forms.h"
#include "tavrin/TavrinM.h"

int main() {
    Application->Initialize();
    DsgnIntfInitialization();
    ObjInspInitialization();
    Application->CreateForm(Form1);
    Application->Run();
    // The main form's FormDestroy frees the inspector while the registrations it used still exist.
    DoneApplication();
    ObjInspFinalization();
    DsgnIntfFinalization();
    return 0;
}
