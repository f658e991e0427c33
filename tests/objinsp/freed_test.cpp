// Objects freed under the inspector: inspected or listed objects that are not components (a control's
// font), a filter handler that frees the object being listed, a setter that frees another selected
// object. The window forgets each freed object and touches it no more.
#include "objinsp/window.h"
#include "tests/objinsp/access.h"

#include <gtest/gtest.h>

using namespace tavrin;

namespace {

class TPart : public TComponent {
    T_CLASS(TPart, TComponent)
    static void DeclareProperties(TPublish<TPart>& p);

public:
    explicit TPart(TComponent* owner = nullptr) : TComponent(owner) {}
    ~TPart() override { delete std::exchange(Victim, nullptr); }

    TFont* Font() const { return FFont.get(); }
    void SetFont(TFont* value) { FFont->Assign(value); }
    int Left() const { return FLeft; }
    // Frees Victim first, as a host's change handler might.
    void SetLeft(int value) {
        delete std::exchange(Victim, nullptr);
        FLeft = value;
    }
    TPart* Victim = nullptr;

private:
    std::unique_ptr<TFont> FFont = std::make_unique<TFont>();
    int FLeft = 0;
};

void TPart::DeclareProperties(TPublish<TPart>& p) {
    p.Property("Left", &TPart::Left, &TPart::SetLeft).Property("Font", &TPart::Font, &TPart::SetFont);
}

// Frees the object whose property is about to be listed, once.
class TFreeingFilter : public TObject {
    T_CLASS(TFreeingFilter, TObject)
public:
    void Filter(TPersistent*, TPropertyEditor* editor, std::string& name, bool&) {
        if (editor && name == FreeAt && Part) {
            delete std::exchange(Part, nullptr);
        }
        ++Calls;
    }
    TPart* Part = nullptr;
    std::string FreeAt;
    int Calls = 0;
};

// Counts the errors that reach the application's report.
class TErrors : public TObject {
    T_CLASS(TErrors, TObject)
public:
    void Failed(TObject*, Exception& e) { Messages.push_back(e.Message()); }
    std::vector<std::string> Messages;
};

class FreedObjects : public ::testing::Test {
protected:
    void SetUp() override {
        saved = Application->OnException;
        Application->OnException = MethodOf<&TErrors::Failed>(&errors);
        inspector = NewForm<TObjectInspector>(nullptr);
        part = new TPart();
        part->SetName("Part1");
    }
    void TearDown() override {
        delete inspector;
        delete part;
        Application->OnException = saved;
    }
    void ExpectEmptied() {
        EXPECT_EQ(Peek::Selection(inspector), nullptr);
        EXPECT_EQ(Peek::Rows(Peek::PropGrid(inspector))->Count(), 0);
        EXPECT_EQ(Peek::Rows(Peek::MethodGrid(inspector))->Count(), 0);
        inspector->RefreshValues(); // reads nothing freed
        PaintBothGrids();
    }
    void PaintBothGrids() {
        for (TPropGrid* grid :
             {Peek::PropGrid(inspector), static_cast<TPropGrid*>(Peek::MethodGrid(inspector))}) {
            grid->SetVisible(true);
            grid->Repaint();
        }
        EXPECT_EQ(errors.Messages, std::vector<std::string>{});
    }
    TPropObject* RowNamed(const std::string& name) const {
        for (int i = 0; i < Peek::Rows(Peek::PropGrid(inspector))->Count(); ++i)
            if (Peek::PropGrid(inspector)->RowAt(i)->GetPropName() == name)
                return Peek::PropGrid(inspector)->RowAt(i);
        return nullptr;
    }
    TErrors errors;
    TExceptionEvent saved;
    TObjectInspector* inspector = nullptr;
    TPart* part = nullptr;
};

TEST_F(FreedObjects, AnInspectedFontGoesWithItsControl) {
    inspector->Inspect(part->Font());
    ASSERT_NE(Peek::Selection(inspector), nullptr);
    ASSERT_GT(Peek::Rows(Peek::PropGrid(inspector))->Count(), 0);
    delete std::exchange(part, nullptr);
    ExpectEmptied();
}

TEST_F(FreedObjects, AListedFontLosesItsEntryAndCannotBeChosen) {
    auto* other = new TPart();
    TStringList list;
    list.AddObject("Part1", part);
    list.AddObject("Font of Other", other->Font());
    inspector->SetObjectList(&list);
    ASSERT_EQ(inspector->Components->Items()->Count(), 2);
    delete other; // not inspected: only its entry goes
    EXPECT_EQ(inspector->Components->Items()->Count(), 1);
    EXPECT_EQ(Peek::Selection(inspector)->Items(0), part);
    inspector->Components->SetItemIndex(0);
    inspector->ComponentsChange(inspector->Components);
    EXPECT_EQ(Peek::Selection(inspector)->Items(0), part);
}

TEST_F(FreedObjects, AFilterThatFreesTheListedObjectEmptiesTheWindow) {
    for (const char* at : {"Left", "Font", "Height"}) { // top-level, a class row, a sub-property
        SCOPED_TRACE(at);
        if (!part) part = new TPart();
        TFreeingFilter filter;
        filter.Part = part;
        filter.FreeAt = at;
        inspector->OnFilterProp = MethodOf<&TFreeingFilter::Filter>(&filter);
        inspector->Inspect(part);
        part = filter.Part;
        if (std::string(at) == "Height" && part) continue; // the sub-rows were not listed
        EXPECT_EQ(part, nullptr);
        ExpectEmptied();
        EXPECT_EQ(inspector->Components->Items()->Count(), 0);
        inspector->OnFilterProp = {};
    }
}

TEST_F(FreedObjects, ASetterThatFreesAnotherSelectedObjectWritesTheRest) {
    auto* second = new TPart();
    auto* third = new TPart();
    part->Victim = second;
    auto* list = new TComponentList();
    list->Add(part);
    list->Add(second);
    list->Add(third);
    inspector->SetSelection(list);
    TPropObject* left = RowNamed("Left");
    ASSERT_NE(left, nullptr);
    left->SetValueText("42");
    EXPECT_EQ(part->Left(), 42);
    EXPECT_EQ(third->Left(), 42);
    ExpectEmptied(); // a selected object went
    delete third;
}

// A host that sets the row count past the rows, or a getter that fails: painting reports nothing.
TEST_F(FreedObjects, PaintingNeverRaises) {
    inspector->Inspect(part);
    inspector->Show();
    TPropGrid* grid = Peek::PropGrid(inspector);
    grid->SetRowCount(Peek::Rows(grid)->Count() + 5);
    PaintBothGrids();
    inspector->ClearAll();
    grid->SetRowCount(3);
    PaintBothGrids();
}

} // namespace
