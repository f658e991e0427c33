// The published properties of forms and of the common set controls share: their types, and their
// effect on the live window when written through the type information.
#include "platform/forms/forms.h"
#include "tests/forms/support.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <string>

using namespace tavrin;

using namespace forms_test;

namespace {

// An empty TypeName makes no claim about the type: for such a row the test asks only that the
// property exists and can be written.
struct TPropCase {
    const char* Name;
    const char* TypeName;
};

// What the inspector needs to tell the properties apart: each has its own named type.
const TPropCase formProps[] = {
    {"ActiveControl", "TWinControl"},
    {"BorderIcons", ""},
    {"BorderStyle", "TFormBorderStyle"},
    {"Caption", "TCaption"},
    {"ClientHeight", ""},
    {"ClientWidth", ""},
    {"Color", "TColor"},
    {"Cursor", "TCursor"},
    {"Font", "TFont"},
    {"FormStyle", "TFormStyle"},
    {"HelpContext", ""},
    {"Icon", "TIcon"},
    {"Position", "TPosition"},
    {"Tag", ""},
    {"Name", ""},
    {"OnActivate", "TNotifyEvent"},
    {"OnClose", "TCloseEvent"},
    {"OnCreate", "TNotifyEvent"},
    {"OnDestroy", "TNotifyEvent"},
    {"OnKeyDown", "TKeyEvent"},
    {"OnKeyPress", "TKeyPressEvent"},
    {"OnMouseDown", "TMouseEvent"},
    {"OnMouseMove", "TMouseMoveEvent"},
    {"OnPaint", "TNotifyEvent"},
    {"OnResize", "TNotifyEvent"},
    {"OnShow", "TNotifyEvent"},
};

class FormProps : public ::testing::TestWithParam<TPropCase> {};

TEST_P(FormProps, IsPublishedWithItsType) {
    const TPropCase& c = GetParam();
    const TPropInfo* p = GetPropInfo(TForm::StaticClass(), c.Name);
    // This has to be an assertion that ends the test, since the lines after it read through p.
    ASSERT_NE(p, nullptr) << c.Name;
    if (*c.TypeName) {
        EXPECT_EQ(p->PropType()->Name, c.TypeName);
    }
    EXPECT_TRUE(p->CanWrite());
}

// The property name becomes the last part of the test's name, so each row needs a different Name
// made only of characters Google Test accepts there.
INSTANTIATE_TEST_SUITE_P(Form, FormProps, ::testing::ValuesIn(formProps),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(FormProps, BorderIconsIsASetOfTheIcons) {
    const TPropInfo* p = GetPropInfo(TForm::StaticClass(), "BorderIcons");
    // The kind is settled first because the element type read next belongs to a set. The names are
    // then compared in order, so moving one fails the test as surely as losing one.
    ASSERT_EQ(p->PropType()->Kind, tkSet);
    EXPECT_EQ(p->PropType()->CompType->EnumNames,
              (std::vector<std::string_view>{"biSystemMenu", "biMinimize", "biMaximize", "biHelp"}));
}

// The common set of a windowed control, published in one call.
class TCommonPad : public TCustomControl {
    T_CLASS(TCommonPad, TCustomControl)
    static void DeclareProperties(TPublish<TCommonPad>& p);

public:
    using TCustomControl::TCustomControl;
};
void TCommonPad::DeclareProperties(TPublish<TCommonPad>& p) {
    // Both sets go in whole here, so a property dropped from either constant shows up as a missing
    // name in the test below.
    PublishCommon(p, kCommonWindowedProps, kCommonWindowedEvents);
}

// A graphic control without a caption or a font publishes the rest.
class TPlainGraphic : public TGraphicControl {
    T_CLASS(TPlainGraphic, TGraphicControl)
    static void DeclareProperties(TPublish<TPlainGraphic>& p);

public:
    using TGraphicControl::TGraphicControl;
};
void TPlainGraphic::DeclareProperties(TPublish<TPlainGraphic>& p) {
    // The minus is a set difference: it takes Caption and Font out of the graphic properties and
    // leaves the constant itself as it was.
    PublishCommon(p, kCommonGraphicProps - TCommonProps{cpCaption, cpFont}, kCommonGraphicEvents);
}

TEST(CommonProps, WindowedAndGraphicSets) {
    for (const char* name :
         {"Align",          "Caption",     "Color",    "Cursor",      "Enabled",     "Font",
          "Height",         "HelpContext", "Hint",     "Left",        "ParentColor", "ParentFont",
          "ParentShowHint", "ShowHint",    "TabOrder", "TabStop",     "Tag",         "Top",
          "Visible",        "Width",       "OnClick",  "OnDblClick",  "OnEnter",     "OnExit",
          "OnKeyDown",      "OnKeyPress",  "OnKeyUp",  "OnMouseDown", "OnMouseMove", "OnMouseUp"})
        EXPECT_NE(GetPropInfo(TCommonPad::StaticClass(), name), nullptr) << name;
    EXPECT_EQ(GetPropInfo(TCommonPad::StaticClass(), "TabOrder")->PropType()->Name, "TTabOrder");
    EXPECT_EQ(GetPropInfo(TCommonPad::StaticClass(), "Align")->PropType()->Name, "TAlign");

    // Caption and Font are missing because TPlainGraphic subtracted them. Nothing subtracted the
    // other four, so their absence shows that the common graphic sets do not hold them.
    for (const char* name : {"Caption", "Font", "TabOrder", "TabStop", "OnEnter", "OnKeyDown"})
        EXPECT_EQ(GetPropInfo(TPlainGraphic::StaticClass(), name), nullptr) << name;
    EXPECT_NE(GetPropInfo(TPlainGraphic::StaticClass(), "OnMouseUp"), nullptr);
}

TEST(FormProps, WritingThemChangesTheWindowAtOnce) {
    TForm* form = NewForm<TForm>();
    form->SetBounds(50, 60, 300, 200);
    form->Show();
    // The widget is fetched once and read after every later write, so the test also relies on the
    // style changes keeping the same widget.
    QWidget* w = WidgetOf(form->Handle());

    SetStrProp(form, GetPropInfo(form, "Caption"), "对象查看器");
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("对象查看器"));
    SetOrdProp(form, GetPropInfo(form, "ClientWidth"), 220);
    SetOrdProp(form, GetPropInfo(form, "ClientHeight"), 314);
    // The form began at 300 by 200. Both writes must have landed by now, and the widget's size is
    // the client size, with no frame counted in.
    EXPECT_EQ(w->size(), QSize(220, 314));
    SetOrdProp(form, GetPropInfo(form, "Left"), 70);
    EXPECT_EQ(form->Left(), 70);
    SetEnumProp(form, GetPropInfo(form, "BorderStyle"), "bsToolWindow");
    // Qt's window types share bits with one another, so the whole type field is masked out and
    // compared. Staying on top is a separate single bit, for which testFlag is enough.
    EXPECT_EQ(w->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    SetEnumProp(form, GetPropInfo(form, "FormStyle"), "fsStayOnTop");
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // A Boolean property is written as an ordinal, 0 standing for false.
    SetOrdProp(form, GetPropInfo(form, "Visible"), 0);
    EXPECT_FALSE(w->isVisible());
    delete form;
}

TEST(FormProps, ScreenCenterPlacesTheFormAtEachShow) {
    TForm* form = NewForm<TForm>();
    form->SetBounds(0, 0, 200, 100);
    // Set before Show, which does the placing. On a screen 1000 wide, the form of width 200 should
    // land at Left (1000 - 200) / 2 = 400, well away from the 0 it was given.
    form->SetPosition(poScreenCenter);
    form->Show();
    EXPECT_EQ(form->Left(), (Screen->Width() - form->Width()) / 2);
    EXPECT_EQ(form->Top(), (Screen->Height() - form->Height()) / 2);
    delete form;
}

} // namespace
