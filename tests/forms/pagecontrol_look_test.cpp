// The look of a page control's tabs, read from its backing image: the active tab is the raised one
// joined to its page, and the tab scroller shows, inside the tab row, only when the tabs do not fit.
#include "platform/forms/comctrls.h"
#include "platform/forms/extctrls.h"
#include "tests/forms/controls_table.h"

using namespace tavrin;

using namespace ctl_test;
using namespace forms_test;

namespace {

bool Is(const QImage& image, int x, int y, TColor c) {
    return (image.pixel(x, y) & 0xFFFFFF) == (Rgb(c) & 0xFFFFFF);
}

// The first row, from the top, where the tab's middle column shows the highlight colour.
int TopEdge(const QImage& image, const TRect& tab) {
    int x = (tab.Left + tab.Right) / 2;
    for (int y = 0; y < tab.Bottom; ++y)
        if (Is(image, x, y, clBtnHighlight)) return y;
    return -1;
}

int CountIn(const QImage& image, const TRect& r, TColor c) {
    int n = 0;
    for (int y = std::max(0, r.Top); y < std::min(image.height(), r.Bottom); ++y)
        for (int x = std::max(0, r.Left); x < std::min(image.width(), r.Right); ++x)
            if (Is(image, x, y, c)) ++n;
    return n;
}

class PageControlLook : public ::testing::Test {
protected:
    void SetUp() override {
        Form = NewForm<TForm>();
        Form->SetBounds(100, 100, 220, 314);
        auto* panel = new TPanel(Form);
        panel->SetParent(Form);
        panel->SetAlign(alTop);
        panel->SetHeight(29);
        panel->SetCaption("");
        Pages = new TPageControl(Form);
        Pages->SetParent(Form);
        Pages->SetAlign(alClient);
        Pages->SetTabStop(false);
        Pages->SetTabWidth(58);
        First = AddSheet("属性");
        Second = AddSheet("事件");
        Pages->SetActivePage(First);
        Form->Show();
        Pump();
    }
    void TearDown() override {
        delete Form;
        Pump();
    }
    TTabSheet* AddSheet(const std::string& caption) {
        auto* s = new TTabSheet(Form);
        s->SetPageControl(Pages);
        s->SetCaption(caption);
        return s;
    }

    // The active tab (by tab index) is the raised one, in front of the other, open to the page.
    void ExpectRaised(int active, int other) {
        QImage image = Surface(Pages);
        TRect a = Pages->TabRect(active), o = Pages->TabRect(other);
        int topA = TopEdge(image, a), topO = TopEdge(image, o);
        ASSERT_GE(topA, 0);
        ASSERT_GE(topO, 0);
        EXPECT_LT(topA, topO) << "the active tab's top edge lies higher";
        // The highlight runs along the whole top of the active tab.
        EXPECT_GE(CountIn(image, Rect(a.Left, topA, a.Right, topA + 1), clBtnHighlight), a.Width() - 6);
        // Its edges are drawn over the neighbour's: its dark right edge (or its white left edge) stands
        // in the neighbour's tab.
        int mid = (a.Top + a.Bottom) / 2 + 2;
        if (other > active)
            EXPECT_TRUE(Is(image, a.Right + 1, mid, cl3DDkShadow))
                << "the active tab's right edge is covered";
        else
            EXPECT_TRUE(Is(image, a.Left - 2, mid, clBtnHighlight))
                << "the active tab's left edge is covered";
        // Joined to the page: the highlight line along the top of the page's frame runs below the
        // other tab and is open below the active one.
        int frameTop = -1;
        for (int y = o.Bottom; y < o.Bottom + 4 && frameTop < 0; ++y)
            if (Is(image, (o.Left + o.Right) / 2, y, clBtnHighlight)) frameTop = y;
        ASSERT_GE(frameTop, 0) << "the page's frame has its highlight line below the other tab";
        for (int y = frameTop - 1; y <= frameTop + 1; ++y)
            EXPECT_FALSE(Is(image, (a.Left + a.Right) / 2, y, clBtnHighlight)) << "row " << y;
    }

