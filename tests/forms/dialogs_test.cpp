// The common dialogs: filters in the dialog's form, real Qt dialogs driven as a user would (typing a
// name, choosing a colour or a font, OK or Cancel), the picture preview and the modal-run hook answering
// instead.
#include "platform/forms/dialogs.h"
#include "platform/graphics/qtcolors.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace tavrin;

namespace {

namespace fs = std::filesystem;

// A folder of its own for the files a test offers the dialog.
class TempDir {
public:
    // The process id keeps test programs running side by side apart, and the counter keeps folders
    // made within one process apart.
    TempDir() {
        static int counter = 0;
        Path = fs::temp_directory_path() /
               ("tavrin-dialogs-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::create_directories(Path);
    }
    // The error_code overload reports failure without throwing, as a destructor must not throw; a
    // folder that cannot be removed is left behind.
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(Path, ec);
    }
    std::string File(const std::string& name) const { return (Path / name).string(); }
    // The stream is a temporary, so it is flushed and closed at the end of its statement, before
    // the path is handed out for reading. Binary mode writes the text byte for byte.
    std::string WriteText(const std::string& name, const std::string& text) const {
        std::ofstream(File(name), std::ios::binary) << text;
        return File(name);
    }
    fs::path Path;
};

// sendEvent delivers at once, so whatever the key causes, such as the dialog closing, has happened
// on return. The widget must outlive the press, because the release goes to it as well.
void SendKey(QWidget* w, int key, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &release);
}

// Types into the widget key by key, as a user would.
void TypeText(QWidget* w, const QString& text) {
    // Qt's key codes for letters are those of the capitals, while the text carries the case
    // actually typed: 'p' is sent as key 0x50 with text "p".
    for (QChar c : text)
        SendKey(w, c.isLetter() ? int(c.toUpper().unicode()) : int(c.unicode()), QString(c));
}

// Used when a dialog of the wrong type came up: without the reject its modal loop would keep
// running and the test would hang.
void CloseStrayDialogs() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();
}

// Runs `execute` (which shows a dialog of type D modally); once the dialog is up, `drive` acts on it as
// the user and must close it.
template <class D>
bool DriveDialog(const std::function<bool()>& execute, const std::function<void(D&)>& drive) {
    // The timer has to be set before execute() blocks in the dialog's own event loop, where it
    // then fires. The lambda holds references to this call's arguments, so execute must not return
    // before running that loop.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "the dialog did not come up";
            CloseStrayDialogs();
            return;
        }
        drive(*dialog);
        // A failed ASSERT inside drive returns from drive alone and may leave the dialog open.
        // Rejecting it here lets execute() return, so the test fails instead of hanging.
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the dialog is still open";
            dialog->reject();
        }
    });
    return execute();
}

// Gives null when the dialog has no button box or the box lacks that button.
QPushButton* StandardButton(QDialog& d, QDialogButtonBox::StandardButton which) {
    auto* box = d.findChild<QDialogButtonBox*>();
    return box ? box->button(which) : nullptr;
}

// All handlers append to one list, so a test can check the order of events as well as their
// number.
struct TEventRecorder {
    std::vector<std::string> Seen;
    void Shown(TObject*) { Seen.push_back("show"); }
    void Closed(TObject*) { Seen.push_back("close"); }
    void Failed(TObject*, Exception& e) { Seen.push_back("error: " + e.Message()); }
};

// Installs a modal-run hook for one test and takes it away afterwards.
class HookedDialogs : public ::testing::Test {
protected:
    // Call it once per test: a second call would put the first hook into Previous, and TearDown
    // would then restore that one instead of the hook from before the test.
    void Answer(TModalRunHook hook) { Previous = SetModalRunHook(std::move(hook)); }
    // The hooks capture locals of the test body by reference, so they have to be gone before a
    // later test shows a dialog.
    void TearDown() override { SetModalRunHook(std::move(Previous)); }
    TModalRunHook Previous;
};

// ---------------------------------------------------------------------------------------------------

struct TFilterCase {
    const char* Filter;
    std::vector<std::string> NameFilters;
};

class FilterConversion : public ::testing::TestWithParam<TFilterCase> {};

TEST_P(FilterConversion, GivesTheDialogsNameFilters) {
    EXPECT_EQ(FilterToNameFilters(GetParam().Filter), GetParam().NameFilters);
}

