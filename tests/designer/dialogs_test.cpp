// The dialog editors: colour, font and media file. Each opens its dialog through the dialog service at
// the current value and writes the result to every selected object on OK, and nothing on Cancel.
#include "tests/designer/fixtures.h"

using namespace tavrin;

namespace dtest {
namespace {

// Two controls for a multiple selection, a media player, a designer that counts change notices,
// and dialogs that answer from preset fields and record what they were given.
class Dialogs : public DesignerTest {
protected:
    TTestControl a;
    TTestControl b;
    TTestMediaPlayer player;
    TRuntimeDesigner designer;
    TFakeDialogs dialogs;
};

TEST_F(Dialogs, ColourDialogStartsAtTheCurrentColour) {
    // Puts the fake dialogs in place for the length of the test. The test without a scope gets the
    // "no dialogs" error instead.
    TDialogScope scope(&dialogs);
    a.Color = clWindow;
    auto color = EditorOf({&a, &b}, "Color", &designer);
    ASSERT_NE(color, nullptr);
    color->Edit();
    EXPECT_EQ(dialogs.GivenColor, clWindow);
    EXPECT_EQ(a.Color, clRed);
    EXPECT_EQ(b.Color, clRed);
    // Two objects were written, but one edit gives one notice.
    EXPECT_EQ(designer.ModifiedCount, 1);

    dialogs.Ok = false;
    // A different choice from before, so a result wrongly written on Cancel would turn the
    // controls blue.
    dialogs.ChosenColor = clBlue;
    color->Edit();
    EXPECT_EQ(a.Color, clRed);
    EXPECT_EQ(designer.ModifiedCount, 1);
    // The cancelled dialog did run, so the unchanged colour comes from Cancel and not from a
    // dialog that never opened.
    EXPECT_EQ(dialogs.Runs, 2);
}

// Cancel comes first here, while the two fonts still differ, so any early write to either would be
// seen.
TEST_F(Dialogs, FontDialogEditsACopyAndWritesItToEveryObject) {
    TDialogScope scope(&dialogs);
    a.Font()->Name = "Arial";
    a.Font()->Style = {fsBold};
    b.Font()->Name = "Times";
    auto font = EditorOf({&a, &b}, "Font", &designer);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(AttrTextOf(font->GetAttributes()), "SubProperties,Dialog,MultiSelect,ReadOnly");

    dialogs.Ok = false;
    font->Edit();
    EXPECT_EQ(dialogs.GivenFontName, "Arial"); // the first object's font
    EXPECT_NE(dialogs.GivenFont, a.Font());    // a copy: Cancel leaves the font alone
    EXPECT_EQ(a.Font()->Name, "Arial");
    EXPECT_EQ(b.Font()->Name, "Times");
    EXPECT_EQ(designer.ModifiedCount, 0);

    dialogs.Ok = true;
    font->Edit();
    for (TTestControl* control : {&a, &b}) {
        EXPECT_EQ(control->Font()->Name, "Courier");
        EXPECT_EQ(control->Font()->Size, 20);
        // The dialog picks a name and a size. Bold was set on the first font alone, so finding it
        // on the second shows that the whole edited copy was written.
        EXPECT_EQ(control->Font()->Style, (TFontStyles{fsBold})); // from the first object's font
    }
    // The contents are copied; each control keeps a font object of its own.
    EXPECT_NE(a.Font(), b.Font());
    EXPECT_EQ(designer.ModifiedCount, 1);
}

TEST_F(Dialogs, MediaFileDialogStartsAtTheCurrentNameWithTheMediaFilter) {
    TDialogScope scope(&dialogs);
    player.FileName = "/old/song.mid";
    auto fileName = EditorOf({&player}, "FileName", &designer);
    ASSERT_NE(fileName, nullptr);
    ASSERT_EQ(fileName->ClassType(), TMPFilenameProperty::StaticClass());
    fileName->Edit();
    EXPECT_EQ(dialogs.GivenFile, "/old/song.mid");
    EXPECT_EQ(dialogs.GivenFilter, "All files (*.*)|*.*|Wave files (*.wav)|*.wav|Midi files (*.mid)|*.mid|"
                                   "Video for Windows (*.avi)|*.avi");
    EXPECT_EQ(player.FileName, "/media/clip.avi");
    EXPECT_EQ(designer.ModifiedCount, 1);

    dialogs.Ok = false;
    dialogs.ChosenFile = "/other.wav";
    // A new choice, so a write after Cancel could not hide behind the name already stored.
    fileName->Edit();
    EXPECT_EQ(player.FileName, "/media/clip.avi");
    EXPECT_EQ(designer.ModifiedCount, 1);
}

// Makes no TDialogScope, so the editor finds no service: it must fail with a message and leave the
// colour at its default.
TEST_F(Dialogs, WithoutAServiceTheDialogEditorsSaySo) {
    auto color = EditorOf({&a}, "Color", &designer);
    EXPECT_EQ(MessageOf([&] { color->Edit(); }),
              "No dialogs are available: the design-time framework has not been started");
    EXPECT_EQ(a.Color, clBtnFace);
    EXPECT_EQ(designer.ModifiedCount, 0);
}

TEST_F(Dialogs, TheFontNameListComesFromTheProvider) {
    TTestControl control;
    auto font = EditorOf({&control}, "Font");
    std::unique_ptr<TPropertyEditor> name;
    // Moving the wanted editor out keeps it alive when the loop ends and the rest of the list is
    // destroyed.
    for (auto& sub : SubEditorsOf(*font))
        if (sub->GetName() == "Name") name = std::move(sub);
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(ValuesOf(*name).empty()); // no provider: no names
    SetFontNamesProvider([](const TGetStrProc& proc) {
        proc("文泉驿");
        proc("DejaVu Sans");
    });
    EXPECT_EQ(ValuesOf(*name), (std::vector<std::string>{"文泉驿", "DejaVu Sans"}));
    // The provider is shared state outside the fixture, so it is cleared before the test ends. The
    // list is then empty again, which shows that the editor asks anew each time and keeps no copy.
    SetFontNamesProvider(nullptr);
    EXPECT_TRUE(ValuesOf(*name).empty());
}

} // namespace
} // namespace dtest
