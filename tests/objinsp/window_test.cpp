#include "objinsp/window.h"
#include "tests/objinsp/access.h"

#include <gtest/gtest.h>

using namespace tavrin;

namespace {

T_ENUM(TMood, mdCalm, mdHappy, mdGrumpy)

// A component with the kinds of properties the rows treat differently.
class TGadget : public TComponent {
    T_CLASS(TGadget, TComponent)
    static void DeclareProperties(TPublish<TGadget>& p);

public:
    explicit TGadget(TComponent* owner = nullptr) : TComponent(owner) {}

    TFont* Font() const { return FFont.get(); }
    void SetFont(TFont* value) { FFont->Assign(value); }
    TGadget* Link() const { return FLink; }
    void SetLink(TGadget* value) { FLink = value; }

    int Left = 0;
    bool Enabled = true;
    TCaption Caption = "FALSE"; // a string reading like a Boolean is still text
    std::string Text = "True";
    TMood Mood = mdCalm;
    TNotifyEvent OnClick;

private:
    std::unique_ptr<TFont> FFont = std::make_unique<TFont>();
    TGadget* FLink = this; // refers back to itself
};

void TGadget::DeclareProperties(TPublish<TGadget>& p) {
    p.Property("Left", &TGadget::Left)
        .Property("Enabled", &TGadget::Enabled)
        .Property("Caption", &TGadget::Caption)
        .Property("Text", &TGadget::Text)
        .Property("Mood", &TGadget::Mood)
        .Property("Font", &TGadget::Font, &TGadget::SetFont)
        .Property("Link", &TGadget::Link, &TGadget::SetLink)
        .Property("OnClick", &TGadget::OnClick);
}

// Receives the inspector's events.
class TWatch : public TObject {
    T_CLASS(TWatch, TObject)
public:
    void Modified(TObject*) { ++Modifications; }
    void Filter(TPersistent*, TPropertyEditor* editor, std::string& name, bool& accept) {
        if (!editor) {
            name = "Caption of " + name;
            accept = AcceptSelection;
        } else if (name == "Left") {
            name = "X";
        } else if (name == "Font") {
            accept = false;
        }
    }
    int Modifications = 0;
    bool AcceptSelection = true;
};

// Writes down what of the inspector is left when its Properties grid goes.
class TTeardownLog : public TComponent {
    T_CLASS(TTeardownLog, TComponent)
public:
    TObjectInspector* Inspector = nullptr;
    std::vector<std::string> Steps;

protected:
    void Notification(TComponent* component, TOperation operation) override {
        TComponent::Notification(component, operation);
        if (operation == opRemove && Inspector && component == Peek::PropGrid(Inspector))
            Steps.push_back(std::string("grid") + (Peek::Selection(Inspector) ? ", selection left" : "") +
                            (Peek::CustomDesigner(Inspector) ? ", designer left" : ""));
    }
};

// A selection list that writes down whether the designer is still there when it goes.
class TLoggedList : public TComponentList {
public:
    TLoggedList(TTeardownLog* log, TObjectInspector* inspector) : FLog(log), FInspector(inspector) {}
    ~TLoggedList() override {
        FLog->Steps.push_back(std::string("selection") +
                              (Peek::CustomDesigner(FInspector) ? ", designer left" : ""));
    }

private:
    TTeardownLog* FLog;
    TObjectInspector* FInspector;
};

void Pump() {
    for (int i = 0; i < 5; ++i)
        Application->ProcessMessages();
}

class Inspector : public ::testing::Test {
protected:
    void SetUp() override {
        inspector = NewForm<TObjectInspector>(nullptr);
        gadget = new TGadget();
        gadget->SetName("Gadget1");
    }
    void TearDown() override {
        delete inspector;
        delete gadget;
    }
    std::vector<std::string> ShownNames(TPropGrid* grid) const {
        std::vector<std::string> out;
        for (int i = 0; i < Peek::Rows(grid)->Count(); ++i)
            out.push_back(grid->RowAt(i)->GetPropName());
        return out;
    }
    TPropObject* TopRow(const std::string& name) const {
        for (int i = 0; i < Peek::TopRows(Peek::PropGrid(inspector))->Count(); ++i)
            if (Peek::TopRows(Peek::PropGrid(inspector))->Row(i)->GetPropName() == name)
                return Peek::TopRows(Peek::PropGrid(inspector))->Row(i);
        return nullptr;
    }