// The cases fix these rules: masks become separated by spaces instead of semicolons, and *.*
// becomes *. Masks in the text's brackets are not repeated when they match, but "Media (*.wav)"
// with two masks gets a second pair of brackets, as does text whose brackets hold plain words. A
// text without masks is dropped, whether at the end or in the middle, and an empty filter gives an
// empty list.
INSTANTIATE_TEST_SUITE_P(
    Filters, FilterConversion,
    ::testing::Values(TFilterCase{"Bitmaps (*.bmp)|*.bmp|All (*.*)|*.*", {"Bitmaps (*.bmp)", "All (*)"}},
                      TFilterCase{"All (*.bmp;*.ico;*.emf;*.wmf)|*.bmp;*.ico;*.emf;*.wmf|Icons (*.ico)|*.ico",
                                  {"All (*.bmp *.ico *.emf *.wmf)", "Icons (*.ico)"}},
                      TFilterCase{"Text files|*.txt", {"Text files (*.txt)"}},
                      TFilterCase{"Pictures (every kind)|*.bmp;*.ico",
                                  {"Pictures (every kind) (*.bmp *.ico)"}},
                      TFilterCase{"Media (*.wav)|*.wav; *.mid", {"Media (*.wav) (*.wav *.mid)"}},
                      TFilterCase{"Wave|*.wav|Dangling text", {"Wave (*.wav)"}}, TFilterCase{"", {}},
                      TFilterCase{"No masks||Bitmaps|*.bmp", {"Bitmaps (*.bmp)"}}));

// ---------------------------------------------------------------------------------------------------
// The real file dialog.

struct TTypedName {
    const char* Typed;
    const char* Chosen;
    // Whether ofExtensionDifferent is expected among the options after the dialog closes.
    bool ExtensionDifferent;
};

class TypedFileName : public ::testing::TestWithParam<TTypedName> {};

TEST_P(TypedFileName, ComesBackWithTheDefaultExtensionWhereItHasNone) {
    TempDir dir;
    TSaveDialog dialog;
    dialog.SetFilter("Bitmaps (*.bmp)|*.bmp|All (*.*)|*.*");
    // The index counts from 1, so 2 is the "All" filter. It names no extension, so a .bmp added to
    // the typed name has to come from the default extension.
    dialog.SetFilterIndex(2);
    dialog.SetDefaultExt("bmp");
    dialog.SetInitialDir(dir.Path.string());
    // What the dialog shows is copied out here and compared after it has closed, so a mismatch
    // cannot keep it from being driven to its end.
    QStringList shownFilters;
    QString shownFilter, shownDir;
    bool ok = DriveDialog<QFileDialog>([&] { return dialog.Execute(); },
                                       [&](QFileDialog& d) {
                                           shownFilters = d.nameFilters();
                                           shownFilter = d.selectedNameFilter();
                                           shownDir = d.directory().absolutePath();
                                           // This is the object name Qt gives the name field in
                                           // its own file dialog; a native system dialog would
                                           // have no such child to find.
                                           auto* edit = d.findChild<QLineEdit*>("fileNameEdit");
                                           ASSERT_NE(edit, nullptr);
                                           edit->setFocus();
                                           TypeText(edit, GetParam().Typed);
                                           SendKey(edit, Qt::Key_Return);
                                       });
    EXPECT_EQ(shownFilters, QStringList({"Bitmaps (*.bmp)", "All (*)"}));
    EXPECT_EQ(shownFilter, "All (*)");
    EXPECT_EQ(shownDir.toStdString(), dir.Path.string());
    ASSERT_TRUE(ok);
    EXPECT_EQ(dialog.FileName(), dir.File(GetParam().Chosen));
    // The list of files is filled for a single choice too, with the same full path as FileName.
    ASSERT_EQ(dialog.Files()->Count(), 1);
    EXPECT_EQ(dialog.Files()->Strings(0), dialog.FileName());
    EXPECT_EQ(dialog.FilterIndex(), 2);
    // The flag is a result: the dialog was not given it, and Execute puts it into Options when the
    // chosen extension is not the default one.
    EXPECT_EQ(dialog.Options().Contains(ofExtensionDifferent), GetParam().ExtensionDifferent);
}

// An existing extension is kept, and only one other than the default raises the flag. The
// comparison ignores case, so SHOUT.BMP counts as having the bmp extension.
INSTANTIATE_TEST_SUITE_P(Names, TypedFileName,
                         ::testing::Values(TTypedName{"picture", "picture.bmp", false},
                                           TTypedName{"notes.txt", "notes.txt", true},
                                           TTypedName{"SHOUT.BMP", "SHOUT.BMP", false}));

