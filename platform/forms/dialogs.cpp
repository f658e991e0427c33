// The common dialogs over Qt's own (never the desktop's native ones, so that they look and behave the
// same everywhere and tests can drive them).
#include "platform/forms/dialogs.h"

#include "platform/forms/controls_p.h"
#include "platform/graphics/qtcolors.h"
#include "platform/windows/gdi_p.h"
#include "platform/windows/look_p.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace tavrin {

void TCommonDialog::DeclareProperties(TPublish<TCommonDialog>& p) {
    p.Property("Ctl3D", &TCommonDialog::Ctl3D, &TCommonDialog::SetCtl3D)
        .Property("HelpContext", &TCommonDialog::HelpContext, &TCommonDialog::SetHelpContext)
        .Property("OnClose", &TCommonDialog::OnClose, &TCommonDialog::SetOnClose)
        .Property("OnShow", &TCommonDialog::OnShow, &TCommonDialog::SetOnShow);
}

void TOpenDialog::DeclareProperties(TPublish<TOpenDialog>& p) {
    p.Property("DefaultExt", &TOpenDialog::DefaultExt, &TOpenDialog::SetDefaultExt)
        .Property("FileName", &TOpenDialog::FileName, &TOpenDialog::SetFileName)
        .Property("Filter", &TOpenDialog::Filter, &TOpenDialog::SetFilter)
        .Property("FilterIndex", &TOpenDialog::FilterIndex, &TOpenDialog::SetFilterIndex)
        .Property("InitialDir", &TOpenDialog::InitialDir, &TOpenDialog::SetInitialDir)
        .Property("Options", &TOpenDialog::Options, &TOpenDialog::SetOptions)
        .Property("Title", &TOpenDialog::Title, &TOpenDialog::SetTitle);
}

void TColorDialog::DeclareProperties(TPublish<TColorDialog>& p) {
    p.Property("Color", &TColorDialog::Color, &TColorDialog::SetColor)
        .Property("CustomColors", &TColorDialog::CustomColors, &TColorDialog::SetCustomColors)
        .Property("Options", &TColorDialog::Options, &TColorDialog::SetOptions);
}

void TFontDialog::DeclareProperties(TPublish<TFontDialog>& p) {
    p.Property("Font", &TFontDialog::Font, &TFontDialog::SetFont)
        .Property("MaxFontSize", &TFontDialog::MaxFontSize, &TFontDialog::SetMaxFontSize)
        .Property("MinFontSize", &TFontDialog::MinFontSize, &TFontDialog::SetMinFontSize)
        .Property("Options", &TFontDialog::Options, &TFontDialog::SetOptions);
}

