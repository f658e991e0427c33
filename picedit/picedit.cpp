/*
 * Builds a modal picture dialog, runs it on a copy of a picture and connects it to property
 * editing. A property editor makes a TPictureEditor, gives it the current value and calls Execute,
 * which copies the picture into the dialog, shows it and copies it back only on mrOk. Loading,
 * clearing and pasting change the dialog's FPicture, then invalidate the form and set the buttons,
 * so FormPaint draws the new state. The handlers use FPicture without a test, so they depend on
 * FormCreate having run first.
 */
#include "picedit/picedit.h"

#include "platform/forms/clipbrd.h"

#include <iterator>

namespace tavrin {

// ---------------------------------------------------------------------------------------------------
// The dialog's form.

namespace {

// The filter both file dialogs are given with the form, before Execute replaces it.
constexpr char SFormFilter[] = "All (*.bmp;*.ico;*.emf;*.wmf)|*.bmp;*.ico;*.emf;*.wmf|Bitmaps (*.bmp)|*.bmp|"
                               "Icons (*.ico)|*.ico|Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf";

// The form is both owner, which frees the button, and parent, which shows it; the pointer returned
// is for use, not for deleting.
TButton* NewButton(TPictureEditorDlg* form, const char* name, int left, int top, const char* caption) {
    auto* b = new TButton(form);
    b->SetName(name);
    b->SetParent(form);
    b->SetBounds(left, top, 77, 25);
    b->SetCaption(caption);
    return b;
}

TBitBtn* NewBitBtn(TPictureEditorDlg* form, const char* name, int left, int top, TBitBtnKind kind,
                   const char* caption) {
    auto* b = new TBitBtn(form);
    b->SetName(name);
    b->SetParent(form);
    b->SetBounds(left, top, 77, 25);
    // The kind first: it sets a caption of its own, which the form's replaces.
    b->SetKind(kind);
    b->SetCaption(caption);
    b->SetMargin(2);
    b->SetSpacing(-1);
    return b;
}

} // namespace

TPictureEditorDlg::TPictureEditorDlg(TComponent* owner) : TForm(owner) {
    SetName("PictureEditorDlg");
    SetCaption("图片");
    SetBorderStyle(bsDialog);
    SetBorderIcons(TBorderIcons{biSystemMenu});
    Font()->SetName("宋体");
    Font()->SetHeight(-12);
    Font()->SetCharset(GB2312_CHARSET);
    Font()->SetColor(clBlack);
    SetPosition(poDesigned);
    // Only the position is set here, with the size passed back unchanged; the next line sizes the
    // form by its client area.
    SetBounds(296, 131, Width(), Height());
    SetClientSize(281, 226);
    SetOnCreate(MethodOf<&TPictureEditorDlg::FormCreate>(this));
    SetOnDestroy(MethodOf<&TPictureEditorDlg::FormDestroy>(this));
    SetOnPaint(MethodOf<&TPictureEditorDlg::FormPaint>(this));

    // Components in declared order; the tab order is the form's, not the order of creation.
    Load = NewButton(this, "Load", 192, 12, "打开...");
    Load->SetOnClick(MethodOf<&TPictureEditorDlg::LoadClick>(this));
    Save = NewButton(this, "Save", 192, 45, "保存");
    Save->SetOnClick(MethodOf<&TPictureEditorDlg::SaveClick>(this));
    Clear = NewButton(this, "Clear", 192, 156, "清除");
    Clear->SetOnClick(MethodOf<&TPictureEditorDlg::ClearClick>(this));
    Cancel = NewBitBtn(this, "Cancel", 101, 192, bkCancel, "取消");
    OK = NewBitBtn(this, "OK", 10, 192, bkOK, "确定");
    HelpBtn = NewBitBtn(this, "HelpBtn", 192, 192, bkHelp, "帮助");

    OpenDialog = new TOpenPictureDialog(this);
    OpenDialog->SetName("OpenDialog");
    OpenDialog->SetFilter(SFormFilter);
    SaveDialog = new TSavePictureDialog(this);
    SaveDialog->SetName("SaveDialog");
    SaveDialog->SetFilter(SFormFilter);

    btnCopy = NewButton(this, "btnCopy", 193, 77, "拷贝");
    btnCopy->SetOnClick(MethodOf<&TPictureEditorDlg::btnCopyClick>(this));
    Button2 = NewButton(this, "Button2", 193, 110, "粘贴");
    Button2->SetOnClick(MethodOf<&TPictureEditorDlg::Button2Click>(this));

    Shape1 = new TShape(this);
    Shape1->SetName("Shape1");
    Shape1->SetParent(this);
    Shape1->SetBounds(9, 13, 172, 169);
    // The clear brush leaves the inside of the frame unfilled, so the picture that FormPaint draws
    // on the form behind it stays visible.
    Shape1->Brush()->SetStyle(bsClear);

    // Tab orders last, lowest first: each setting moves the others, so earlier ones would not hold.
    TWinControl* tabbed[] = {OK, Cancel, Load, Save, Clear, HelpBtn, btnCopy, Button2};
    for (int i = 0; i < int(std::size(tabbed)); ++i)
        tabbed[i]->SetTabOrder(TTabOrder(i));

    SetActiveControl(OK);
}

void TPictureEditorDlg::FormCreate(TObject*) {
    SetHelpContext(hcDPictureEditor);
    FPicture = std::make_unique<TPicture>();
    // Clear keeps its enabled state until Execute sets both.
    Save->SetEnabled(false);
}

void TPictureEditorDlg::FormDestroy(TObject*) {
    FPicture.reset();
}

void TPictureEditorDlg::UpdateButtons() {
    // The graphic is tested, not the TPicture, which exists even when it holds nothing.
    bool has = FPicture->Graphic() != nullptr;
    Save->SetEnabled(has);
    Clear->SetEnabled(has);
}

TRect TPictureEditorDlg::PreviewRect(const TRect& frame, int w, int h) {
    const int fw = frame.Width(), fh = frame.Height();
    // A 100 x 69 picture in a 172 x 169 frame keeps its size and is moved in by (172 - 100) / 2 =
    // 36 and (169 - 69) / 2 = 50.
    if (w <= fw && h <= fh)
        return Bounds(frame.Left + (fw - w) / 2, frame.Top + (fh - h) / 2, w, h);
    // The side that overflows in proportion is the one that fits the frame; comparing only the
    // picture's own sides would let a picture a little wider than high come out taller than the frame.
    TRect r = frame;
    // Cross-multiplied in 64 bits, so large sizes do not overflow and no fraction is lost. In a
    // 172 x 169 frame a 344 x 200 picture is limited by width and becomes 172 x 100. One of 340 x
    // 338 is limited by height, though wider than high, and becomes 170 x 169; fitted by width it
    // would be 171 high.
    if (int64_t(w) * fh > int64_t(h) * fw)
        r.Bottom = r.Top + MulDiv(h, fw, w);
    else
        r.Right = r.Left + MulDiv(w, fh, h);
    return r;
}

void TPictureEditorDlg::FormPaint(TObject*) {
    TCanvas* c = Canvas();
    c->Brush()->SetColor(Color());
    const TRect frame = Rect(Shape1->Left(), Shape1->Top(), Shape1->Left() + Shape1->Width(),
                             Shape1->Top() + Shape1->Height());
    const int w = FPicture->Width(), h = FPicture->Height();
    // Returning here also keeps the drawing calls below from being given a null graphic.
    if (w <= 0) {
        const std::string text = SNone;
        c->TextOut(frame.Left + (frame.Width() - c->TextWidth(text)) / 2,
                   frame.Top + (frame.Height() - c->TextHeight(text)) / 2, text);
        return;
    }
    const TRect r = PreviewRect(frame, w, h);
    // PreviewRect gave back the picture's own size, so it is drawn without scaling.
    if (r.Width() == w && r.Height() == h)
        c->Draw(r.Left, r.Top, FPicture->Graphic());
    else
        c->StretchDraw(r, FPicture->Graphic());
}

void TPictureEditorDlg::LoadClick(TObject*) {
    // A cancelled file dialog changes nothing.
    if (!OpenDialog->Execute()) return;
    // A file that does not load raises here and leaves picture and buttons as they were.
    FPicture->LoadFromFile(OpenDialog->FileName());
    // The preview is painted by the form itself, not by a control, so the form has to be repainted
    // to show the new picture.
    Invalidate();
    UpdateButtons();
}

void TPictureEditorDlg::SaveClick(TObject*) {
    TGraphic* graphic = FPicture->Graphic();
    if (!graphic) return;
    // The graphic's own class decides what it can be saved as.
    TGraphicClass graphicClass = graphic->ClassType();
    // Replaces the extension and filter that Execute took from the edited property's class, which
    // may be broader than the class of the graphic now held.
    SaveDialog->SetDefaultExt(GraphicExtension(graphicClass));
    SaveDialog->SetFilter(GraphicFilter(graphicClass));
    if (SaveDialog->Execute()) FPicture->SaveToFile(SaveDialog->FileName());
}

void TPictureEditorDlg::ClearClick(TObject*) {
    // Clears only the working copy; the caller's picture follows if the dialog closes with OK.
    FPicture->SetGraphic(nullptr);
    Invalidate();
    Save->SetEnabled(false);
    Clear->SetEnabled(false);
}

void TPictureEditorDlg::btnCopyClick(TObject*) {
    Clipboard()->Assign(FPicture.get());
}

void TPictureEditorDlg::Button2Click(TObject*) {
    // Without a picture on the clipboard this raises and the picture stays as it was.
    FPicture->Assign(Clipboard());
    Invalidate();
    // A pasted picture can be saved and cleared like a loaded one.
    UpdateButtons();
}

// ---------------------------------------------------------------------------------------------------
// TPictureEditor

TPictureEditor::TPictureEditor(TComponent* owner)
    : TComponent(owner), FPicture(std::make_unique<TPicture>()) {
    // The dialog is made once and owned by this component, so repeated calls of Execute share it.
    FDialog = NewForm<TPictureEditorDlg>(this);
    FGraphicClass = TGraphic::StaticClass();
}

// The dialog goes later, with the owned components in the base destructor; it has a picture of its
// own, so it does not miss this one.
TPictureEditor::~TPictureEditor() {
    FPicture.reset();
}

void TPictureEditor::SetPicture(TPicture* value) {
    FPicture->Assign(value);
}

bool TPictureEditor::Execute() {
    // Starting from FPicture again on each run drops whatever an earlier, cancelled run left in
    // the dialog.
    FDialog->FPicture->Assign(FPicture.get());
    const TOpenOptions options{ofHideReadOnly, ofShowHelp, ofFileMustExist};
    const std::string ext = GraphicExtension(FGraphicClass);
    const std::string filter = GraphicFilter(FGraphicClass);
    FDialog->OpenDialog->SetOptions(options);
    FDialog->OpenDialog->SetDefaultExt(ext);
    FDialog->OpenDialog->SetFilter(filter);
    FDialog->OpenDialog->SetHelpContext(hcDOpenPicture);
    FDialog->SaveDialog->SetOptions(options);
    FDialog->SaveDialog->SetDefaultExt(ext);
    FDialog->SaveDialog->SetFilter(filter);
    FDialog->SaveDialog->SetHelpContext(hcDSavePicture);
    // The buttons are set before showing because the dialog was created before it had a picture,
    // and a dialog used again still has the button states of its last run.
    const bool has = FPicture->Graphic() != nullptr;
    FDialog->Save->SetEnabled(has);
    FDialog->Clear->SetEnabled(has);
    // Any result but mrOk, such as Cancel, leaves FPicture untouched.
    const bool ok = FDialog->ShowModal() == mrOk;
    if (ok) FPicture->Assign(FDialog->FPicture.get());
    return ok;
}

// ---------------------------------------------------------------------------------------------------
// Property editors.

namespace {

// A class property's ordinal value carries the object's address; the cast goes through intptr_t to
// match the width of a pointer.
TObject* ObjectOfOrd(int64_t ord) {
    return reinterpret_cast<TObject*>(static_cast<intptr_t>(ord));
}

int64_t OrdOfObject(TObject* obj) {
    return static_cast<int64_t>(reinterpret_cast<intptr_t>(obj));
}

// Needs an object: callers test for null first.
std::string ClassNameInParentheses(TObject* obj) {
    return "(" + std::string(obj->ClassName()) + ")";
}

} // namespace

void TPictureProperty::Edit() {
    auto editor = std::make_unique<TPictureEditor>(nullptr);
    TObject* current = ObjectOfOrd(GetOrdValue());
    // A value that is not a TPicture is treated as no picture.
    editor->SetPicture(Is<TPicture>(current) ? static_cast<TPicture*>(current) : nullptr);
    // The picture passed on belongs to the editor, which is freed when Edit returns, so the
    // property's setter must copy it and not keep the pointer.
    if (editor->Execute()) SetOrdValue(OrdOfObject(editor->Picture()));
}

TPropertyAttributes TPictureProperty::GetAttributes() const {
    return {paDialog};
}

std::string TPictureProperty::GetValue() const {
    TObject* current = ObjectOfOrd(GetOrdValue());
    auto* picture = Is<TPicture>(current) ? static_cast<TPicture*>(current) : nullptr;
    if (!picture || !picture->Graphic()) return SNone;
    return ClassNameInParentheses(picture->Graphic());
}

void TPictureProperty::SetValue(const std::string& value) {
    if (value.empty()) SetOrdValue(0);
}

void TGraphicProperty::Edit() {
    auto editor = std::make_unique<TPictureEditor>(nullptr);
    // The class comes from the property's declared type, not from its present value, so the limit
    // also holds while the property is empty.
    TGraphicClass graphicClass = GetPropType()->ClassType;
    editor->SetGraphicClass(graphicClass);
    // With several objects selected, the dialog starts from the graphic of the first.
    TObject* current = GetObjectValueAt(0);
    editor->Picture()->SetGraphic(Is<TGraphic>(current) ? static_cast<TGraphic*>(current) : nullptr);
    if (!editor->Execute()) return;
    TGraphic* graphic = editor->Picture()->Graphic();
    // The file filters alone do not ensure the class, since a paste can bring in another kind of
    // graphic; it is therefore tested after OK and before anything is written.
    if (graphic && !graphic->InheritsFrom(graphicClass))
        throw Exception(Format(SInvalidPropertyFormat, {std::string(graphic->ClassName())}));
    // A picture cleared and then confirmed gives a null graphic here, so 0 is written.
    SetOrdValue(OrdOfObject(graphic));
}

TPropertyAttributes TGraphicProperty::GetAttributes() const {
    return {paDialog};
}

std::string TGraphicProperty::GetValue() const {
    TObject* current = GetObjectValueAt(0);
    auto* graphic = Is<TGraphic>(current) ? static_cast<TGraphic*>(current) : nullptr;
    if (!graphic || graphic->Empty()) return SNone;
    return ClassNameInParentheses(graphic);
}

void TGraphicProperty::SetValue(const std::string& value) {
    if (value.empty()) SetOrdValue(0);
}

// Meant to be called for one property after another: a match, with case ignored, opens its editor
// and sets Continue to false, while any other name leaves Continue as it came.
void TGraphicEditor::EditProperty(TPropertyEditor* editor, bool& Continue, bool&) {
    const std::string name = editor->GetName();
    if (SameText(name, "PICTURE") || SameText(name, "IMAGE")) {
        editor->Edit();
        Continue = false;
    }
}

} // namespace tavrin