    TObjectInspector* inspector = nullptr;
    TGadget* gadget = nullptr;
};

TEST_F(Inspector, MadeHiddenAtTheScreensBottomRight) {
    EXPECT_FALSE(inspector->Visible());
    EXPECT_EQ(inspector->Left(), Screen->Width() - inspector->Width());
    EXPECT_EQ(inspector->Top(), Screen->Height() - inspector->Height());
    EXPECT_EQ(inspector->Caption(), "对象查看器");
    EXPECT_FALSE(Peek::PropGrid(inspector)->Visible());
    EXPECT_FALSE(Peek::MethodGrid(inspector)->Visible());
    EXPECT_EQ(inspector->ShowMode, 3);
}

// The window frees its selection list, then its designer, then the grids with their rows and editors;
// each sees a whole window while it goes.
TEST_F(Inspector, FreesTheSelectionThenTheDesignerThenTheGrids) {
    TTeardownLog log;
    log.Inspector = inspector;
    Peek::PropGrid(inspector)->FreeNotification(&log);
    auto* list = new TLoggedList(&log, inspector);
    list->Add(gadget);
    inspector->SetSelection(list);
    ASSERT_GT(Peek::TopRows(Peek::PropGrid(inspector))->Count(), 0);
    delete inspector;
    inspector = nullptr;
    EXPECT_EQ(log.Steps, (std::vector<std::string>{"selection, designer left", "grid"}));
}

// The first selection shows the window; the grid it made the active control keeps the focus.
TEST_F(Inspector, TheFirstSelectionShowsTheWindowWithTheGridFocused) {
    ASSERT_FALSE(inspector->Visible());
    inspector->Inspect(gadget);
    Pump();
    EXPECT_TRUE(inspector->Visible());
    EXPECT_EQ(inspector->ActiveControl(), Peek::PropGrid(inspector));
}

TEST_F(Inspector, RowsInDeclarationOrderOrByName) {
    inspector->Inspect(gadget);
    EXPECT_EQ(ShownNames(Peek::PropGrid(inspector)),
              (std::vector<std::string>{"Name", "Tag", "Left", "Enabled", "Caption", "Text", "Mood", "Font",
                                        "Link"}));
    EXPECT_EQ(inspector->Caption(), "TGadget");
    EXPECT_TRUE(inspector->Visible());
    inspector->SortByName = true;
    inspector->SelectObject(gadget);
    EXPECT_EQ(ShownNames(Peek::PropGrid(inspector)),
              (std::vector<std::string>{"Caption", "Enabled", "Font", "Left", "Link", "Mood", "Name", "Tag",
                                        "Text"}));
    EXPECT_EQ(Peek::PropGrid(inspector)->RowCount(), 9);
}

TEST_F(Inspector, EditorStartsOnTheFirstValueAndTheValueColumnFillsTheGrid) {
    inspector->Inspect(gadget);
    Pump();
    TPropGrid* grid = Peek::PropGrid(inspector);
    EXPECT_EQ(grid->Col(), 1);
    EXPECT_EQ(grid->Row(), 0);
    grid->SetCol(0); // the name column is never current
    EXPECT_EQ(grid->Col(), 1);
    ASSERT_NE(grid->InplaceEditor(), nullptr);
    EXPECT_TRUE(grid->InplaceEditor()->Visible());
    EXPECT_EQ(grid->InplaceEditor()->Text(), "Gadget1"); // row 0 is Name
    const int scroll = grid->VertScrollBarShown() ? GetSystemMetrics(SM_CXVSCROLL) : 0;
    EXPECT_EQ(grid->ColWidths(0), 98);
    EXPECT_EQ(grid->ColWidths(1), grid->Width() - 98 - 2 * GetSystemMetrics(SM_CXBORDER) - 3 - scroll);
    inspector->SetBounds(inspector->Left(), inspector->Top(), 300, 314);
    Pump();
    EXPECT_EQ(grid->ColWidths(0), 98); // resizing never changes the name column
    EXPECT_EQ(grid->ColWidths(1), grid->Width() - 98 - 2 * GetSystemMetrics(SM_CXBORDER) - 3 -
                                      (grid->VertScrollBarShown() ? GetSystemMetrics(SM_CXVSCROLL) : 0));
    EXPECT_EQ(inspector->Components->Width(), inspector->Panel1->Width() - 8);
}

TEST_F(Inspector, TreeIndentsAndCheckBoxes) {
    inspector->Inspect(gadget);
    TPropObject* font = TopRow("Font");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(Peek::Indent(font), 0);
    ASSERT_EQ(Peek::Children(font).Count(), 7); // built at once, collapsed
    EXPECT_FALSE(Peek::Expanded(font));
    TPropObject* style = nullptr;
    for (int i = 0; i < Peek::Children(font).Count(); ++i) {
        EXPECT_EQ(Peek::Indent(Peek::Children(font).Row(i)), 8);
        if (Peek::Children(font).Row(i)->GetPropName() == "Style") style = Peek::Children(font).Row(i);
    }
    ASSERT_NE(style, nullptr);
    ASSERT_EQ(Peek::Children(style).Count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Peek::Indent(Peek::Children(style).Row(i)), 16);
        EXPECT_TRUE(Peek::IsBoolean(Peek::Children(style).Row(i)));
    }
    EXPECT_TRUE(Peek::IsBoolean(TopRow("Enabled")));
    EXPECT_TRUE(TopRow("Enabled")->GetBoolValue());
    EXPECT_FALSE(Peek::IsBoolean(TopRow("Caption"))); // string editors are typed, whatever they read
    EXPECT_FALSE(Peek::IsBoolean(TopRow("Text")));
    EXPECT_FALSE(Peek::IsBoolean(TopRow("Mood")));
    // An object met again below itself gets its row but no sub-rows: no endless tree.
    EXPECT_EQ(Peek::Children(TopRow("Link")).Count(), 0);
    EXPECT_EQ(TopRow("Link")->GetValueText(), "(TGadget)");
}

