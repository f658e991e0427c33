// An embedding program's own names beside the library's in one translation unit: its global TList,
// TForm, Format and WM_PAINT stay its own while the library's headers are included, and the library's
// macros declare classes, enumerations, events and string types in the program's namespaces, global or
// its own, with nothing imported. Nothing here says `using namespace tavrin`.
#include "objinsp/window.h"
#include "platform/classes/classes.h"
#include "platform/forms/forms.h"
#include "platform/rtl/sysutils.h"
#include "platform/windows/messages.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

// The program's own, in the global namespace.
struct TList {
    std::vector<int> Items;
};
class TForm {
public:
    std::string Caption = "the program's form";
};
std::string Format(const std::string& text) {
    return "<" + text + ">";
}
constexpr int WM_PAINT = 0x7777;

// A class of the program's, published from the global namespace.
class TDocument : public tavrin::TComponent {
    T_CLASS(TDocument, tavrin::TComponent)
    static void DeclareProperties(tavrin::TPublish<TDocument>& p) {
        p.Property("Pages", &TDocument::Pages, &TDocument::SetPages);
    }

public:
    int Pages() const { return FPages; }
    void SetPages(int value) { FPages = value; }

private:
    int FPages = 1;
};

// And from a namespace of the program's own.
namespace app {
T_ENUM(TShade, shLight, shDark)
T_EVENT(TShadeEvent, tavrin::TObject*, TShade);
T_NAMED_STRING(TTitle);
inline const tavrin::TTypeInfo* TypeInfoOf(TTitle*) {
    static const tavrin::TTypeInfo info = [] {
        tavrin::TTypeInfo t;
        t.Kind = tavrin::tkLString;
        t.Name = "TTitle";
        return t;
    }();
    return &info;
}

class TTheme : public tavrin::TPersistent {
    T_CLASS(TTheme, tavrin::TPersistent)
    static void DeclareProperties(tavrin::TPublish<TTheme>& p) {
        p.Property("Shade", &TTheme::Shade)
            .Property("Title", &TTheme::Title)
            .Property("OnShade", &TTheme::OnShade);
    }

public:
    TShade Shade = shLight;
    TTitle Title;
    TShadeEvent OnShade;
};
} // namespace app

namespace {

TEST(ProgramNames, StayTheProgramsBesideTheLibrarys) {
    static_assert(!std::is_same_v<TList, tavrin::TList> && !std::is_same_v<TForm, tavrin::TForm>);
    TList mine;
    mine.Items.push_back(7);
    tavrin::TList ours;
    ours.Add(&mine);
    EXPECT_EQ(mine.Items.size(), 1u);
    EXPECT_EQ(ours.Count(), 1);

    EXPECT_EQ(TForm().Caption, "the program's form");
    EXPECT_EQ(tavrin::TForm::StaticClass()->ClassName(), "TForm");

    EXPECT_EQ(Format("x"), "<x>");
    EXPECT_EQ(tavrin::Format("%d pages", {3}), "3 pages");

    EXPECT_EQ(WM_PAINT, 0x7777);
    EXPECT_EQ(tavrin::WM_PAINT, 0x000Fu);
}

TEST(ProgramNames, ClassesOfTheProgramPublishFromItsOwnNamespaces) {
    TDocument document;
    EXPECT_EQ(document.ClassName(), "TDocument");
    EXPECT_EQ(document.ClassParent(), tavrin::TComponent::StaticClass());
    const tavrin::TPropInfo* pages = tavrin::GetPropInfo(&document, "Pages");
    ASSERT_NE(pages, nullptr);
    tavrin::SetOrdProp(&document, pages, 12);
    EXPECT_EQ(document.Pages(), 12);

    app::TTheme theme;
    EXPECT_EQ(theme.ClassName(), "TTheme");
    const tavrin::TPropInfo* shade = tavrin::GetPropInfo(&theme, "Shade");
    ASSERT_NE(shade, nullptr);
    EXPECT_EQ(shade->PropType()->Kind, tavrin::tkEnumeration);
    EXPECT_EQ(tavrin::GetEnumName(shade->PropType(), 1), "shDark");
    tavrin::SetOrdProp(&theme, shade, app::shDark);
    EXPECT_EQ(theme.Shade, app::shDark);
    const tavrin::TPropInfo* title = tavrin::GetPropInfo(&theme, "Title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->PropType()->Name, "TTitle");
    tavrin::SetStrProp(&theme, title, "Evening");
    EXPECT_EQ(theme.Title, "Evening");
    const tavrin::TPropInfo* onShade = tavrin::GetPropInfo(&theme, "OnShade");
    ASSERT_NE(onShade, nullptr);
    EXPECT_EQ(onShade->PropType()->Kind, tavrin::tkMethod);
    EXPECT_EQ(onShade->PropType()->Name, "TShadeEvent");
}

} // namespace