namespace {

QString QStr(const std::string& s) {
    // The size is passed along, so a string with a zero byte inside is converted whole instead of
    // being cut there.
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}
std::string StdStr(const QString& s) {
    return s.toUtf8().toStdString();
}

// Qt calls our code from inside its modal loop: nothing may be thrown back through it.
void Guarded(const std::function<void()>& f) {
    // Used for the callbacks Qt makes while exec() runs: the Help button and the check before OK.
    // The exception goes to the application's handler and the caller carries on, so whatever f was
    // to set must hold a sensible value beforehand, as ok does in accept().
    try {
        f();
    } catch (...) {
        if (Application) Application->HandleException(nullptr, std::current_exception());
    }
}

// Folds just A to Z, so "TXT" equals "txt" while accented letters must match byte for byte in
// their UTF-8 form. std::equal is given both ends, so texts of different length are unequal and
// nothing is read past the shorter one.
bool SameAsciiText(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

std::string Trimmed(std::string_view s) {
    // Spaces and tabs count as blank, line breaks do not. Once a non-blank character is found
    // here, the search from the end must find one too, so e needs no check.
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(" \t");
    return std::string(s.substr(b, e - b + 1));
}

// Keeps empty parts, because FilterToNameFilters relies on positions: "a||b" gives "a", "" and
// "b". An empty text gives one empty part, so the result has at least one element.
std::vector<std::string> Split(std::string_view s, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t end = s.find(separator, start);
        parts.emplace_back(
            s.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

// Adds a Help button that asks the application for the dialog's topic.
void AddHelpButton(QDialog& dialog, THelpContext context) {
    // The button joins the box Qt's own dialog already has, so this must run after the dialog has
    // been told not to be native. Without a box no Help button is added.
    auto* box = dialog.findChild<QDialogButtonBox*>();
    if (!box) return;
    QPushButton* help = box->addButton(QDialogButtonBox::Help);
    help->setObjectName("HelpButton");
    // The context number is copied into the handler, so a later change of the property does not
    // affect a dialog already open.
    QObject::connect(box, &QDialogButtonBox::helpRequested, &dialog, [context] {
        Guarded([context] {
            if (Application) Application->HelpContext(context);
        });
    });
}

// ---------------------------------------------------------------------------------------------------
// The picture preview of the picture dialogs.

constexpr int PreviewSize = 150;

void ShowPreview(QLabel* image, QLabel* sizeText, const QString& path) {
    // Cleared before anything can return, so a folder, a vanished file or a picture without a size
    // does not leave the previous file's preview standing.
    image->clear();
    sizeText->clear();
    if (!QFileInfo(path).isFile()) return;
    try {
        TPicture picture;
        picture.LoadFromFile(StdStr(path));
        int w = picture.Width(), h = picture.Height();
        if (w <= 0 || h <= 0) return;
        // Shrunk to fit, in proportion; small pictures keep their size.
        int pw = w, ph = h;
        // The longer side becomes 150 and the other follows, rounded to nearest by adding half the
        // divisor. For 400 x 300, the height is (300 * 150 + 200) / 400 = 113. For 1000 x 2 the
        // division gives 0, which max raises to 1 so the bitmap keeps a height. The product is
        // 64-bit so that large pictures do not overflow it.
        if (pw > PreviewSize || ph > PreviewSize) {
            if (w >= h) {
                pw = PreviewSize;
                ph = std::max(1, int((int64_t(h) * PreviewSize + w / 2) / w));
            } else {
                ph = PreviewSize;
                pw = std::max(1, int((int64_t(w) * PreviewSize + h / 2) / h));
            }
        }
        TBitmap shown;
        shown.SetSize(pw, ph);
        // Painted first so that parts the graphic leaves undrawn show the button face colour
        // instead of whatever a new bitmap holds.
        shown.Canvas()->Brush()->SetColor(clBtnFace);
        shown.Canvas()->FillRect(Rect(0, 0, pw, ph));
        shown.Canvas()->StretchDraw(Rect(0, 0, pw, ph), picture.Graphic());
        // The copy gives the image pixels of its own, since shown is destroyed at the end of this
        // block while the label keeps its pixmap.
        image->setPixmap(QPixmap::fromImage(BitmapImage(shown.Handle()).copy()));
        // The text gives the picture's real size, w and h, not the shrunk pw and ph.
        sizeText->setText(QString("%1 x %2").arg(w).arg(h));
    } catch (...) {
        // A file that is not a picture (or a damaged one) simply has no preview.
        image->clear();
        sizeText->clear();
    }
}

void AddPreview(QFileDialog& dialog) {
    // Relies on Qt's file dialog being laid out as a grid. With another layout the dialog simply
    // opens without a preview.
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (!grid) return;
    // The dialog owns the pane and the pane owns its labels, so nothing here is deleted by hand.
    auto* pane = new QWidget(&dialog);
    auto* column = new QVBoxLayout(pane);
    auto* image = new QLabel(pane);
    image->setObjectName("PicturePreview");
    // Leaves 2 pixels on each side of the largest preview for the frame. The fixed size also keeps
    // the dialog from changing its layout as files of different shapes are picked.
    image->setFixedSize(PreviewSize + 4, PreviewSize + 4);
    image->setAlignment(Qt::AlignCenter);
    image->setFrameShape(QFrame::StyledPanel);
    auto* sizeText = new QLabel(pane);
    sizeText->setObjectName("PictureSize");
    sizeText->setAlignment(Qt::AlignCenter);
    column->addWidget(image);
    column->addWidget(sizeText);
    column->addStretch();
    // columnCount() is one past the last column in use, so the pane gets a new column at the
    // right, in row 1 of the dialog's grid.
    grid->addWidget(pane, 1, grid->columnCount());
    // The pane is the connection's context, so the handler, which holds bare pointers to the
    // labels, is disconnected when the pane is destroyed.
    QObject::connect(&dialog, &QFileDialog::currentChanged, pane,
                     [image, sizeText](const QString& path) { ShowPreview(image, sizeText, path); });
}

// ---------------------------------------------------------------------------------------------------
// The file dialog's own questions (missing file, replace, create) go to the application's message
// box, which the modal-run hook answers like every other modal run.

constexpr char SFileNotFound[] = "%s\nFile not found.\nCheck the file name and try again.";
constexpr char SPathNotFound[] = "%s\nPath does not exist.\nCheck the path and try again.";
constexpr char SFileExists[] = "%s already exists.\nDo you want to replace it?";
// Unlike the two "not found" texts, which are shown with OK alone, this one and SFileExists are
// asked with Yes and No, and a No keeps the dialog open.
constexpr char SCreateFile[] = "%s\nThis file does not exist.\nDo you want to create it?";

// Overrides accept(), the step Qt takes for OK, so that Check can refuse the choice while the
// dialog is still open and the user can correct the name.
class TFileDialogWidget : public QFileDialog {
public:
    explicit TFileDialogWidget(QWidget* owner) : QFileDialog(owner) {}
    // Asked with the chosen files before the dialog closes with OK; false keeps it open.
    std::function<bool(const QStringList&)> Check;

protected:
    void accept() override {
        // These names already carry the default suffix where Qt adds it: with the suffix "txt", a
        // typed "report" is checked as "report.txt", the file that would really be written.
        QStringList files = selectedFiles();
        // A folder typed as the name is entered, as the dialog itself does.
        bool folder = files.size() == 1 && QFileInfo(files.first()).isDir();
        bool ok = true;
        if (Check && !folder && !files.isEmpty()) {
            // Set to false before the guarded call, so that a Check that throws keeps the dialog
            // open instead of accepting files nobody checked.
            ok = false;
            Guarded([&] { ok = Check(files); });
        }
        if (ok) QFileDialog::accept();
    }
};

// Tells (yesNo false) or asks about file; true only for a Yes.
bool Ask(TFormatString question, const QString& file, const std::string& title, bool yesNo) {
    std::string text = Format(question, {StdStr(QDir::toNativeSeparators(file))});
    // With yesNo false the result is false whatever the answer, which lets Check write "return
    // Ask(...)" to tell the user and refuse in one step.
    int answer = Application->MessageBox(text, title, (yesNo ? MB_YESNO : MB_OK) | MB_ICONWARNING);
    return yesNo && answer == IDYES;
}

} // namespace

// ---------------------------------------------------------------------------------------------------

std::optional<bool> TCommonDialog::AskHook() {
    TModalRun run;
    run.Kind = TModalKind::Dialog;
    run.Subject = this;
    // A hook's answer of 0 means cancelled and any other number means OK. No answer gives nullopt,
    // which tells Run to show the real dialog.
    if (std::optional<int> answer = AskModalRunHook(run)) return *answer != 0;
    return std::nullopt;
}

bool TCommonDialog::Run(const std::function<bool()>& runDialog) {
    DoShow();
    std::optional<bool> answer = AskHook();
    if (!answer) {
        // As for a modal form: the mode of the window holding the mouse ends before the dialog takes
        // the input. The button's release goes to the dialog, and a window left holding the capture
        // would take the next press as that release (a double click that opened the dialog).
        if (HWND capture = GetCapture()) SendMessageA(capture, WM_CANCELMODE, 0, 0);
        ReleaseCapture();
    }
    bool ok = answer ? *answer : runDialog();
    DoClose();
    return ok;
}

// ---------------------------------------------------------------------------------------------------

std::vector<std::string> FilterToNameFilters(const std::string& filter) {
    std::vector<std::string> result;
    if (filter.empty()) return result;
    std::vector<std::string> parts = Split(filter, '|');
    // Parts come in pairs of text and masks. The bound i + 1 drops a last text that has no masks,
    // so "Text|*.txt|Rest" gives one filter.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::string text = Trimmed(parts[i]);
        std::vector<std::string> masks;
        for (const std::string& m : Split(parts[i + 1], ';'))
            if (std::string t = Trimmed(m); !t.empty()) masks.push_back(t);
        if (masks.empty()) continue;
        // The dialog reads the masks from the last parentheses of the text, separated by spaces.
        std::string listed;
        for (const std::string& m : masks) {
            if (!listed.empty()) listed += ' ';
            // Qt matches "*.*" literally, which would hide names without a dot, so it is turned
            // into "*".
            listed += m == "*.*" ? "*" : m;
        }
        // Avoids listing the masks twice. In "Text (*.txt)|*.txt" the parentheses hold just what
        // the masks say, so the text is cut to "Text" and the result is "Text (*.txt)". In "Text
        // (old)|*.txt" they differ and stay: "Text (old) (*.txt)". The comparison uses the masks
        // as written, so "All (*.*)|*.*" matches too and becomes "All (*)".
        size_t open = text.rfind('(');
        if (!text.empty() && text.back() == ')' && open != std::string::npos) {
            std::vector<std::string> shown;
            for (const std::string& m :
                 Split(std::string_view(text).substr(open + 1, text.size() - open - 2), ';'))
                if (std::string t = Trimmed(m); !t.empty()) shown.push_back(t);
            if (shown == masks) text = Trimmed(std::string_view(text).substr(0, open));
        }
        result.push_back(text.empty() ? "(" + listed + ")" : text + " (" + listed + ")");
    }
    return result;
}

TOpenDialog::TOpenDialog(TComponent* owner) : TCommonDialog(owner), FFiles(std::make_unique<TStringList>()) {}
TOpenDialog::~TOpenDialog() = default;

void TOpenDialog::SetDefaultExt(const std::string& value) {
    // Stored without its leading dot, so ".txt" and "txt" are the same setting. Execute compares
    // it with QFileInfo::suffix(), which has no dot either.
    FDefaultExt = !value.empty() && value.front() == '.' ? value.substr(1) : value;
}

bool TOpenDialog::Execute() {
    // Everything is set up on a local dialog, and the properties are written after it was
    // accepted, so Cancel leaves FileName, Files, FilterIndex and Options as they were.
    return Run([this] {
        // Owned by the active window, which gets the activation and the keyboard back when it closes.
        TFileDialogWidget dialog(ActiveWindowWidget());
        // Comes before the other settings because Qt then builds its own widgets. The grid layout
        // and the button box that the check box, the preview and the Help button are added to
        // exist just in that form.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        bool save = SaveMode();
        dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        if (save)
            dialog.setFileMode(QFileDialog::AnyFile);
        else if (FOptions.Contains(ofAllowMultiSelect))
            dialog.setFileMode(QFileDialog::ExistingFiles);
        else if (FOptions.Contains(ofFileMustExist))
            dialog.setFileMode(QFileDialog::ExistingFile);
        else
            dialog.setFileMode(QFileDialog::AnyFile);
        // Our own questions replace the dialog's, so that they are answerable (see Check).
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.setOption(QFileDialog::DontResolveSymlinks, FOptions.Contains(ofNoDereferenceLinks));
        std::string title = !FTitle.empty() ? FTitle : save ? std::string("Save As") : std::string("Open");
        dialog.setWindowTitle(QStr(title));
        TOpenOptions options = FOptions;
        // Goes through the files in order and stops at the first refusal, so one bad name among
        // several keeps the dialog open. An existing file can be refused just by the replace
        // question, a missing one by the folder, the must-exist rule or the create question, in
        // that order.
        dialog.Check = [options, save, title](const QStringList& files) {
            for (const QString& file : files) {
                QFileInfo info(file);
                if (info.exists()) {
                    if (save && options.Contains(ofOverwritePrompt) && !Ask(SFileExists, file, title, true))
                        return false;
                    continue;
                }
                if (options.Contains(ofPathMustExist) && !info.absoluteDir().exists())
                    return Ask(SPathNotFound, file, title, false);
                // Several files can only be chosen among those that exist.
                if (!save && (options.Contains(ofFileMustExist) || options.Contains(ofAllowMultiSelect)))
                    return Ask(SFileNotFound, file, title, false);
                if (options.Contains(ofCreatePrompt) && !Ask(SCreateFile, file, title, true)) return false;
            }
            return true;
        };

        QStringList nameFilters;
        for (const std::string& f : FilterToNameFilters(FFilter))
            nameFilters << QStr(f);
        if (!nameFilters.isEmpty()) {
            dialog.setNameFilters(nameFilters);
            // FilterIndex counts from 1 and the list from 0, so 2 selects nameFilters[1]. A value
            // outside the list falls back to the first filter.
            int index = FFilterIndex >= 1 && FFilterIndex <= nameFilters.size() ? FFilterIndex - 1 : 0;
            dialog.selectNameFilter(nameFilters[index]);
        }
        if (!FDefaultExt.empty()) dialog.setDefaultSuffix(QStr(FDefaultExt));

        // FileName first: a path in it decides the folder; InitialDir serves a bare name.
        QString fileName = QStr(FFileName);
        // Set before the name is looked at, so that a folder in FileName, set below, replaces this
        // one.
        if (!FInitialDir.empty()) dialog.setDirectory(QStr(FInitialDir));
        if (fileName.contains('/')) {
            QFileInfo info(fileName);
            dialog.setDirectory(info.absolutePath());
            dialog.selectFile(info.fileName());
        } else if (!fileName.isEmpty()) {
            dialog.selectFile(fileName);
        }

        QCheckBox* readOnly = nullptr;
        // The check box exists just for opening. Where it is not made, readOnly stays null and
        // ofReadOnly keeps its value after OK.
        if (!save && !FOptions.Contains(ofHideReadOnly)) {
            if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
                readOnly = new QCheckBox(QObject::tr("Open as &read-only"), &dialog);
                readOnly->setObjectName("ReadOnlyCheck");
                readOnly->setChecked(FOptions.Contains(ofReadOnly));
                // rowCount() is the first free row, so the box goes below everything and spans the
                // columns there so far. The preview is added afterwards and its column lies
                // outside that span.
                grid->addWidget(readOnly, grid->rowCount(), 0, 1, grid->columnCount());
            }
        }
        if (PicturePreview()) AddPreview(dialog);
        if (FOptions.Contains(ofShowHelp)) AddHelpButton(dialog, HelpContext());

        PrepareLayerDialog(&dialog);
        if (dialog.exec() != QDialog::Accepted) return false;
        QStringList chosen = dialog.selectedFiles();
        if (chosen.isEmpty()) return false;
        FFiles->BeginUpdate();
        FFiles->Clear();
        for (const QString& f : chosen)
            FFiles->Add(StdStr(f));
        FFiles->EndUpdate();
        FFileName = StdStr(chosen.first());
        if (!nameFilters.isEmpty()) {
            // Turns the filter the user left selected back into a number counted from 1. If the
            // text is not in the list, indexOf gives -1 and FilterIndex is kept.
            int index = int(nameFilters.indexOf(dialog.selectedNameFilter()));
            if (index >= 0) FFilterIndex = index + 1;
        }
        if (readOnly) {
            if (readOnly->isChecked())
                FOptions.Include(ofReadOnly);
            else
                FOptions.Exclude(ofReadOnly);
        }
        // Judged by the first file and by what follows its last dot, ignoring case: with "txt",
        // "a.TXT" counts as the same and "a.txt.bak" as different. The option is set or cleared on
        // each OK, so no old result survives.
        if (!SameAsciiText(StdStr(QFileInfo(chosen.first()).suffix()), FDefaultExt))
            FOptions.Include(ofExtensionDifferent);
        else
            FOptions.Exclude(ofExtensionDifferent);
        return true;
    });
}

TOpenPictureDialog::TOpenPictureDialog(TComponent* owner) : TOpenDialog(owner) {
    // This is just the starting filter, and a later SetFilter replaces it.
    SetFilter(GraphicFilter(TGraphic::StaticClass()));
}

// ---------------------------------------------------------------------------------------------------

TColorDialog::TColorDialog(TComponent* owner)
    : TCommonDialog(owner), FCustomColors(std::make_unique<TStringList>()) {}
TColorDialog::~TColorDialog() = default;

bool TColorDialog::Execute() {
    return Run([this] {
        QColorDialog dialog(ActiveWindowWidget());
        dialog.setOption(QColorDialog::DontUseNativeDialog);
        constexpr int customCount = 16;
        // Custom colours the list does not name start white.
        for (int i = 0; i < customCount; ++i) {
            // The list holds lines such as "ColorA=0000FF", with the letters A to P for the 16
            // places. The digits are a COLORREF in hexadecimal, red in the lowest byte, so this
            // one is pure red.
            std::string value = Trimmed(FCustomColors->Values(std::string("Color") + char('A' + i)));
            unsigned rgb = 0xFFFFFF;
            if (!value.empty() && std::sscanf(value.c_str(), "%x", &rgb) != 1) rgb = 0xFFFFFF;
            // Qt keeps custom colours for the whole program, not for one dialog. Setting all 16,
            // the white ones included, keeps colours from an earlier dialog out of this one. The
            // mask drops anything above the three colour bytes.
            QColorDialog::setCustomColor(i, ColorRefToQColor(COLORREF(rgb & 0xFFFFFF)));
        }
        dialog.setCurrentColor(ColorToQColor(FColor));
        if (FOptions.Contains(cdShowHelp)) AddHelpButton(dialog, HelpContext());
        PrepareLayerDialog(&dialog);
        if (dialog.exec() != QDialog::Accepted) return false;
        QColor chosen = dialog.selectedColor();
        FColor = static_cast<TColor>(RGB(chosen.red(), chosen.green(), chosen.blue()));
        FCustomColors->BeginUpdate();
        // The list is rebuilt with all 16 places, so an OK also writes the white ones and drops
        // lines of any other name. The digits are written in the same byte order as they are read
        // above, so an unchanged colour comes back the same.
        FCustomColors->Clear();
        for (int i = 0; i < customCount; ++i) {
            QColor c = QColorDialog::customColor(i);
            // The longest line, such as "ColorP=FFFFFF", takes 13 characters and the closing zero,
            // so 16 is enough.
            char line[16];
            std::snprintf(line, sizeof line, "Color%c=%.6X", char('A' + i),
                          unsigned(RGB(c.red(), c.green(), c.blue())));
            FCustomColors->Add(line);
        }
        FCustomColors->EndUpdate();
        return true;
    });
}

// ---------------------------------------------------------------------------------------------------

namespace {

// The face a font is drawn with at any size (the substitution table's; a bitmap face of one size would
// bind the dialog's size list), at its size in points.
QFont ToQFont(TFont& font) {
    QFont f(QStr(SubstituteFontFace(font.Name())));
    // Qt does not accept a point size of zero or less, so such a size is shown as 1.
    f.setPointSize(std::max(1, font.Size()));
    TFontStyles style = font.Style();
    f.setBold(style.Contains(fsBold));
    f.setItalic(style.Contains(fsItalic));
    f.setUnderline(style.Contains(fsUnderline));
    f.setStrikeOut(style.Contains(fsStrikeOut));
    // The dialog picks the face's style by name and falls back to the first one it lists ("Oblique"
    // for DejaVu Sans, whose upright style is "Book"), so an unchanged OK would make the font italic:
    // name the face's own style with the font's weight and slant, the plainest (shortest name) of equals.
    QString family = f.family();
    const int weight = f.bold() ? QFont::Bold : QFont::Normal;
    QString best;
    int bestDistance = 0;
    for (const QString& name : QFontDatabase::styles(family)) {
        QFont face = QFontDatabase::font(family, name, 12);
        // Italic and oblique faces both count as slanted, so either serves an italic font and
        // neither an upright one.
        if ((face.style() != QFont::StyleNormal) != f.italic()) continue;
        int distance = std::abs(face.weight() - weight);
        // The closest weight wins: for a normal font (400), a face of 400 beats one of 300.
        // best.isEmpty() takes the first candidate, as bestDistance means nothing until then. If
        // no face has the right slant, no style name is set.
        if (best.isEmpty() || distance < bestDistance ||
            (distance == bestDistance && name.size() < best.size())) {
            best = name;
            bestDistance = distance;
        }
    }
    if (!best.isEmpty()) f.setStyleName(best);
    return f;
}

} // namespace

TFontDialog::TFontDialog(TComponent* owner) : TCommonDialog(owner), FFont(std::make_unique<TFont>()) {}
TFontDialog::~TFontDialog() = default;

bool TFontDialog::Execute() {
    return Run([this] {
        QFontDialog dialog(ActiveWindowWidget());
        QFontDialog::FontDialogOptions options = QFontDialog::DontUseNativeDialog;
        if (FOptions.Contains(fdFixedPitchOnly)) options |= QFontDialog::MonospacedFonts;
        if (FOptions.Contains(fdScalableOnly)) options |= QFontDialog::ScalableFonts;
        dialog.setOptions(options);
        dialog.setCurrentFont(ToQFont(*FFont));
        if (FOptions.Contains(fdShowHelp)) AddHelpButton(dialog, HelpContext());
        PrepareLayerDialog(&dialog);
        if (dialog.exec() != QDialog::Accepted) return false;

        QFont chosen = dialog.selectedFont();
        TFont result;
        // Starts from the current font so that what the dialog does not offer is kept. The changes
        // are made on this copy and reach FFont in the single Assign at the end.
        result.Assign(FFont.get());
        // A face the font's own name is drawn with keeps that name ("MS Sans Serif" stays so).
        std::string family = StdStr(chosen.family());
        if (!SameAsciiText(SubstituteFontFace(FFont->Name()), family)) result.SetName(family);
        int size = chosen.pointSize();
        // A font sized in pixels reports a point size of -1. Pixels are turned into points at 96
        // per inch, rounded to nearest: 13 pixels give (936 + 48) / 96 = 10.
        if (size <= 0 && chosen.pixelSize() > 0) size = (chosen.pixelSize() * 72 + 48) / 96;
        if (FOptions.Contains(fdLimitSize)) {
            // A limit of zero or less means no limit. The maximum is applied last, so it wins if
            // the two conflict: with a minimum of 20 and a maximum of 10, the size becomes 10.
            if (FMinFontSize > 0) size = std::max(size, FMinFontSize);
            if (FMaxFontSize > 0) size = std::min(size, FMaxFontSize);
        }
        // If neither points nor pixels gave a size, the one copied from the current font stays.
        if (size > 0) result.SetSize(size);
        TFontStyles style;
        if (chosen.bold()) style.Include(fsBold);
        if (chosen.italic()) style.Include(fsItalic);
        if (chosen.underline()) style.Include(fsUnderline);
        if (chosen.strikeOut()) style.Include(fsStrikeOut);
        result.SetStyle(style);
        FFont->Assign(&result);
        return true;
    });
}

} // namespace tavrin