// Each selected object has its own path: an object that another selected object is, or holds, is no
// cycle of this one.
TEST_F(Inspector, ObjectsMetAgainCountOnlyOnTheirOwnObjectsPath) {
    TGadget b, c;
    gadget->SetLink(&b); // A.Link = B
    b.SetLink(&c);       // B.Link = C, and C.Link = C
    auto* list = new TComponentList();
    list->Add(gadget);
    list->Add(&b);
    inspector->SetSelection(list);
    TPropObject* link = TopRow("Link");
    ASSERT_NE(link, nullptr);
    // Below Link: the objects B and C, neither met before on its own path (A's holds A, B's holds B).
    TPropObject* inner = nullptr;
    for (int i = 0; i < Peek::Children(link).Count(); ++i)
        if (Peek::Children(link).Row(i)->GetPropName() == "Link") inner = Peek::Children(link).Row(i);
    ASSERT_NE(inner, nullptr) << "Link has no sub-rows";
    // Below that: C and C; C is on B's path now (B, C), so the tree ends here.
    EXPECT_EQ(Peek::Children(inner).Count(), 0);
    inspector->SelectObject(gadget); // the list goes before b and c do
}

TEST_F(Inspector, ExpandAndCollapseMoveRowsInOneBatch) {
    inspector->Inspect(gadget);
    TPropGrid* grid = Peek::PropGrid(inspector);
    TPropObject* font = TopRow("Font");
    TPropObject* style = Peek::Children(font).Row(6);
    ASSERT_EQ(style->GetPropName(), "Style");
    style->SetExpanded(true); // hidden below a collapsed row: nothing shown changes
    EXPECT_EQ(Peek::Rows(grid)->Count(), 9);
    font->SetExpanded(true);
    EXPECT_EQ(ShownNames(grid),
              (std::vector<std::string>{"Name",   "Tag",      "Left",        "Enabled",     "Caption",
                                        "Text",   "Mood",     "Font",        "Charset",     "Color",
                                        "Height", "Name",     "Pitch",       "Size",        "Style",
                                        "fsBold", "fsItalic", "fsUnderline", "fsStrikeOut", "Link"}));
    EXPECT_EQ(grid->RowCount(), 20);
    EXPECT_TRUE(Peek::RowsToggled(grid));
    font->SetExpanded(false);
    EXPECT_EQ(Peek::Rows(grid)->Count(), 9);
    EXPECT_EQ(grid->RowCount(), 9);
    font->SetExpanded(true);
    EXPECT_EQ(Peek::Rows(grid)->Count(), 20); // exactly the lines removed come back
    TopRow("Left")->SetExpanded(true);        // no sub-rows: no-op
    EXPECT_FALSE(Peek::Expanded(TopRow("Left")));
}

