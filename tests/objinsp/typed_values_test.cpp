// Hostile numbers typed into every integer row of the host form's components, as a user might: each is
// taken or refused with a message, nothing overflows (the sanitizer build aborts on signed overflow),
// painting afterwards finishes, and what was taken reads back as typed where the property keeps it.
#include "tavrin/TavrinM.h"
#include "tests/common/memory.h"
#include "tests/objinsp/access.h"

#include <gtest/gtest.h>

#include <set>

using namespace tavrin;

namespace {

void CollectRows(TPropObject* row, std::vector<TPropObject*>& out) {
    out.push_back(row);
    for (int i = 0; i < Peek::Children(row).Count(); ++i)
        CollectRows(Peek::Children(row).Row(i), out);
}

// The path of a row: "Font.Size".
std::string PathOf(TPropObject* row, const std::vector<TPropObject*>& all) {
    for (TPropObject* r : all)
        for (int i = 0; i < Peek::Children(r).Count(); ++i)
            if (Peek::Children(r).Row(i) == row) return PathOf(r, all) + "." + row->GetPropName();
    return row->GetPropName();
}

// Properties that store what they are given (the last four any positive number), so a taken value
// must read back unchanged.
const std::set<std::string> kKeptAsTyped = {"Font.Size", "Font.Height", "Tag"};
const std::set<std::string> kKeptWhenPositive = {"BevelWidth", "BorderWidth", "Margin", "Spacing"};

class TypedValues : public ::testing::Test {
protected:
    void SetUp() override {
        saved = Application->OnException;
        Application->OnException = MethodOf<&TypedValues::Failed>(this);
        form = NewForm<TForm1>(nullptr);
        form->Show();
        inspector = form->FInspector.get();
    }
    void TearDown() override {
        delete form;
        Application->OnException = saved;
    }
    void Failed(TObject*, Exception& e) { reported.push_back(e.Message()); }
    static void Paint() {
        for (int i = 0; i < 3; ++i)
            Application->ProcessMessages();
    }

    TForm1* form = nullptr;
    TObjectInspector* inspector = nullptr;
    TExceptionEvent saved;
    std::vector<std::string> reported;
};

TEST_F(TypedValues, ExtremeNumbersInEveryIntegerRow) {
    const char* values[] = {"2147483647", "-2147483648", "1000000", "-1000000", "10000", "-1", "0"};
    std::vector<TComponent*> components{form};
    for (int i = 0; i < form->ComponentCount(); ++i)
        components.push_back(form->Components(i));
    int writes = 0;
    for (TComponent* component : components) {
        inspector->SelectObject(component);
        std::vector<TPropObject*> rows;
        for (int i = 0; i < Peek::TopRows(Peek::PropGrid(inspector))->Count(); ++i)
            CollectRows(Peek::TopRows(Peek::PropGrid(inspector))->Row(i), rows);
        for (TPropObject* row : rows) {
            const TTypeInfo* type = Peek::Editor(row)->GetPropType();
            if (type->Kind != tkInteger || Peek::Editor(row)->GetAttributes().Contains(paReadOnly)) continue;
            const std::string path = PathOf(row, rows);
            for (const char* value : values) {
                SCOPED_TRACE(component->Name() + "." + path + " = " + value);
                const std::string before = row->GetValueText();
                ++writes;
                try {
                    row->SetValueText(value);
                    if (kKeptAsTyped.contains(path) ||
                        (kKeptWhenPositive.contains(path) && value[0] != '-' && value[0] != '0')) {
                        EXPECT_EQ(row->GetValueText(), value);
                    }
                } catch (const Exception& e) {
                    EXPECT_FALSE(e.Message().empty());
                    EXPECT_EQ(row->GetValueText(), before); // refused: nothing changed
                }
                Paint();
                EXPECT_EQ(reported, std::vector<std::string>{});
                reported.clear();
            }
        }
    }
    EXPECT_GT(writes, 100); // every component's integer rows were reached
}

// Runs of writes the typed-values fuzzer (fuzz/typed_values_fuzzer.cpp) found to exhaust memory or
// hang, each write painted before the next: every one is taken or refused, painting reports nothing,
// and the whole run holds little memory.
struct TWrite {
    const char* Component;
    const char* Path;
    const char* Value;
};
const std::vector<std::vector<TWrite>> kFoundByFuzzing = {
    // The caption in characters as tall as drawn (4096 pixels), painted a second time (here after a
    // change of width): the image its line was to be kept in took 1.7 GB.
    {{"BitBtn1", "Font.Size", "-1000000"}, {"BitBtn1", "Width", "200"}},
};

TEST_F(TypedValues, WritesFoundByFuzzingFinishInLittleMemory) {
    for (const auto& writes : kFoundByFuzzing) {
        TPeakGrowth growth;
        std::string run;
        for (const TWrite& w : writes) {
            run += std::string(w.Component) + "." + w.Path + " = " + w.Value + "; ";
            SCOPED_TRACE(run);
            TComponent* component = form->Name() == w.Component ? form : form->FindComponent(w.Component);
            ASSERT_NE(component, nullptr);
            inspector->SelectObject(component);
            std::vector<TPropObject*> rows;
            for (int i = 0; i < Peek::TopRows(Peek::PropGrid(inspector))->Count(); ++i)
                CollectRows(Peek::TopRows(Peek::PropGrid(inspector))->Row(i), rows);
            auto row = std::find_if(rows.begin(), rows.end(),
                                    [&](TPropObject* r) { return PathOf(r, rows) == w.Path; });
            ASSERT_NE(row, rows.end());
            try {
                (*row)->SetValueText(w.Value);
            } catch (const Exception& e) {
                EXPECT_FALSE(e.Message().empty());
            }
            Paint();
            EXPECT_EQ(reported, std::vector<std::string>{});
            reported.clear();
        }
        EXPECT_LT(growth.Bytes(), 256 << 20) << run;
    }
}

// A bevel and border wider than the panel are drawn only as far as the panel reaches, and kept.
TEST_F(TypedValues, FramesWiderThanThePanelFinishAndAreKept) {
    TPanel* panel = form->Panel1;
    panel->SetBevelInner(bvLowered);
    panel->SetBevelWidth(2147483647);
    panel->SetBorderWidth(2147483647);
    panel->Repaint();
    EXPECT_EQ(panel->BevelWidth(), 2147483647);
    EXPECT_EQ(panel->BorderWidth(), 2147483647);
    const TRect client = panel->ClientRect();
    EXPECT_GE(client.Width(), 0);
    EXPECT_GE(client.Height(), 0);
}

TEST_F(TypedValues, FontSizesThatNoHeightHoldsAreRefused) {
    TFont* font = form->Button1->Font();
    const int height = font->Height();
    EXPECT_THROW(font->SetSize(2147483647), EInvalidOperation);
    EXPECT_THROW(font->SetSize(-2147483647 - 1), EInvalidOperation);
    EXPECT_EQ(font->Height(), height);
    const int limit = int(std::int64_t(2147483647) * 72 / font->PixelsPerInch());
    font->SetSize(limit);
    EXPECT_EQ(font->Size(), limit);
    font->SetSize(-limit);
    EXPECT_EQ(font->Size(), -limit);
}

} // namespace
