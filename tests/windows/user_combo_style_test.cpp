#include "platform/windows/winuser.h"

#include <gtest/gtest.h>

using namespace tavrin;

namespace {

// A combo box given WS_VSCROLL (meant for its drop-down list) shows no scroll bar in its own field.
TEST(ComboBoxStyle, ScrollStylesGoToTheDropDownNotTheField) {
    HWND parent = CreateWindowExA(0, "WINDOW", "parent", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    HWND combo = CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, 4,
                                 4, 205, 200, parent, nullptr, nullptr, nullptr);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(GetWindowLongA(combo, GWL_STYLE) & WS_VSCROLL, 0);
    RECT window{}, client{};
    GetWindowRect(combo, &window);
    GetClientRect(combo, &client);
    EXPECT_EQ(client.Width(), window.Width()); // no bar takes a strip of the field
    DestroyWindow(parent);
}

} // namespace