TEST_F(Inspector, ExpandingScrollsTheLastNewLineIntoView) {
    inspector->Inspect(gadget);
    TPropGrid* grid = Peek::PropGrid(inspector);
    inspector->SetBounds(inspector->Left(), inspector->Top(), 220, 200);
    Pump();
    const int fit = grid->VisibleRowCount();
    ASSERT_LT(fit, 20);
    TPropObject* font = TopRow("Font"); // line 7
    Peek::Children(font).Row(6)->SetExpanded(true);
    font->SetExpanded(true); // 11 new lines after line 7: the last new one is line 18
    EXPECT_EQ(grid->TopRow(), 0 + (20 - 9) + (7 + 1 - 0) - fit);
    font->SetExpanded(false); // collapsing never scrolls
    EXPECT_EQ(grid->RowCount(), 9);
}

TEST_F(Inspector, TwoClassesShowOnlyWhatTheyShare) {
    TComponent plain;
    plain.SetName("Plain");
    auto* list = new TComponentList();
    list->Add(gadget);
    list->Add(&plain);
    inspector->SetSelection(list);
    // Name and Tag are common; the first object's value is shown.
    EXPECT_EQ(ShownNames(Peek::PropGrid(inspector)), (std::vector<std::string>{"Name", "Tag"}));
    EXPECT_EQ(Peek::PropGrid(inspector)->RowAt(0)->GetValueText(), "Gadget1");
    Peek::PropGrid(inspector)->RowAt(1)->SetValueText("5"); // one write reaches both
    EXPECT_EQ(gadget->Tag(), 5);
    EXPECT_EQ(plain.Tag(), 5);
    inspector->SelectObject(gadget); // the next selection forgets the old list
}

TEST_F(Inspector, FilterRenamesRefusesAndCaptions) {
    TWatch watch;
    inspector->OnFilterProp = MethodOf<&TWatch::Filter>(&watch);
    inspector->Inspect(gadget);
    EXPECT_EQ(ShownNames(Peek::PropGrid(inspector)),
              (std::vector<std::string>{"Name", "Tag", "X", "Enabled", "Caption", "Text", "Mood", "Link"}));
    EXPECT_EQ(inspector->Caption(), "Caption of TGadget");
    watch.AcceptSelection = false;
    inspector->SelectObject(gadget);
    EXPECT_FALSE(inspector->Visible());
    EXPECT_EQ(Peek::Rows(Peek::PropGrid(inspector))->Count(), 8); // the refused selection's rows stay
}

TEST_F(Inspector, WritesGoToTheObjectAndRaiseOnModifiedOnce) {
    TWatch watch;
    inspector->OnModified = MethodOf<&TWatch::Modified>(&watch);
    inspector->Inspect(gadget);
    TopRow("Left")->SetValueText("42");
    EXPECT_EQ(gadget->Left, 42);
    EXPECT_EQ(watch.Modifications, 1);
    EXPECT_EQ(Peek::Value(TopRow("Left")), "42"); // refreshed on the way
    EXPECT_THROW(TopRow("Left")->SetValueText("forty"), EConvertError);
    EXPECT_EQ(gadget->Left, 42);
    EXPECT_EQ(watch.Modifications, 1);
    // One write to three selected objects is one change.
    TGadget b, c;
    auto* list = new TComponentList();
    for (TGadget* g : {gadget, &b, &c})
        list->Add(g);
    inspector->SetSelection(list);
    TopRow("Left")->SetValueText("7");
    EXPECT_EQ(b.Left + c.Left, 14);
    EXPECT_EQ(watch.Modifications, 2);
    inspector->SelectObject(gadget); // the list goes before b and c do
}

TEST_F(Inspector, EventRowsShowNotYetDone) {
    gadget->OnClick = MethodOf<&TWatch::Modified>(static_cast<TWatch*>(nullptr));
    inspector->Inspect(gadget);
    TPropGrid* events = Peek::MethodGrid(inspector);
    ASSERT_EQ(Peek::Rows(events)->Count(), 1);
    EXPECT_STREQ(events->RowAt(0)->ClassName().data(), "TMethodObject");
    EXPECT_EQ(events->RowAt(0)->GetValueText(), "还没做");
    EXPECT_FALSE(events->Visible()); // the Properties page is active
    TWatch watch;
    inspector->OnModified = MethodOf<&TWatch::Modified>(&watch);
    for (const char* text : {"Button1Click", "还没做"}) {
        events->RowAt(0)->SetValueText(text);
        EXPECT_TRUE(gadget->OnClick.Assigned()) << text;
        EXPECT_EQ(watch.Modifications, 0) << text;
    }
    events->RowAt(0)->SetValueText("");
    EXPECT_FALSE(gadget->OnClick.Assigned());
    EXPECT_EQ(watch.Modifications, 1);
}