TEST(FileDialog, StartsAtItsFileNameAndCancelLeavesIt) {
    TempDir dir;
    fs::create_directories(dir.Path / "sub");
    std::string start = (dir.Path / "sub" / "start.bmp").string();
    TOpenDialog dialog;
    dialog.SetFileName(start);
    dialog.SetInitialDir(dir.Path.string()); // a path in FileName wins
    QString shownDir, shownName;
    bool ok = DriveDialog<QFileDialog>([&] { return dialog.Execute(); },
                                       [&](QFileDialog& d) {
                                           shownDir = d.directory().absolutePath();
                                           auto* edit = d.findChild<QLineEdit*>("fileNameEdit");
                                           ASSERT_NE(edit, nullptr);
                                           shownName = edit->text();
                                           // The text is changed before Escape, so a cancelled
                                           // dialog that still wrote its name back would be
                                           // noticed.
                                           edit->setText("other.bmp");
                                           SendKey(edit, Qt::Key_Escape);
                                       });
    EXPECT_FALSE(ok);
    EXPECT_EQ(shownDir.toStdString(), (dir.Path / "sub").string());
    EXPECT_EQ(shownName, "start.bmp");
    EXPECT_EQ(dialog.FileName(), start);
    // Cancelling leaves FileName as it was set, but the list of files stays empty: it holds
    // accepted choices, not the starting name.
    EXPECT_EQ(dialog.Files()->Count(), 0);
}

TEST(FileDialog, HelpButtonAndReadOnlyBoxFollowTheOptions) {
    TempDir dir;
    // The file has to exist because ofFileMustExist is set below; otherwise Return would raise a
    // question instead of closing the dialog.
    std::string existing = dir.WriteText("existing.txt", "text");
    TOpenDialog dialog;
    dialog.SetHelpContext(27000);
    dialog.SetInitialDir(dir.Path.string());
    dialog.SetOptions({ofShowHelp, ofFileMustExist});
    bool ok = DriveDialog<QFileDialog>([&] { return dialog.Execute(); },
                                       [&](QFileDialog& d) {
                                           auto* help = d.findChild<QPushButton*>("HelpButton");
                                           ASSERT_NE(help, nullptr);
                                           // Asking for help must leave the dialog open, as the
                                           // steps that follow still work on it.
                                           help->click();
                                           auto* readOnly = d.findChild<QCheckBox*>("ReadOnlyCheck");
                                           ASSERT_NE(readOnly, nullptr);
                                           // The box starts clear because ofReadOnly is not among
                                           // the options; ticking it has to come back as that
                                           // option after OK.
                                           EXPECT_FALSE(readOnly->isChecked());
                                           readOnly->setChecked(true);
                                           auto* edit = d.findChild<QLineEdit*>("fileNameEdit");
                                           ASSERT_NE(edit, nullptr);
                                           edit->setText("existing.txt");
                                           SendKey(edit, Qt::Key_Return);
                                       });
    EXPECT_EQ(Application->LastHelpCommand(), HELP_CONTEXT);
    EXPECT_EQ(Application->LastHelpData(), 27000);
    ASSERT_TRUE(ok);
    EXPECT_EQ(dialog.FileName(), existing);
    EXPECT_TRUE(dialog.Options().Contains(ofReadOnly));

    // Hidden read-only box and no help button: neither is there.
    dialog.SetOptions({ofHideReadOnly});
    // Both start as true, so the checks below fail if the dialog never comes up and the lambda
    // does not run.
    bool hasHelp = true, hasReadOnly = true;
    DriveDialog<QFileDialog>([&] { return dialog.Execute(); },
                             [&](QFileDialog& d) {
                                 hasHelp = d.findChild<QPushButton*>("HelpButton") != nullptr;
                                 hasReadOnly = d.findChild<QCheckBox*>("ReadOnlyCheck") != nullptr;
                                 d.reject();
                             });
    EXPECT_FALSE(hasHelp);
    EXPECT_FALSE(hasReadOnly);
}

// The dialog's questions come as message boxes through the modal-run hook.
struct TQuestionCase {
    // Becomes the end of the test's name, so it must be unique among the cases and hold only
    // letters, digits and underscores.
    const char* Name;
    bool Save;
    TOpenOptions Options;
    const char* File; // in the test's folder; "existing.bmp" exists
    // What the hook returns for the message box. It plays no part in the cases where no question
    // is expected.
    int Answer;
    const char* Asked; // part of the question, or "" for none
    bool Accepted;
};

