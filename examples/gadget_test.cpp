// The inspector uses what the example registered for its own type: the TPercent row gets
// TPercentProperty (its text, its checks, its value list) and the value list is drawn by TPercentDrawer.
#include "gadget.h"

#include "objinsp/inplace.h"
#include "objinsp/registrations.h"
#include "objinsp/window.h"
#include "platform/designer/startup.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace tavrin;
using namespace workshop;

namespace {

class GadgetInInspector : public ::testing::Test {
protected:
    void SetUp() override {
        gadget = new TGadget();
        gadget->SetName("Gadget1");
        inspector = NewForm<TObjectInspector>(nullptr);
        inspector->OnFilterProp = MethodOf<&GadgetInInspector::FilterProp>(this);
        inspector->Inspect(gadget);
        inspector->Show();
        Application->ProcessMessages();
    }
    void TearDown() override {
        delete inspector;
        delete gadget;
    }
    // Notes the class of the editor each property gets, as the inspector makes its rows.
    void FilterProp(TPersistent*, TPropertyEditor* editor, std::string& name, bool&) {
        if (editor) editorClasses[name] = std::string(editor->ClassName());
    }
    // The Properties grid: the control on the Properties page.
    TPropGrid* Grid() const {
        return inspector->PropSheet->ControlCount() > 0 ? As<TPropGrid>(inspector->PropSheet->Controls(0))
                                                        : nullptr;
    }
    // Makes the named line of the Properties grid current and returns its row.
    TPropObject* Current(const std::string& name) {
        TPropGrid* grid = Grid();
        for (int i = 0; grid && i < grid->RowCount(); ++i)
            if (grid->RowAt(i)->GetPropName() == name) {
                grid->SetRow(i);
                return grid->RowAt(i);
            }
        ADD_FAILURE() << "no row " << name;
        return nullptr;
    }
    // The value list of the grid's in-place editor, a component the editor owns.
    static TPopupListbox* ValueList(TComponent* editor) {
        for (int i = 0; i < editor->ComponentCount(); ++i)
            if (Is<TPopupListbox>(editor->Components(i)))
                return static_cast<TPopupListbox*>(editor->Components(i));
        return nullptr;
    }
    TGadget* gadget = nullptr;
    TObjectInspector* inspector = nullptr;
    std::map<std::string, std::string> editorClasses;
};

TEST_F(GadgetInInspector, TheLevelRowUsesTheRegisteredEditor) {
    TPropObject* row = Current("Level");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(editorClasses["Level"], "TPercentProperty");
    EXPECT_EQ(row->GetValueText(), "50%");
    row->SetValueText("75%");
    EXPECT_EQ(gadget->Level(), 75);
    // Out of range and not a number: the integer editor's messages, the value kept.
    struct TCase {
        const char* Text;
        const char* Message;
    };
    for (TCase c : {TCase{"101", "Value must be between 0 and 100"},
                    TCase{"lots", "'lots' is not a valid integer value"}}) {
        try {
            row->SetValueText(c.Text);
            ADD_FAILURE() << c.Text << " was accepted";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
        EXPECT_EQ(gadget->Level(), 75);
    }
}

TEST_F(GadgetInInspector, TheLevelListIsDrawnByTheRegisteredDrawer) {
    ASSERT_NE(Current("Level"), nullptr);
    auto* editor = static_cast<TPropInplaceEditor*>(Grid()->InplaceEditor());
    ASSERT_NE(editor, nullptr);
    TPopupListbox* list = ValueList(editor);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->OnDrawItem(), DrawerClassOf<TPercentDrawer>()->DrawItemEvent());
    editor->DropDown();
    ASSERT_TRUE(list->Shown());
    ASSERT_EQ(list->Items()->Count(), 5);
    list->Repaint();
    // The "100%" item (the last) has a full bar; the "0%" item (the first) none.
    HDC dc = GetDC(list->Handle());
    int h = list->ItemHeight();
    int y100 = 4 * h + h / 2, y0 = h / 2, x = 2 + PercentBarWidth - 1;
    EXPECT_EQ(GetPixel(dc, x, y100), ColorToRGB(PercentBarColor));
    EXPECT_NE(GetPixel(dc, x, y0), ColorToRGB(PercentBarColor));
    ReleaseDC(list->Handle(), dc);
    // The value list of another type is drawn as plain text.
    Current("Mood");
    EXPECT_FALSE(list->OnDrawItem().Assigned());
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    Application->Initialize();
    DsgnIntfInitialization();
    ObjInspInitialization();
    RegisterGadgetEditors();
    int result = RUN_ALL_TESTS();
    DoneApplication();
    ObjInspFinalization();
    DsgnIntfFinalization();
    return result;
}
