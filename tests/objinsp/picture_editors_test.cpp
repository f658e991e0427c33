// Picture and graphic rows as the inspector shows them, their dialog, and the image component editor.
#include "objinsp/window.h"
#include "tests/picedit/support.h"

#include "platform/forms/clipbrd.h"
#include "tests/objinsp/access.h"
#include "tests/picedit/access.h"

using namespace tavrin;

using namespace picedit_test;

namespace {

// Two picture properties, offered in the order of their names: Image before Picture.
class TTwoPictures : public TComponent {
    T_CLASS(TTwoPictures, TComponent)
    static void DeclareProperties(TPublish<TTwoPictures>& p);

public:
    TPicture* Picture() const { return FPicture.get(); }
    // Assign fills the picture the object already owns, so the pointer Picture() hands out stays
    // the same however often the property is written.
    void SetPicture(TPicture* value) { FPicture->Assign(value); }
    TPicture* Image() const { return FImage.get(); }
    void SetImage(TPicture* value) { FImage->Assign(value); }

private:
    std::unique_ptr<TPicture> FPicture = std::make_unique<TPicture>();
    std::unique_ptr<TPicture> FImage = std::make_unique<TPicture>();
};
void TTwoPictures::DeclareProperties(TPublish<TTwoPictures>& p) {
    // Declared against the order of the names, so the test that edits the first picture offered
    // can tell the order of names from that of declaration.
    p.Property("Picture", &TTwoPictures::Picture, &TTwoPictures::SetPicture)
        .Property("Image", &TTwoPictures::Image, &TTwoPictures::SetImage);
}

class TModifiedCount : public TObject {
    T_CLASS(TModifiedCount, TObject)
public:
    // The sender is ignored: the tests ask only how many notices came, and so whether one edit was
    // reported once, twice or not at all.
    void Modified(TObject*) { ++Count; }
    int Count = 0;
};

// An inspector beside a form with an image and a bitmap button. A test selects an object, prepares
// what the user will do with InDialog, then calls Edit on a row's editor, which runs the dialog
// through the Answer hook. Notices counts the changes the inspector reports.
class PictureRows : public HookedRuns {
protected:
    void SetUp() override {
        HookedRuns::SetUp();
        Inspector = NewForm<TObjectInspector>(nullptr);
        Inspector->OnModified = MethodOf<&TModifiedCount::Modified>(&Notices);
        Form = NewForm<TForm>(nullptr);
        Image = new TImage(Form);
        Image->SetName("Image1");
        Image->SetParent(Form);
        // The width of 30 is what later tests look for to see that the image still holds this
        // bitmap.
        Image->Picture()->SetGraphic(SolidBitmap(30, 20).get());
        BitBtn = new TBitBtn(Form);
        BitBtn->SetName("BitBtn1");
        BitBtn->SetParent(Form);
        IcoFile = Dir.Write("g.ico", IconFileBytes(32, 0x00FF00));
    }
    void TearDown() override {
        // The inspector goes before the form, because it may still have the form or one of its
        // components selected.
        delete Inspector;
        delete Form;
        HookedRuns::TearDown();
    }
    // Finds a top-level row of the Properties grid by name, or nullptr when the selection offers
    // none. It searches anew on each call, so a test gets the row of the present selection.
    TPropObject* Row(const std::string& name) const {
        for (int i = 0; i < Peek::TopRows(Peek::PropGrid(Inspector))->Count(); ++i)
            if (Peek::TopRows(Peek::PropGrid(Inspector))->Row(i)->GetPropName() == name)
                return Peek::TopRows(Peek::PropGrid(Inspector))->Row(i);
        return nullptr;
    }
    // Answers the picture dialog's run with what `user` does in it, then with `result`.
    void InDialog(std::function<void(TPictureEditorDlg*)> user, TModalResult result) {
        // `user` and `result` are captured by value because the hook runs later, inside Edit, when
        // InDialog has long returned.
        Answer = [this, user, result](const TModalRun& run) -> std::optional<int> {
            // Modal runs that are no form, and so not the picture dialog, are answered with 1 and
            // never reach `user`.
            if (run.Kind != TModalKind::Form) return 1;
            auto* dlg = As<TPictureEditorDlg>(run.Subject);
            // Filter and extension are noted before `user` acts, so a test can still check them
            // when Edit ends in an exception.
            OpenFilter = dlg->OpenDialog->Filter();
            OpenExt = dlg->OpenDialog->DefaultExt();
            user(dlg);
            return result;
        };
    }
    // Loads IcoFile through the dialog's open dialog.
    void LoadIcon(TPictureEditorDlg* dlg) {
        auto outer = Answer;
        Answer = [this, dlg](const TModalRun&) -> std::optional<int> {
            dlg->OpenDialog->SetFileName(IcoFile);
            return 1;
        };
        // Click runs the open dialog before it returns, so the answer that supplies the file name
        // has to be in place by now.
        dlg->Load->Click();
        Answer = outer;
    }