// HookedDialogs already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class FileDialogQuestion : public HookedDialogs, public ::testing::WithParamInterface<TQuestionCase> {};

TEST_P(FileDialogQuestion, IsAskedThroughTheHookAndItsAnswerDecides) {
    const TQuestionCase& c = GetParam();
    TempDir dir;
    dir.WriteText("existing.bmp", "BM");
    std::vector<std::string> asked;
    Answer([&](const TModalRun& run) -> std::optional<int> {
        // The hook sees the file dialog's run as well as the message boxes. An empty result
        // declines to answer, so that dialog is really shown and can be driven.
        if (run.Kind != TModalKind::MessageBox) return std::nullopt; // the real file dialog runs
        asked.push_back(run.Text);
        return c.Answer;
    });
    std::unique_ptr<TOpenDialog> dialog(c.Save ? new TSaveDialog : new TOpenDialog);
    dialog->SetInitialDir(dir.Path.string());
    // The plus joins the two sets: the read-only box is kept out of every case without touching
    // the options under test.
    dialog->SetOptions(c.Options + TOpenOptions{ofHideReadOnly});
    bool closed = false;
    bool ok = DriveDialog<QFileDialog>([&] { return dialog->Execute(); },
                                       [&](QFileDialog& d) {
                                           auto* edit = d.findChild<QLineEdit*>("fileNameEdit");
                                           ASSERT_NE(edit, nullptr);
                                           edit->setText(c.File);
                                           SendKey(edit, Qt::Key_Return);
                                           // The key is handled synchronously and the hook answers
                                           // the question at once, so visibility already tells
                                           // here whether the name was accepted. A refused name
                                           // keeps the dialog open, and it then has to be rejected
                                           // by hand.
                                           closed = !d.isVisible();
                                           if (!closed) d.reject();
                                       });
    EXPECT_EQ(closed, c.Accepted);
    EXPECT_EQ(ok, c.Accepted);
    if (*c.Asked) {
        // Stops here unless exactly one question came, since the next checks read asked[0].
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_NE(asked[0].find(c.Asked), std::string::npos) << asked[0];
        // The question has to name the file without its folder. In "nowhere/x.bmp" the slash is at
        // 7, so the part from 8 on is "x.bmp". Without a slash rfind gives npos, and adding 1
        // wraps to 0, which takes the whole name.
        EXPECT_NE(asked[0].find(std::string(c.File).substr(std::string(c.File).rfind('/') + 1)),
                  std::string::npos);
    } else {
        EXPECT_TRUE(asked.empty());
    }
    if (c.Accepted) {
        EXPECT_EQ(dialog->FileName(), dir.File(c.File));
    }
}

