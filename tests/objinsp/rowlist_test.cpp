#include "objinsp/rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace tavrin;

namespace {

// Rows on a component's Tag property: the list only needs distinct rows.
class TRowListTest : public ::testing::Test {
protected:
    void SetUp() override {
        TComponentList list;
        list.Add(&Holder);
        for (int i = 0; i < 200; ++i)
            GetComponentProperties(&list, tkProperties, nullptr, [&](std::unique_ptr<TPropertyEditor> e) {
                if (e->GetName() == "Tag") Rows.Add(new TPropObject(nullptr, "Row", std::move(e)));
            });
        ASSERT_EQ(Rows.Count(), 200);
    }

    // The list against a plain vector doing the same: every entry, and every row's line.
    void ExpectSame(const TRowList& list, const std::vector<TPropObject*>& model) {
        ASSERT_EQ(list.Count(), static_cast<int>(model.size()));
        for (size_t i = 0; i < model.size(); ++i)
            ASSERT_EQ(list.Items(static_cast<int>(i)), model[i]) << "line " << i;
        for (int i = 0; i < Rows.Count(); ++i) {
            auto it = std::find(model.begin(), model.end(), Rows.Row(i));
            const int expected = it == model.end() ? -1 : static_cast<int>(it - model.begin());
            ASSERT_EQ(list.IndexOf(Rows.Row(i)), expected) << "row " << i;
        }
    }

    TComponent Holder;
    TPropList Rows;
};

// Runs inserted and removed at the front, the back, the middle, before and after the last change, in
// the order expanding and collapsing produce them and out of it, growing the list past its room.
TEST_F(TRowListTest, InsertsAndDeletesRunsAnywhere) {
    struct TStep {
        bool Insert;
        int Index;
        int Count;
    };
    const TStep steps[] = {
        {true, 0, 10},  {true, 10, 5},  {true, 0, 3},    {true, 7, 20},  {false, 7, 20},  {true, 7, 20},
        {false, 0, 3},  {true, 30, 40}, {false, 2, 1},   {true, 1, 1},   {false, 50, 10}, {true, 71, 30},
        {false, 0, 50}, {true, 20, 60}, {false, 100, 1}, {false, 0, 99}, {true, 0, 100},
    };
    TRowList list;
    std::vector<TPropObject*> model;
    int next = 0;
    for (const TStep& step : steps) {
        SCOPED_TRACE(testing::Message()
                     << (step.Insert ? "insert " : "delete ") << step.Count << " at " << step.Index);
        if (step.Insert) {
            std::vector<TPropObject*> run;
            for (int i = 0; i < step.Count; ++i)
                run.push_back(Rows.Row(next++ % Rows.Count()));
            // A row is listed once: take the run's rows out of the list first.
            for (TPropObject* row : run) {
                auto it = std::find(model.begin(), model.end(), row);
                if (it == model.end()) continue;
                list.DeleteItems(static_cast<int>(it - model.begin()), 1);
                model.erase(it);
            }
            const int at = std::min(step.Index, static_cast<int>(model.size()));
            list.InsertItems(at, run);
            model.insert(model.begin() + at, run.begin(), run.end());
        } else {
            list.DeleteItems(step.Index, step.Count);
            model.erase(model.begin() + step.Index, model.begin() + step.Index + step.Count);
        }
        ExpectSame(list, model);
    }
    list.Clear();
    ExpectSame(list, {});
}

TEST_F(TRowListTest, IndexOutsideRaisesTheListError) {
    TRowList list;
    std::vector<TPropObject*> run = {Rows.Row(0), Rows.Row(1)};
    list.InsertItems(0, run);
    for (int index : {-1, 2}) {
        try {
            (void)list.Items(index);
            ADD_FAILURE() << index;
        } catch (const EListError& e) {
            EXPECT_EQ(e.Message(), "List index out of bounds (" + std::to_string(index) + ")");
        }
    }
    EXPECT_THROW(list.InsertItems(3, run), EListError);
    EXPECT_THROW(list.DeleteItems(1, 2), EListError);
    ExpectSame(list, run); // nothing changed by the refused calls
}

} // namespace