TEST_F(Inspector, ChooserAndSelectionFollowDestroyedComponents) {
    auto* other = new TGadget();
    other->SetName("Other");
    inspector->Inspect(other);
    inspector->Inspect(gadget);
    inspector->Inspect(gadget);
    EXPECT_EQ(inspector->Components->Items()->Count(), 3);
    EXPECT_EQ(inspector->Components->ItemIndex(), 2);
    // A listed component that goes while not inspected loses its entry.
    delete other;
    EXPECT_EQ(inspector->Components->Items()->Count(), 2);
    EXPECT_EQ(Peek::Rows(Peek::PropGrid(inspector))->Count(), 9);
    // The inspected one empties the window, the chooser included.
    delete gadget;
    gadget = nullptr;
    EXPECT_EQ(inspector->Components->Items()->Count(), 0);
    EXPECT_EQ(Peek::Rows(Peek::PropGrid(inspector))->Count(), 0);
    EXPECT_EQ(Peek::Selection(inspector), nullptr);
    EXPECT_FALSE(Peek::PropGrid(inspector)->Visible());
    EXPECT_EQ(inspector->Caption(), "TGadget");
}

TEST_F(Inspector, SelectionListsAreTakenOverAndTheCurrentOneIsKept) {
    auto* list = new TComponentList();
    list->Add(gadget);
    inspector->SetSelection(list);
    EXPECT_EQ(Peek::Selection(inspector), list);
    inspector->SetSelection(list); // the same list again: kept, not freed
    EXPECT_EQ(Peek::Selection(inspector), list);
    EXPECT_EQ(Peek::Selection(inspector)->Count(), 1);
    EXPECT_EQ(Peek::Rows(Peek::PropGrid(inspector))->Count(), 9);
    inspector->SetSelection(new TComponentList()); // empty: no rows, grids hidden
    EXPECT_EQ(Peek::Rows(Peek::PropGrid(inspector))->Count(), 0);
    EXPECT_FALSE(Peek::PropGrid(inspector)->Visible());
}

TEST_F(Inspector, ClosingHidesAndTheNextSelectionShows) {
    inspector->Inspect(gadget);
    ASSERT_TRUE(inspector->Visible());
    inspector->Close();
    EXPECT_FALSE(inspector->Visible());
    inspector->SelectObject(gadget);
    EXPECT_TRUE(inspector->Visible());
    inspector->Close();
    inspector->ShowMode = 0;
    inspector->SelectObject(gadget);
    EXPECT_FALSE(inspector->Visible());
}

TEST_F(Inspector, SetObjectListCopiesAndInspectsTheFirst) {
    TStringList list;
    list.AddObject("Gadget1", gadget);
    list.AddObject("Self", gadget);
    inspector->SetObjectList(&list);
    EXPECT_EQ(inspector->Components->Items()->Count(), 2);
    EXPECT_EQ(inspector->Components->ItemIndex(), 0);
    EXPECT_EQ(Peek::Selection(inspector)->Items(0), gadget);
    TStringList empty;
    inspector->SetObjectList(&empty);
    EXPECT_EQ(inspector->Components->Items()->Count(), 0);
    EXPECT_EQ(Peek::Selection(inspector)->Items(0), gadget); // nothing else changes
}

TEST_F(Inspector, RefreshRepaintsOnlyChangedValues) {
    inspector->Inspect(gadget);
    gadget->Left = 7;
    EXPECT_EQ(Peek::Value(TopRow("Left")), "0");
    inspector->RefreshValues();
    EXPECT_EQ(Peek::Value(TopRow("Left")), "7");
    EXPECT_FALSE(TopRow("Left")->UpdateValue());
}

TEST(CustomDesigner, AnswersEmptyAndNamesComponents) {
    TCustomDesigner designer;
    designer.Modified(); // no window: nothing
    TComponent named;
    named.SetName("Panel1");
    TComponent unnamed;
    TFont font;
    EXPECT_EQ(designer.GetObjectName(&named), "Panel1");
    EXPECT_EQ(designer.GetObjectName(&unnamed), "");
    EXPECT_EQ(designer.GetObjectName(&font), "");
    EXPECT_EQ(designer.GetObjectName(nullptr), "");
    EXPECT_EQ(designer.GetMethodName(TMethod{}), "还没做");
    EXPECT_FALSE(designer.MethodExists("Button1Click"));
    EXPECT_FALSE(designer.CreateMethod("x", nullptr).Assigned());
    EXPECT_EQ(designer.Form(), nullptr);
}

} // namespace