    TObjectInspector* Inspector = nullptr;
    TModifiedCount Notices;
    TForm* Form = nullptr;
    TImage* Image = nullptr;
    TBitBtn* BitBtn = nullptr;
    TempDir Dir;
    std::string IcoFile;
    std::string OpenFilter, OpenExt;
};

TEST_F(PictureRows, RegisteredEditors) {
    EXPECT_EQ(GetEditorClass(GetPropInfo(Image, "Picture"), TImage::StaticClass()),
              TPictureProperty::StaticClass());
    EXPECT_EQ(GetEditorClass(GetPropInfo(BitBtn, "Glyph"), TBitBtn::StaticClass()),
              TGraphicProperty::StaticClass());
    EXPECT_EQ(GetEditorClass(GetPropInfo(Form, "Icon"), TForm::StaticClass()),
              TGraphicProperty::StaticClass());
    EXPECT_EQ(GetComponentEditor(Image, nullptr)->ClassType(), TGraphicEditor::StaticClass());
    Inspector->Inspect(Image);
    TPropObject* row = Row("Picture");
    ASSERT_NE(row, nullptr);
    // The whole set is compared, so an attribute added beside paDialog fails the test just as a
    // missing one does.
    EXPECT_EQ(Peek::Editor(row)->GetAttributes(), TPropertyAttributes{paDialog});
    Inspector->Inspect(BitBtn);
    ASSERT_NE(Row("Glyph"), nullptr);
    EXPECT_EQ(Peek::Editor(Row("Glyph"))->GetAttributes(), TPropertyAttributes{paDialog});
}

TEST_F(PictureRows, ValueTexts) {
    Inspector->Inspect(Image);
    EXPECT_EQ(Row("Picture")->GetValueText(), "(TBitmap)");
    Image->Picture()->SetGraphic(SolidIcon(32, 0xFF).get());
    // The graphic was replaced directly on the image, without a new Inspect, and the row's text
    // has to follow.
    EXPECT_EQ(Row("Picture")->GetValueText(), "(TIcon)");
    // An empty bitmap is still a graphic of a picture...
    Image->Picture()->SetGraphic(nullptr);
    // Called for its effect, not its result: a picture without a graphic makes itself an empty
    // bitmap here, which turns "(None)" into "(TBitmap)".
    Image->Picture()->Bitmap();
    EXPECT_EQ(Row("Picture")->GetValueText(), "(TBitmap)");
    Image->Picture()->SetGraphic(nullptr);
    EXPECT_EQ(Row("Picture")->GetValueText(), "(None)");
    // ...but a graphic row asks the graphic whether it is empty.
    Inspector->Inspect(BitBtn);
    EXPECT_EQ(Row("Glyph")->GetValueText(), "(None)");
    BitBtn->SetGlyph(SolidBitmap(16, 16).get());
    EXPECT_EQ(Row("Glyph")->GetValueText(), "(TBitmap)");
}

TEST_F(PictureRows, CommittedTextsClearOnlyWhenEmpty) {
    // The button needs a glyph to lose; the image has had its bitmap since SetUp.
    BitBtn->SetGlyph(SolidBitmap(16, 16).get());
    struct {
        TPersistent* Object;
        const char* Row;
        // A function and not a stored flag, because the state is read again after each of the two
        // writes.
        std::function<bool()> Held;
    } cases[] = {
        {Image, "Picture", [this] { return Image->Picture()->Graphic() != nullptr; }},
        {BitBtn, "Glyph", [this] { return !BitBtn->Glyph()->Empty(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Row);
        Inspector->Inspect(c.Object);
        // Both cases share one counter, so it starts again from 0 for each.
        Notices.Count = 0;
        // Text that is not empty is dropped without an exception, a change or a notice; only the
        // empty text below clears the property.
        Row(c.Row)->SetValueText("abc");
        EXPECT_TRUE(c.Held());
        EXPECT_EQ(Notices.Count, 0);
        Row(c.Row)->SetValueText("");
        EXPECT_FALSE(c.Held());
        EXPECT_EQ(Notices.Count, 1);
        EXPECT_EQ(Row(c.Row)->GetValueText(), "(None)");
    }
}

TEST_F(PictureRows, ClearAndOkEmptiesTheImageWithOneNotice) {
    Inspector->Inspect(Image);
    TPicture* before = Image->Picture();
    InDialog(
        [this](TPictureEditorDlg* dlg) {
            EXPECT_EQ(TPicEditTestAccess::Picture(dlg)->Width(), 30); // a copy of the image's picture
            // The dialog holds a graphic of its own, so clearing there cannot touch the image
            // before OK is answered.
            EXPECT_NE(TPicEditTestAccess::Picture(dlg)->Graphic(), Image->Picture()->Graphic());
            dlg->Clear->Click();
        },
        mrOk);
    Peek::Editor(Row("Picture"))->Edit();
    EXPECT_EQ(Count(TModalKind::Form), 1);
    // A picture property takes any graphic class, so the filter is the one for TGraphic itself and
    // there is no single default extension.
    EXPECT_EQ(OpenFilter, GraphicFilter(TGraphic::StaticClass()));
    EXPECT_EQ(OpenExt, "");
    EXPECT_EQ(Image->Picture(), before); // the image keeps its own picture object
    EXPECT_EQ(Image->Picture()->Graphic(), nullptr);
    EXPECT_EQ(Notices.Count, 1);
    EXPECT_EQ(Row("Picture")->GetValueText(), "(None)");
}

TEST_F(PictureRows, CancelChangesNothingAndSendsNoNotice) {
    Inspector->Inspect(Image);
    // Clear empties the dialog's copy alone; with mrCancel that copy is not written back, so the
    // width stays 30.
    InDialog([](TPictureEditorDlg* dlg) { dlg->Clear->Click(); }, mrCancel);
    Peek::Editor(Row("Picture"))->Edit();
    ASSERT_NE(Image->Picture()->Graphic(), nullptr);
    EXPECT_EQ(Image->Picture()->Width(), 30);
    EXPECT_EQ(Notices.Count, 0);
}

TEST_F(PictureRows, GlyphTakesOnlyBitmaps) {
    BitBtn->SetGlyph(SolidBitmap(16, 16).get());
    Inspector->Inspect(BitBtn);
    // An icon confirmed for a bitmap property: the class it has is named, nothing is written.
    InDialog([this](TPictureEditorDlg* dlg) { LoadIcon(dlg); }, mrOk);
    try {
        Peek::Editor(Row("Glyph"))->Edit();
        // Reached only if Edit returns normally: the refusal has to leave Edit as an exception,
        // not just skip the write.
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Format 'TIcon' invalid or incompatible with argument");
    }
    EXPECT_EQ(OpenFilter, "Bitmaps (*.bmp)|*.bmp");
    EXPECT_EQ(OpenExt, "bmp");
    // 16 is the width of the old glyph; the icon that was refused is 32 wide.
    EXPECT_EQ(BitBtn->Glyph()->Width(), 16);
    EXPECT_EQ(Notices.Count, 0);
    // A metafile pasted from the clipboard: refused the same way.
    Clipboard()->Assign(EmptyMetafile(40, 20).get());
    // Button2 pastes, so the dialog now holds the metafile from the clipboard.
    InDialog([](TPictureEditorDlg* dlg) { dlg->Button2->Click(); }, mrOk);
    try {
        Peek::Editor(Row("Glyph"))->Edit();
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Format 'TMetafile' invalid or incompatible with argument");
    }
    EXPECT_EQ(BitBtn->Glyph()->Width(), 16);
    EXPECT_EQ(Notices.Count, 0);
    // Clearing removes the glyph.
    InDialog([](TPictureEditorDlg* dlg) { dlg->Clear->Click(); }, mrOk);
    Peek::Editor(Row("Glyph"))->Edit();
    EXPECT_TRUE(BitBtn->Glyph()->Empty());
    // The two refused edits left the count at 0, so this one notice comes from the clearing alone.
    EXPECT_EQ(Notices.Count, 1);
}

TEST_F(PictureRows, AFormsIconTakesALoadedIcon) {
    Inspector->Inspect(Form);
    ASSERT_NE(Row("Icon"), nullptr);
    // The form has an icon object from the start, but an empty one, and the row reports that as
    // "(None)".
    EXPECT_EQ(Row("Icon")->GetValueText(), "(None)");
    InDialog([this](TPictureEditorDlg* dlg) { LoadIcon(dlg); }, mrOk);
    Peek::Editor(Row("Icon"))->Edit();
    EXPECT_EQ(OpenFilter, "Icons (*.ico)|*.ico");
    EXPECT_EQ(OpenExt, "ico");
    EXPECT_FALSE(Form->Icon()->Empty());
    // The size of the icon file written in SetUp, which shows that the loaded icon arrived.
    EXPECT_EQ(Form->Icon()->Width(), 32);
    EXPECT_EQ(Row("Icon")->GetValueText(), "(TIcon)");
    EXPECT_EQ(Notices.Count, 1);
}

TEST_F(PictureRows, NoPictureRowsInAMultiSelection) {
    auto* second = new TImage(Form);
    second->SetParent(Form);
    // Not deleted here: SetSelection takes the list over.
    auto* list = new TComponentList();
    list->Add(Image);
    list->Add(second);
    Inspector->SetSelection(list);
    // Shows that the two images do share rows, so the missing Picture row below is not just an
    // empty grid.
    EXPECT_NE(Row("Left"), nullptr);
    EXPECT_EQ(Row("Picture"), nullptr);
}

TEST_F(PictureRows, TheImageEditorEditsOnlyTheFirstPictureOffered) {
    TTwoPictures two;
    two.Picture()->SetGraphic(SolidBitmap(5, 5).get());
    two.Image()->SetGraphic(SolidBitmap(6, 6).get());
    InDialog([](TPictureEditorDlg* dlg) { dlg->Clear->Click(); }, mrOk);
    TGraphicEditor* editor = nullptr;
    // Created by class rather than looked up for the component, since TTwoPictures derives from
    // TComponent and not from TImage.
    std::unique_ptr<TComponentEditor> made =
        TComponentEditor::Create(TGraphicEditor::StaticClass(), &two, nullptr);
    // The cast holds because Create was given TGraphicEditor's class; `made` remains the owner.
    editor = static_cast<TGraphicEditor*>(made.get());
    editor->Edit();
    EXPECT_EQ(Count(TModalKind::Form), 1);
    // Image comes first by name although it was declared second. Had the editor gone on to
    // Picture, the count above would be 2 and the bitmap below gone.
    EXPECT_EQ(two.Image()->Graphic(), nullptr);
    EXPECT_NE(two.Picture()->Graphic(), nullptr);
}

TEST_F(PictureRows, TheImageEditorOpensTheImagesPicture) {
    InDialog([](TPictureEditorDlg* dlg) { dlg->Clear->Click(); }, mrOk);
    // Goes through the lookup for the image's class, with no designer and nothing selected in the
    // inspector.
    GetComponentEditor(Image, nullptr)->Edit();
    EXPECT_EQ(Count(TModalKind::Form), 1);
    EXPECT_EQ(Image->Picture()->Graphic(), nullptr);
}

} // namespace