    TForm* Form = nullptr;
    TPageControl* Pages = nullptr;
    TTabSheet* First = nullptr;
    TTabSheet* Second = nullptr;
};

TEST_F(PageControlLook, TheActiveTabIsTheRaisedOneAndSwitchingSwapsTheLook) {
    ExpectRaised(0, 1);
    Pages->SetActivePage(Second);
    ExpectRaised(1, 0);
    Pages->SetActivePage(First);
    ExpectRaised(0, 1);
}

TEST_F(PageControlLook, NoScrollerWhileTheTabsFit) {
    EXPECT_TRUE(Pages->ScrollerRect().IsEmpty());
    QImage image = Surface(Pages);
    // Right of the last tab the tab row is plain face, to the frame.
    TRect last = Pages->TabRect(1);
    TRect rest = Rect(last.Right + 3, 0, Pages->ClientWidth() - 2, last.Bottom);
    ASSERT_FALSE(rest.IsEmpty());
    EXPECT_EQ(CountIn(image, rest, clBtnFace), rest.Width() * rest.Height());
    // A click at the row's right end turns no page and scrolls nothing.
    Click(Pages->Handle(), QPoint(Pages->ClientWidth() - 8, last.Top + 5));
    EXPECT_EQ(Pages->ActivePage(), First);
    EXPECT_EQ(Pages->TabRect(0).Left, 2);
}

TEST_F(PageControlLook, TabsThatDoNotFitGetTwoArrowsAtTheRightEndOfTheirRow) {
    for (const char* c : {"Three", "Four", "Five"})
        AddSheet(c);
    Form->SetWidth(160); // 5 × 58 do not fit
    Pump();
    TRect s = Pages->ScrollerRect();
    ASSERT_FALSE(s.IsEmpty());
    TRect tab = Pages->TabRect(0);
    EXPECT_GE(s.Left, 0);
    EXPECT_GE(s.Right, Pages->ClientWidth() - 4) << "at the right end";
    EXPECT_LE(s.Right, Pages->ClientWidth());
    EXPECT_GE(s.Top, 0);
    EXPECT_LE(s.Bottom, tab.Bottom) << "within the tab row, above the page";
    TRect left = Rect(s.Left, s.Top, s.Left + s.Width() / 2, s.Bottom).Inflate(-2, -2);
    TRect right = Rect(s.Left + s.Width() / 2, s.Top, s.Right, s.Bottom).Inflate(-2, -2);

    // At the start only the right arrow is live (black); the left one is greyed.
    QImage image = Surface(Pages);
    EXPECT_GT(CountIn(image, right, clBtnText), 0);
    EXPECT_EQ(CountIn(image, left, clBtnText), 0);
    // Nothing of a tab shows under the scroller: its buttons' faces are there.
    EXPECT_GT(CountIn(image, s, clBtnFace), s.Width() * s.Height() / 3);

    // The right arrow scrolls the tabs by one.
    Click(Pages->Handle(), QPoint((right.Left + right.Right) / 2, (right.Top + right.Bottom) / 2));
    EXPECT_EQ(Pages->FirstTab(), 1);
    EXPECT_EQ(Pages->TabRect(1).Left, 2);
    EXPECT_EQ(Pages->ActivePage(), First) << "an arrow is no tab";
    image = Surface(Pages);
    EXPECT_GT(CountIn(image, left, clBtnText), 0) << "now the left arrow is live";
    // The left arrow scrolls back.
    Click(Pages->Handle(), QPoint((left.Left + left.Right) / 2, (left.Top + left.Bottom) / 2));
    EXPECT_EQ(Pages->FirstTab(), 0);

    // Turning to the last page brings its tab into view, left of the scroller.
    Pages->SetActivePageIndex(4);
    TRect last = Pages->TabRect(4);
    EXPECT_GE(last.Left, 0);
    EXPECT_LE(last.Right, Pages->ScrollerRect().Left);
    // Widened so that all fit, the scroller goes and the tabs start at the left again.
    Form->SetWidth(400);
    Pump();
    EXPECT_TRUE(Pages->ScrollerRect().IsEmpty());
    EXPECT_EQ(Pages->TabRect(0).Left, 2);
}

} // namespace
