// Getters that raise while a selection is built: a property whose value cannot be read is left out,
// whether the getter raises the library's exception or a standard one; a getter that fails only when
// its row reads it fails the selection with one reported error and leaves an empty, consistent window.
#include "objinsp/window.h"
#include "tests/objinsp/access.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tavrin;

namespace {

class TFlaky : public TComponent {
    T_CLASS(TFlaky, TComponent)
    static void DeclareProperties(TPublish<TFlaky>& p);

public:
    explicit TFlaky(TComponent* owner = nullptr) : TComponent(owner) {}
    int Left() const { return 7; }
    void SetLeft(int) {}
    int Broken() const { throw std::out_of_range("vector::_M_range_check"); }
    int BrokenToo() const { throw EConvertError("not now"); }
    void SetBroken(int) {}
    // The first GoodReads reads succeed, then every read fails.
    int Late() const {
        if (FReads++ >= GoodReads) throw std::runtime_error("late failure");
        return 1;
    }
    void SetLate(int) {}
    int GoodReads = 1 << 30;

private:
    mutable int FReads = 0;
};

void TFlaky::DeclareProperties(TPublish<TFlaky>& p) {
    p.Property("Left", &TFlaky::Left, &TFlaky::SetLeft)
        .Property("Broken", &TFlaky::Broken, &TFlaky::SetBroken)
        .Property("BrokenToo", &TFlaky::BrokenToo, &TFlaky::SetBroken)
        .Property("Late", &TFlaky::Late, &TFlaky::SetLate);
}

class TErrors : public TObject {
    T_CLASS(TErrors, TObject)
public:
    void Failed(TObject*, Exception& e) { Messages.push_back(e.Message()); }
    std::vector<std::string> Messages;
};

class FailingGetter : public ::testing::Test {
protected:
    void SetUp() override {
        saved = Application->OnException;
        Application->OnException = MethodOf<&TErrors::Failed>(&errors);
        inspector = NewForm<TObjectInspector>(nullptr);
        flaky = new TFlaky();
        flaky->SetName("Flaky1");
    }
    void TearDown() override {
        delete inspector;
        delete flaky;
        Application->OnException = saved;
    }
    std::vector<std::string> ShownNames() const {
        std::vector<std::string> out;
        for (int i = 0; i < Peek::Rows(Peek::PropGrid(inspector))->Count(); ++i)
            out.push_back(Peek::PropGrid(inspector)->RowAt(i)->GetPropName());
        return out;
    }
    // As a message handler would: a failure ends it and reaches the application's report.
    void Select(TPersistent* object) {
        try {
            inspector->SelectObject(object);
        } catch (...) {
            Application->HandleException(inspector);
        }
    }
    TErrors errors;
    TExceptionEvent saved;
    TObjectInspector* inspector = nullptr;
    TFlaky* flaky = nullptr;
};

TEST_F(FailingGetter, AnUnreadablePropertyIsLeftOutWhateverItRaises) {
    Select(flaky);
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"Name", "Tag", "Left", "Late"}));
    EXPECT_EQ(errors.Messages, std::vector<std::string>{});
}

TEST_F(FailingGetter, AFailureWhileRowsAreMadeIsReportedOnceAndLeavesTheWindowEmpty) {
    TFlaky good;
    good.SetName("Good");
    Select(&good);
    ASSERT_TRUE(Peek::PropGrid(inspector)->Visible());
    ASSERT_EQ(Peek::PropGrid(inspector)->RowCount(), 4);

    flaky->GoodReads = 1; // the enumeration reads it, the row's own reading fails
    Select(flaky);
    ASSERT_EQ(errors.Messages, std::vector<std::string>{"late failure"});
    EXPECT_EQ(Peek::Selection(inspector), nullptr);
    for (TPropGrid* grid :
         {Peek::PropGrid(inspector), static_cast<TPropGrid*>(Peek::MethodGrid(inspector))}) {
        EXPECT_EQ(Peek::Rows(grid)->Count(), 0);
        EXPECT_FALSE(grid->Visible());
    }
    // Repaints and resizes report nothing more.
    inspector->SetBounds(inspector->Left(), inspector->Top(), 260, 340);
    inspector->Repaint();
    Application->ProcessMessages();
    inspector->RefreshValues();
    EXPECT_EQ(errors.Messages.size(), 1u);

    // The next selection fills the window again.
    Select(&good);
    EXPECT_EQ(Peek::PropGrid(inspector)->RowCount(), 4);
    EXPECT_TRUE(Peek::PropGrid(inspector)->Visible());
    EXPECT_EQ(errors.Messages.size(), 1u);
    flaky->GoodReads = 1 << 30;
    inspector->SelectObject(flaky); // the window lets go of good before it goes
}

} // namespace