// Each question depends on its option: the same missing or existing file goes through unasked when
// the option is absent. For a missing file or path even IDOK does not accept the name, whereas for
// replacing and creating the answer decides between IDYES and IDNO.
INSTANTIATE_TEST_SUITE_P(
    Questions, FileDialogQuestion,
    ::testing::Values(
        TQuestionCase{
            "MissingFileMustExist", false, {ofFileMustExist}, "missing.bmp", IDOK, "File not found", false},
        TQuestionCase{"MissingFileMayBeNamed", false, {}, "missing.bmp", IDOK, "", true},
        TQuestionCase{
            "MissingPath", false, {ofPathMustExist}, "nowhere/x.bmp", IDOK, "Path does not exist", false},
        TQuestionCase{
            "ReplaceRefused", true, {ofOverwritePrompt}, "existing.bmp", IDNO, "already exists", false},
        TQuestionCase{
            "ReplaceAgreed", true, {ofOverwritePrompt}, "existing.bmp", IDYES, "already exists", true},
        TQuestionCase{"ReplaceUnasked", true, {}, "existing.bmp", IDOK, "", true},
        TQuestionCase{"CreateAgreed", true, {ofCreatePrompt}, "new.bmp", IDYES, "does not exist", true},
        TQuestionCase{"CreateRefused", true, {ofCreatePrompt}, "new.bmp", IDNO, "does not exist", false}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------------------------------------------
// The picture preview.

TEST(PictureDialog, PreviewsTheSelectedPictureAndNothingForADamagedFile) {
    TempDir dir;
    TBitmap bitmap;
    bitmap.SetSize(20, 10);
    bitmap.Canvas()->Brush()->SetColor(clRed);
    bitmap.Canvas()->FillRect(Rect(0, 0, 20, 10));
    std::string good = dir.File("good.bmp");
    bitmap.SaveToFile(good);
    // Starts with the letters of a bitmap's signature but has no valid header after them, so the
    // failure comes from reading the contents and not from an unknown extension.
    std::string damaged = dir.WriteText("damaged.bmp", "BM this is not a bitmap");
    TBitmap wide;
    wide.SetSize(300, 100);
    std::string big = dir.File("wide.bmp");
    wide.SaveToFile(big);

    TEventRecorder errors;
    // The handler belongs to the global Application, so the old one is kept for putting back.
    // Recording errors here shows whether a failed preview reports to the application.
    TExceptionEvent previous = Application->OnException;
    Application->OnException = MethodOf<&TEventRecorder::Failed>(&errors);

    TOpenPictureDialog dialog;
    dialog.SetInitialDir(dir.Path.string());
    QStringList filters;
    // The starting values are the opposite of what is expected, so the checks fail if the lambda
    // stops early or does not run.
    bool goodShown = false, damagedShown = true;
    QString goodSize, damagedSize, bigSize;
    QSize bigShown;
    QRgb centre = 0;
    DriveDialog<QFileDialog>([&] { return dialog.Execute(); },
                             [&](QFileDialog& d) {
                                 filters = d.nameFilters();
                                 auto* view = d.findChild<QListView*>("listView");
                                 auto* model = d.findChild<QFileSystemModel*>();
                                 auto* image = d.findChild<QLabel*>("PicturePreview");
                                 auto* size = d.findChild<QLabel*>("PictureSize");
                                 ASSERT_TRUE(view && model && image && size);
                                 // The preview is read right after each selection, so it has to be
                                 // updated before setCurrentIndex returns. The index comes
                                 // straight from the file system model, so the view must use that
                                 // model without a proxy in between.
                                 view->setCurrentIndex(model->index(QString::fromStdString(good)));
                                 QPixmap shown = image->pixmap();
                                 // A picture smaller than the pane is expected at its own size,
                                 // not stretched to fill it.
                                 goodShown = !shown.isNull() && shown.size() == QSize(20, 10);
                                 if (!shown.isNull()) centre = shown.toImage().pixel(10, 5);
                                 goodSize = size->text();
                                 view->setCurrentIndex(model->index(QString::fromStdString(big)));
                                 bigShown = image->pixmap().size();
                                 bigSize = size->text();
                                 // Selected after a picture that did show, so a preview or size
                                 // text left over from the previous selection would be caught.
                                 view->setCurrentIndex(model->index(QString::fromStdString(damaged)));
                                 damagedShown = !image->pixmap().isNull();
                                 damagedSize = size->text();
                                 d.reject();
                             });
    // Has to happen before the test returns, because the installed handler points at the local
    // recorder.
    Application->OnException = previous;

    // The expected list is built from the graphics classes' own filter, so the test follows the
    // formats that GraphicFilter reports.
    QStringList expected;
    for (const std::string& f : FilterToNameFilters(GraphicFilter(TGraphic::StaticClass())))
        expected << QString::fromStdString(f);
    EXPECT_EQ(filters, expected);
    EXPECT_TRUE(goodShown);
    EXPECT_EQ(qRed(centre), 255);
    EXPECT_EQ(qGreen(centre), 0);
    EXPECT_EQ(goodSize, "20 x 10");
    EXPECT_EQ(bigShown, QSize(150, 50)); // shrunk in proportion to fit the pane
    EXPECT_EQ(bigSize, "300 x 100");
    EXPECT_FALSE(damagedShown);
    EXPECT_EQ(damagedSize, "");
    EXPECT_TRUE(errors.Seen.empty());
}

// ---------------------------------------------------------------------------------------------------
// The real colour and font dialogs.

class ColorDialogAnswer : public ::testing::TestWithParam<bool> {};

TEST_P(ColorDialogAnswer, WritesTheColourBackOnOkOnly) {
    bool pressOk = GetParam();
    TColorDialog dialog;
    dialog.SetColor(clBtnFace);
    // Entries are named by slot: ColorA is the first custom colour, index 0 in Qt, and ColorP the
    // sixteenth.
    dialog.CustomColors()->Add("ColorA=FF0000");
    QColor shown, customA, customB;
    bool ok = DriveDialog<QColorDialog>([&] { return dialog.Execute(); },
                                        [&](QColorDialog& d) {
                                            shown = d.currentColor();
                                            // Qt keeps the custom colours per process and not per
                                            // dialog, hence the static calls.
                                            customA = QColorDialog::customColor(0);
                                            customB = QColorDialog::customColor(1);
                                            d.setCurrentColor(QColor(10, 20, 30));
                                            QPushButton* b = StandardButton(
                                                d, pressOk ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
                                            ASSERT_NE(b, nullptr);
                                            b->click();
                                        });
    EXPECT_EQ(shown, ColorToQColor(clBtnFace));
    EXPECT_EQ(customA, QColor(0, 0, 255)); // the number is $BBGGRR
    // A slot without an entry in the list shows as white.
    EXPECT_EQ(customB, QColor(255, 255, 255));
    EXPECT_EQ(ok, pressOk);
    if (pressOk) {
        EXPECT_EQ(dialog.Color(), static_cast<TColor>(RGB(10, 20, 30)));
        // OK writes back every one of the 16 slots, so the list grows from one entry to 16, with
        // ColorA unchanged and the unused ones as FFFFFF. Cancel leaves the single entry as it
        // was.
        EXPECT_EQ(dialog.CustomColors()->Count(), 16);
        EXPECT_EQ(dialog.CustomColors()->Values("ColorA"), "FF0000");
        EXPECT_EQ(dialog.CustomColors()->Values("ColorP"), "FFFFFF");
    } else {
        EXPECT_EQ(dialog.Color(), clBtnFace);
        EXPECT_EQ(dialog.CustomColors()->Count(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(OkAndCancel, ColorDialogAnswer, ::testing::Bool());

// The test program made its own QApplication, as a host does: its style stays, and each dialog the
// layer shows, with every widget inside it, has the classic look.
template <class D>
void ExpectClassicLookInside(const std::function<bool()>& execute) {
    // Remembered so that the check after the dialog shows the classic style was put on the dialog
    // alone and not on the application.
    QString appStyle = QApplication::style()->name();
    int widgets = 0;
    std::vector<std::string> otherStyle; // class names of widgets without the classic style
    QColor button;
    // Starts as true so that the last check fails if the dialog was never examined.
    bool quits = true;
    DriveDialog<D>(execute, [&](D& d) {
        // Drop-down lists are made when first opened: widgets that join a dialog later are covered too.
        for (QComboBox* box : d.template findChildren<QComboBox*>()) {
            box->showPopup();
            box->hidePopup();
        }
        QList<QWidget*> all = d.template findChildren<QWidget*>();
        // findChildren returns descendants only, so the dialog itself has to be added.
        all.push_back(&d);
        for (QWidget* w : all) {
            if (!w->testAttribute(Qt::WA_WState_Polished)) continue; // never shown: its style is not used yet
            ++widgets;
            // Collecting class names makes a failure print which widgets lack the style, instead
            // of only that some do.
            if (w->style()->name().toLower() != "windows") otherStyle.push_back(w->metaObject()->className());
        }
        button = d.palette().color(QPalette::Button);
        quits = d.testAttribute(Qt::WA_QuitOnClose);
        d.reject();
    });
    EXPECT_EQ(QApplication::style()->name(), appStyle);
    // Guards the style check: if every widget were skipped as unpolished, the list of offenders
    // would be empty and prove nothing.
    EXPECT_GT(widgets, 1);
    EXPECT_EQ(otherStyle, std::vector<std::string>{});
    EXPECT_EQ(button, ColorToQColor(clBtnFace));
    // Without WA_QuitOnClose, closing a dialog as the last visible window does not end the host's
    // application.
    EXPECT_FALSE(quits);
}

TEST(DialogLook, EachDialogHasTheClassicLookAndTheApplicationKeepsItsOwn) {
    // Sets a style that is certainly not the classic one, so a dialog that merely inherited the
    // application's style would fail.
    QApplication::setStyle(QStringLiteral("Fusion"));
    TColorDialog color;
    ExpectClassicLookInside<QColorDialog>([&] { return color.Execute(); });
    TFontDialog font;
    ExpectClassicLookInside<QFontDialog>([&] { return font.Execute(); });
    TOpenDialog open;
    ExpectClassicLookInside<QFileDialog>([&] { return open.Execute(); });
    EXPECT_EQ(QApplication::style()->name().toLower(), "fusion");
}

struct TChangeCounter {
    int Count = 0;
    void Changed(TObject*) { ++Count; }
};

TEST(FontDialog, ShowsTheSubstitutedFaceAndKeepsTheNameWhenOnlyTheSizeChanges) {
    TFontDialog dialog;
    dialog.Font()->SetName("MS Sans Serif");
    dialog.Font()->SetSize(8);
    dialog.Font()->SetColor(clMaroon);
    QFont shown;
    bool ok = DriveDialog<QFontDialog>([&] { return dialog.Execute(); },
                                       [&](QFontDialog& d) {
                                           shown = d.currentFont();
                                           // Starts from the font on show, so nothing but the size
                                           // differs when OK is pressed.
                                           QFont f = d.currentFont();
                                           f.setPointSize(12);
                                           d.setCurrentFont(f);
                                           StandardButton(d, QDialogButtonBox::Ok)->click();
                                       });
    EXPECT_EQ(shown.family(), "Liberation Sans");
    EXPECT_EQ(shown.pointSize(), 8);
    ASSERT_TRUE(ok);
    // The dialog displays the face that stands in for this name. As the family was not changed
    // there, the original name has to survive and "Liberation Sans" must not be written back.
    EXPECT_EQ(std::string(dialog.Font()->Name()), "MS Sans Serif");
    EXPECT_EQ(dialog.Font()->Size(), 12);
    // Qt's font dialog has no choice of colour, so the colour has to be carried over from the font
    // as it was.
    EXPECT_EQ(dialog.Font()->Color(), clMaroon);
}

// OK without a change gives the font back as it came, whatever its weight and slant.
class FontDialogUnchanged : public ::testing::TestWithParam<TFontStyles> {};

TEST_P(FontDialogUnchanged, KeepsTheStyleOnOk) {
    TFontDialog dialog;
    dialog.Font()->SetName("MS Sans Serif");
    dialog.Font()->SetSize(8);
    dialog.Font()->SetStyle(GetParam());
    bool ok = DriveDialog<QFontDialog>([&] { return dialog.Execute(); },
                                       [&](QFontDialog& d) { StandardButton(d, QDialogButtonBox::Ok)->click(); });
    ASSERT_TRUE(ok);
    EXPECT_EQ(std::string(dialog.Font()->Name()), "MS Sans Serif");
    EXPECT_EQ(dialog.Font()->Size(), 8);
    EXPECT_EQ(dialog.Font()->Style(), GetParam());
}

// Covers the four combinations of weight and slant, since each of them has to survive the way into
// a QFont and back.
INSTANTIATE_TEST_SUITE_P(Styles, FontDialogUnchanged,
                         ::testing::Values(TFontStyles(), TFontStyles({fsBold}), TFontStyles({fsItalic}),
                                           TFontStyles({fsBold, fsItalic})));

class FontDialogAnswer : public ::testing::TestWithParam<bool> {};

TEST_P(FontDialogAnswer, WritesTheFontBackOnOkOnlyWithOneChangeNotice) {
    bool pressOk = GetParam();
    TFontDialog dialog;
    dialog.Font()->SetName("MS Sans Serif");
    dialog.Font()->SetSize(8);
    TChangeCounter changes;
    // Connected only after the name and size are set, so these two writes are not counted.
    dialog.Font()->OnChange = MethodOf<&TChangeCounter::Changed>(&changes);
    bool ok = DriveDialog<QFontDialog>(
        [&] { return dialog.Execute(); },
        [&](QFontDialog& d) {
            // Name, size, bold and underline all differ from the start. Writing them back one by
            // one would give several notices, while the test allows exactly one.
            QFont f("DejaVu Serif");
            f.setPointSize(14);
            f.setBold(true);
            f.setUnderline(true);
            d.setCurrentFont(f);
            StandardButton(d, pressOk ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        });
    EXPECT_EQ(ok, pressOk);
    if (pressOk) {
        EXPECT_EQ(std::string(dialog.Font()->Name()), "DejaVu Serif");
        EXPECT_EQ(dialog.Font()->Size(), 14);
        EXPECT_EQ(dialog.Font()->Style(), TFontStyles({fsBold, fsUnderline}));
        EXPECT_EQ(changes.Count, 1);
    } else {
        EXPECT_EQ(std::string(dialog.Font()->Name()), "MS Sans Serif");
        EXPECT_EQ(dialog.Font()->Size(), 8);
        EXPECT_TRUE(dialog.Font()->Style().Empty());
        // A cancelled dialog must not even touch the font: writing the same values back with a
        // notice would fail here.
        EXPECT_EQ(changes.Count, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(OkAndCancel, FontDialogAnswer, ::testing::Bool());

// ---------------------------------------------------------------------------------------------------
// The modal-run hook answering.

TEST_F(HookedDialogs, TheHookStandsInForTheUserBetweenOnShowAndOnClose) {
    TOpenDialog dialog;
    dialog.SetFileName("before.bmp");
    TEventRecorder events;
    dialog.SetOnShow(MethodOf<&TEventRecorder::Shown>(&events));
    dialog.SetOnClose(MethodOf<&TEventRecorder::Closed>(&events));
    // The hook captures this by reference, so the single hook installed below accepts on the first
    // run and refuses on the second.
    int answer = 1;
    Answer([&](const TModalRun& run) -> std::optional<int> {
        EXPECT_EQ(run.Kind, TModalKind::Dialog);
        // The hook is given the dialog object itself, which is how it can tell the dialogs apart
        // and set their results.
        EXPECT_EQ(run.Subject, &dialog);
        events.Seen.push_back("hook");
        if (answer) dialog.SetFileName("/chosen/by/hook.bmp");
        // A value, even 0, counts as the user's answer and no real dialog is shown. Execute
        // returns true for 1 and false for 0.
        return answer;
    });
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), "/chosen/by/hook.bmp");
    answer = 0;
    EXPECT_FALSE(dialog.Execute());
    // The second run sets no name, so the one accepted in the first run is still there.
    EXPECT_EQ(dialog.FileName(), "/chosen/by/hook.bmp");
    // OnShow and OnClose surround the hook in both runs, so handlers are called in pairs even when
    // the answer is a refusal.
    EXPECT_EQ(events.Seen, (std::vector<std::string>{"show", "hook", "close", "show", "hook", "close"}));
}

// ---------------------------------------------------------------------------------------------------
// What the inspector sees of each dialog: the property, its kind and its type's name.
struct TPublishedCase {
    TClass Class;
    const char* Property;
    TTypeKind Kind;
    const char* TypeName;
};

class DialogPublished : public ::testing::TestWithParam<TPublishedCase> {};

TEST_P(DialogPublished, HasThePropertyWithItsType) {
    // Looked up on the class and not on an instance, so no dialog has to be created.
    const TPropInfo* p = GetPropInfo(GetParam().Class, GetParam().Property);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->PropType()->Kind, GetParam().Kind);
    EXPECT_EQ(p->PropType()->Name, GetParam().TypeName);
}

// The kind alone does not identify a property: Color and FilterIndex are both tkInteger, and only
// the type name TColor sets the colour apart. Events are listed like other properties, with the
// kind tkMethod.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, DialogPublished,
    ::testing::Values(
        TPublishedCase{TOpenPictureDialog::StaticClass(), "Options", tkSet, "set of TOpenOption"},
        TPublishedCase{TSavePictureDialog::StaticClass(), "Filter", tkLString, "String"},
        TPublishedCase{TSaveDialog::StaticClass(), "FilterIndex", tkInteger, "Integer"},
        TPublishedCase{TOpenDialog::StaticClass(), "HelpContext", tkInteger, "Integer"},
        TPublishedCase{TOpenDialog::StaticClass(), "OnShow", tkMethod, "TNotifyEvent"},
        TPublishedCase{TColorDialog::StaticClass(), "Color", tkInteger, "TColor"},
        TPublishedCase{TColorDialog::StaticClass(), "CustomColors", tkClass, "TStrings"},
        TPublishedCase{TFontDialog::StaticClass(), "Font", tkClass, "TFont"},
        TPublishedCase{TFontDialog::StaticClass(), "Options", tkSet, "set of TFontDialogOption"}));

TEST(DialogPublished, OptionsWrittenThroughTheTypeInformationReachTheDialog) {
    TOpenPictureDialog dialog;
    const TPropInfo* p = GetPropInfo(&dialog, "Options");
    ASSERT_NE(p, nullptr);
    // A set travels through the type information as an ordinal whose bits are its members, hence
    // Bits() on the way in and the cast to uint32_t on the way out.
    SetOrdProp(&dialog, p, TOpenOptions{ofShowHelp, ofFileMustExist}.Bits());
    EXPECT_EQ(dialog.Options(), (TOpenOptions{ofShowHelp, ofFileMustExist}));
    EXPECT_EQ(SetToString(p->PropType(), uint32_t(GetOrdProp(&dialog, p))), "[ofShowHelp,ofFileMustExist]");
}

} // namespace
