// Handles that outlive their windows, and a list box made a drop-down of its own with SetParent(h, 0).
#include "tests/windows/user_support.h"

#include <set>

using namespace tavrin;

using namespace user_test;

namespace {

// Programs may hold on to a handle after its window is gone, so a stale one has to stay invalid
// for good and not start naming some later window.
TEST(WindowHandles, AHandleNeverNamesANewerWindow) {
    RegisterRecorders();
    HWND old =
        CreateWindowExA(0, "Recorder", "old", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(old);
    DestroyWindow(old);
    EXPECT_FALSE(IsWindow(old));
    // Many windows come and go after it; not one of them gets its handle, nor any earlier one's.
    std::set<HWND> seen{old};
    // Every third window is left alive, 100 of the 300, so new handles are given out both after a
    // destruction and while earlier windows still exist.
    for (int i = 0; i < 300; ++i) {
        HWND h =
            CreateWindowExA(0, "Recorder", "new", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(h);
        EXPECT_TRUE(seen.insert(h).second) << "handle " << i << " repeats an earlier one";
        if (i % 3 != 0) DestroyWindow(h);
    }
    EXPECT_FALSE(IsWindow(old));
    Log().clear();
    // A stale handle is harmless to use: the message returns 0 and the style reads as 0.
    EXPECT_EQ(SendMessageA(old, WM_USER, 0, 0), 0);
    EXPECT_TRUE(Log().empty()) << "a message to the old handle reaches no window";
    EXPECT_EQ(GetWindowLongA(old, GWL_STYLE), 0);
    for (HWND h : seen)
        if (IsWindow(h)) DestroyWindow(h);
}

// The parent of an owner-drawn list box: answers WM_DRAWITEM by filling the item red.
LRESULT DrawingParentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    Log().push_back({h, m, w, l});
    if (m == WM_DRAWITEM) {
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(l);
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(dis->hDC, &dis->rcItem, red);
        DeleteObject(red);
        return TRUE;
    }
    // Black for the background, so a red pixel in the list can only come from the answer to
    // WM_DRAWITEM. A stock brush needs no deleting.
    if (m == WM_CTLCOLORLISTBOX) return reinterpret_cast<LRESULT>(GetStockObject(BLACK_BRUSH));
    return DefWindowProcA(h, m, w, l);
}

class DetachedList : public ::testing::Test {
protected:
    void SetUp() override {
        // A window class stays registered after a test ends, so one registration serves all tests
        // of this fixture.
        static bool registered = false;
        if (!registered) {
            WNDCLASSA wc;
            wc.lpfnWndProc = DrawingParentProc;
            wc.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_WINDOW + 1));
            wc.lpszClassName = "DrawingParent";
            RegisterClassA(&wc);
            registered = true;
        }
        Parent = CreateWindowExA(0, "DrawingParent", "form", WS_OVERLAPPED | WS_VISIBLE, 100, 100, 200, 100,
                                 nullptr, nullptr, nullptr, nullptr);
        // Taller than its parent's client area: as a child it is clipped to it.
        List = CreateWindowExA(0, "LISTBOX", "",
                               WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS |
                                   LBS_NOINTEGRALHEIGHT,
                               10, 10, 120, 300, Parent, nullptr, nullptr, nullptr);
        for (const char* s : {"a", "b", "c", "d", "e", "f", "g", "h"})
            SendMessageA(List, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        SendMessageA(List, LB_SETITEMHEIGHT, 0, 16);
    }
    void TearDown() override {
        // After SetParent(List, nullptr) the list is no longer a child that goes down with Parent,
        // so it is destroyed by itself, and first, while the window it sends its drawing messages
        // to still exists.
        DestroyWindow(List);
        DestroyWindow(Parent);
    }
    HWND Parent = nullptr;
    HWND List = nullptr;
};

TEST_F(DetachedList, KeepsAskingTheWindowItWasMadeUnderToDrawItsItems) {
    SetParent(List, nullptr);
    EXPECT_EQ(GetParent(List), nullptr);
    // Eight rows of 16 pixels show all the items at once, so both the first and the last can be
    // checked. The log is cleared afterwards to count only the repaint forced below.
    SetWindowPos(List, HWND_TOP, 300, 300, 120, 8 * 16, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    Log().clear();
    InvalidateRect(List, nullptr, TRUE);
    UpdateWindow(List);
    EXPECT_GT(CountOf(Parent, WM_DRAWITEM), 0);
    EXPECT_GT(CountOf(Parent, WM_CTLCOLORLISTBOX), 0);
    QImage image = WindowClientImage(List);
    // The sample points are the middles of rows: y = 8 for item 0 and 7 * 16 + 8 = 120 for item 7.
    EXPECT_EQ(image.pixel(60, 8) & 0xFFFFFF, 0xFF0000u) << "the owner drew item 0";
    EXPECT_EQ(image.pixel(60, 7 * 16 + 8) & 0xFFFFFF, 0xFF0000u) << "and item 7";
}

TEST_F(DetachedList, MadeTopLevelItDropsTheClipOfItsFormerParent) {
    QWidget* w = WindowWidget(List);
    ASSERT_FALSE(w->mask().isEmpty()) << "as a child it is clipped to the parent's client area";
    SetParent(List, nullptr);
    // In Qt an empty mask means no clipping at all. It is tested again after SetWindowPos, because
    // placing the window must not bring the old clip back.
    EXPECT_TRUE(w->mask().isEmpty());
    SetWindowPos(List, HWND_TOP, 300, 300, 120, 8 * 16, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    EXPECT_TRUE(w->mask().isEmpty()) << "placed and shown, it shows whole";
}

} // namespace
