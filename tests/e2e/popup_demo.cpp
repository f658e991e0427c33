// A form with an edit and a pop-up value list, for the list's test on a real X server
// (popup_list_under_xvfb). F4 in the edit drops the list down under it. Every 50 ms the program
// writes what the test cannot see on the screen to the file named by POPUP_STATUS: whether the list is
// shown, where its window is and where it should be, the selected item, the search text, the edit's
// text, and whether the edit has the focus and the caret.
#include "platform/forms/buttons.h"
#include "platform/forms/forms.h"
#include "platform/windows/gdi.h"
#include "popctrls/popctrls.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace tavrin;

class TPopupForm : public TForm {
    T_CLASS(TPopupForm, TForm)
public:
    explicit TPopupForm(TComponent* owner) : TForm(owner) {
        SetCaption("Popup list test");
        SetBounds(100, 100, 400, 140);
        Edit = new TEdit(this);
        Edit->SetParent(this);
        Edit->SetBounds(20, 60, 200, 24);
        Edit->SetOnKeyDown(MethodOf<&TPopupForm::EditKeyDown>(this));
        Other = new TButton(this);
        Other->SetParent(this);
        Other->SetBounds(260, 60, 100, 25);
        Other->SetCaption("Other");
        List = new TPopupListbox(this);
        List->SetParent(this);
        // Made at the form's bottom edge: while its window is a child it is clipped to its first row, a
        // clip the detached list must not keep.
        List->SetBounds(0, 96, 200, 300);
        List->Items()->SetText("clBlack\nclMaroon\nclGreen\nclOlive\nclNavy\nclPurple\nclTeal\nclGray\n"
                               "clSilver\nclRed\nclLime\nclYellow\nclBlue\nclFuchsia\nclAqua\nclWhite\n");
        SetActiveControl(Edit);
    }

    // Where the list goes: under the edit, as wide as it, 8 items high.
    TPoint DropPoint() { return Edit->ClientToScreen(TPoint{0, 0}); }
    static constexpr int kListHeight = 8 * 16 + 2;

    void WriteStatus(const char* path) {
        RECT r{};
        if (List->HandleAllocated()) GetWindowRect(List->Handle(), &r);
        TPoint p = DropPoint();
        POINT caret{};
        bool hasCaret = GetCaretPos(&caret);
        int i = List->ItemIndex();
        std::string line =
            "shown=" + std::to_string(List->Shown() ? 1 : 0) + " x=" + std::to_string(r.Left) +
            " y=" + std::to_string(r.Top) + " w=" + std::to_string(r.Right - r.Left) +
            " h=" + std::to_string(r.Bottom - r.Top) + " want_x=" + std::to_string(p.X) +
            " want_y=" + std::to_string(p.Y + Edit->Height()) +
            " item=" + (i >= 0 ? List->Items()->Strings(i) : std::string("none")) +
            " search=" + (List->SearchText().empty() ? std::string("none") : List->SearchText()) +
            " text=" + (Edit->Text().empty() ? std::string("none") : std::string(Edit->Text())) +
            " focus=" + std::to_string(GetFocus() == Edit->Handle() ? 1 : 0) +
            " caret=" + std::to_string(hasCaret ? 1 : 0) + "\n";
        std::string tmp = std::string(path) + ".tmp";
        if (FILE* f = std::fopen(tmp.c_str(), "w")) {
            std::fputs(line.c_str(), f);
            std::fclose(f);
            std::rename(tmp.c_str(), path);
        }
    }

    TEdit* Edit;
    TButton* Other;
    TPopupListbox* List;

private:
    void EditKeyDown(TObject*, WORD& key, TShiftState) {
        if (key != VK_F4) return;
        key = 0;
        List->PopupAt(Edit, Edit->Handle(), DropPoint(), Edit->Height(), Edit->Width(), kListHeight);
    }
};

static TPopupForm* Form = nullptr;

static void StatusTimer(HWND, UINT, UINT_PTR, DWORD) {
    if (const char* path = std::getenv("POPUP_STATUS"))
        if (Form) Form->WriteStatus(path);
}

int main() {
    Application->Initialize();
    Application->CreateForm(Form);
    SetTimer(nullptr, 0, 50, &StatusTimer);
    Application->Run();
    Form = nullptr;
    DoneApplication();
    return 0;
}
