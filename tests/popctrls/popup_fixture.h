// A form with two edits and a pop-up list whose parent is the form, and the small recorders the tests
// of the list share.
#pragma once

#include "platform/forms/forms.h"
#include "platform/forms/stdctrls.h"
#include "platform/windows/gdi.h"
#include "popctrls/popctrls.h"
#include "tests/forms/support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tavrin;

namespace popup_test {

using namespace forms_test;

// What happened, in order: "send:<text>", "closeup", "popup", "getitems", "cancelmode".
struct TEventLog {
    std::vector<std::string> Events;
    bool AutoSend = true;
    bool CanClose = true;
    int PopupCaretHeight = -1;
    void CloseUp(TObject*) { Events.push_back("closeup"); }
    void SendValue(TObject*, int, std::string& s, int&, bool& autoSend) {
        Events.push_back("send:" + s);
        autoSend = AutoSend;
    }
    void Popup(TObject*, int& caretHeight, TPoint&) {
        Events.push_back("popup");
        PopupCaretHeight = caretHeight;
    }
    void GetItems(TObject*, int kind, TStrings* list) {
        Events.push_back("getitems:" + std::to_string(kind));
        list->Add("alpha");
        list->Add("beta");
    }
    void CancelMode(TObject*, TCMCancelMode&, bool& canClose) {
        Events.push_back("cancelmode");
        canClose = CanClose;
    }
};

class PopupTest : public ::testing::Test {
protected:
    void SetUp() override {
        Form = NewForm<TForm>();
        Form->SetBounds(100, 100, 400, 300);
        Edit = new TEdit(Form);
        Edit->SetParent(Form);
        Edit->SetBounds(10, 10, 200, 24);
        Other = new TEdit(Form);
        Other->SetParent(Form);
        Other->SetBounds(220, 10, 150, 24); // beside the edit, where the list never covers it
        List = new TPopupListbox(Form);
        List->SetParent(Form);
        Form->Show();
        Edit->SetFocus();
        Pump();
    }
    void TearDown() override {
        delete Form;
        Pump();
    }
    void FillColours() {
        List->Items()->SetText("clBlack\nclMaroon\nclGreen\nclOlive\nclNavy\nclPurple\nclTeal\nclGray\n"
                               "clSilver\nclRed\nclLime\nclYellow\nclBlue\nclFuchsia\nclAqua\nclWhite\n");
    }
    // Drops the list under the edit, 8 items high.
    void DropDown() {
        TPoint p = Edit->ClientToScreen(TPoint{0, 0});
        List->PopupAt(Edit, Edit->Handle(), p, Edit->Height(), Edit->Width(), 8 * 16 + 2);
    }
    // A character typed into the edit, one WM_CHAR per UTF-8 byte, as the window system delivers it.
    void Chars(const std::string& bytes) {
        for (unsigned char b : bytes)
            SendMessageA(Edit->Handle(), WM_CHAR, WPARAM(b), 1);
    }
    WNDPROC EditProc() { return reinterpret_cast<WNDPROC>(GetWindowLongA(Edit->Handle(), GWL_WNDPROC)); }

    TForm* Form = nullptr;
    TEdit* Edit = nullptr;
    TEdit* Other = nullptr;
    TPopupListbox* List = nullptr;
};

} // namespace popup_test
