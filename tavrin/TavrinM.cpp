/*
 * Lays out the main form in code and joins each of its clicks to a single inspector window. The
 * constructor makes the components and binds the events, FormCreate then makes the inspector, and
 * FormDestroy frees it. In between, the click handlers share FInspector and use it without a null
 * check, so they may run only after FormCreate and before FormDestroy.
 */
#include "tavrin/TavrinM.h"

namespace tavrin {

TForm1* Form1 = nullptr;

TForm1::TForm1(TComponent* owner) : TForm(owner) {
    // The form's layout; components are made in the order of the form's component list.
    SetName("Form1");
    SetCaption("Form1");
    SetBounds(127, 114, 480, 300);
    Font()->SetName("MS Sans Serif");
    Font()->SetHeight(-11);
    Font()->SetCharset(ANSI_CHARSET);
    Font()->SetColor(clWindowText);
    SetOnCreate(MethodOf<&TForm1::FormCreate>(this));
    SetOnDestroy(MethodOf<&TForm1::FormDestroy>(this));

    // The constructor argument makes the form the owner, which frees the component and lists it in
    // Components; SetParent is a separate step that makes the form the place where it is shown.
    Label1 = new TLabel(this);
    Label1->SetName("Label1");
    Label1->SetParent(this);
    // Bounds before the caption, so that the label still fits its text in the font it really gets.
    Label1->SetBounds(208, 96, 32, 13);
    Label1->SetCaption("Label1");
    Label1->SetOnClick(MethodOf<&TForm1::Label1Click>(this));

    SpeedButton1 = new TSpeedButton(this);
    SpeedButton1->SetName("SpeedButton1");
    SpeedButton1->SetParent(this);
    SpeedButton1->SetCaption("");
    SpeedButton1->SetBounds(224, 8, 89, 25);
    SpeedButton1->SetOnClick(MethodOf<&TForm1::SpeedButton1Click>(this));

    Image1 = new TImage(this);
    Image1->SetName("Image1");
    Image1->SetParent(this);
    Image1->SetBounds(16, 40, 30, 32);
    Image1->SetAutoSize(true);
    Image1->Picture()->Bitmap()->LoadFromResourceName(HInstance, "IMAGE1");
    Image1->SetOnClick(MethodOf<&TForm1::Image1Click>(this));

    Label2 = new TLabel(this);
    Label2->SetName("Label2");
    Label2->SetParent(this);
    Label2->SetBounds(16, 128, 143, 13);
    Label2->SetCaption("Click me to edit component list");
    // Its own font: the form's, in maroon.
    Label2->Font()->Assign(Font());
    Label2->Font()->SetColor(clMaroon);
    Label2->SetParentFont(false);
    Label2->SetOnClick(MethodOf<&TForm1::Label2Click>(this));

    Button1 = new TButton(this);
    Button1->SetName("Button1");
    Button1->SetParent(this);
    Button1->SetCaption("Button1");
    Button1->SetBounds(8, 8, 75, 25);
    // Tab orders 0 to 2 go to the button, the panel and the bitmap button only; labels, images and
    // speed buttons never take the focus.
    Button1->SetTabOrder(TTabOrder(0));
    Button1->SetOnClick(MethodOf<&TForm1::Button1Click>(this));

    Panel1 = new TPanel(this);
    Panel1->SetName("Panel1");
    Panel1->SetParent(this);
    Panel1->SetCaption("Panel1");
    Panel1->SetBounds(96, 8, 121, 65);
    Panel1->SetTabOrder(TTabOrder(1));
    Panel1->SetOnClick(MethodOf<&TForm1::Panel1Click>(this));

    BitBtn1 = new TBitBtn(this);
    BitBtn1->SetName("BitBtn1");
    BitBtn1->SetParent(this);
    BitBtn1->SetCaption("Move Image");
    BitBtn1->SetBounds(272, 56, 75, 25);
    BitBtn1->SetTabOrder(TTabOrder(2));
    BitBtn1->SetOnClick(MethodOf<&TForm1::BitBtn1Click>(this));

    // A dialog is not a visual control, so it gets no parent or bounds, yet being owned it still
    // appears in the list that Label2Click builds.
    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->SetName("OpenDialog1");
}

// Should the form go without its OnDestroy (made bare, never finished), the window still goes with it.
TForm1::~TForm1() = default;

void TForm1::FormCreate(TObject*) {
    // No owner is passed because FInspector alone must free the window; an owning form would free
    // it too, and would list it among its components.
    FInspector.reset(NewForm<TObjectInspector>(nullptr));
    FInspector->SortByName = true;
    FInspector->Show();
    FInspector->BringToFront();
}

void TForm1::FormDestroy(TObject*) {
    // Resetting leaves the pointer null, so the destructor that follows finds nothing left to
    // free.
    FInspector.reset();
}

void TForm1::Label1Click(TObject* sender) {
    // The sender is the clicked control itself, so it goes straight to the inspector; the cast is
    // there because events carry a plain TObject.
    FInspector->Inspect(As<TPersistent>(sender));
}
void TForm1::Button1Click(TObject* sender) {
    FInspector->Inspect(As<TPersistent>(sender));
}
void TForm1::SpeedButton1Click(TObject* sender) {
    FInspector->Inspect(As<TPersistent>(sender));
}
void TForm1::Panel1Click(TObject* sender) {
    FInspector->Inspect(As<TPersistent>(sender));
}
void TForm1::Image1Click(TObject* sender) {
    FInspector->Inspect(As<TPersistent>(sender));
}

void TForm1::Label2Click(TObject*) {
    // The window copies the entries; the list is ours and goes whatever happens.
    auto list = std::make_unique<TStringList>();
    // Each entry pairs a name with a borrowed pointer to its component, in the order the
    // constructor made them.
    for (int i = 0; i < ComponentCount(); ++i)
        list->AddObject(Components(i)->Name(), Components(i));
    FInspector->SetObjectList(list.get());
}

void TForm1::BitBtn1Click(TObject*) {
    // Each click moves the picture 10 pixels right and down, from (16, 40) to (26, 50) and so on.
    // The inspector may be showing these very properties, hence the refresh afterwards.
    Image1->SetLeft(Image1->Left() + 10);
    Image1->SetTop(Image1->Top() + 10);
    FInspector->RefreshValues();
}

} // namespace tavrin
