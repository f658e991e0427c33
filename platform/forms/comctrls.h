// Page controls with their tab sheets, and the date and time picker.
//
// A page control draws its tabs itself along its top edge and shows one page, its active page, in the
// rest; each page is a windowed container of its own. Clicking a tab (or Ctrl+Tab) turns to its page,
// asking OnChanging first.
#pragma once

#include "platform/forms/stdctrls.h"

#include <vector>

#pragma GCC visibility push(default)

namespace tavrin {

class TPageControl;

T_EVENT(TTabChangingEvent, TObject* /*Sender*/, bool& /*AllowChange*/);

class TTabSheet : public TWinControl {
    T_CLASS(TTabSheet, TWinControl)
public:
    explicit TTabSheet(TComponent* owner = nullptr);
    ~TTabSheet() override;

    static void DeclareProperties(TPublish<TTabSheet>& p);
    static void DeclareMessages(TMessageTable<TTabSheet>& table);

    // The page control the sheet is a page of (its parent), or null.
    TPageControl* PageControl() const { return FPageControl; }
    void SetPageControl(TPageControl* value);
    // Position among the page control's pages; moving it moves the tab.
    int PageIndex() const;
    void SetPageIndex(int value);
    // Position among the visible tabs, -1 when its tab is hidden.
    int TabIndex() const;
    bool TabVisible() const { return FTabVisible; }
    void SetTabVisible(bool value);

    // A page control as the parent makes the sheet one of its pages.
    void SetParent(TWinControl* parent) override;

protected:
    void PaintWindow(HDC dc) override;
    void CMTextChanged(TMessage& msg);

private:
    friend class TPageControl;
    TPageControl* FPageControl = nullptr; // not owned: the page control owns its pages as their parent
    bool FTabVisible = true;
};

class TPageControl : public TCustomControl {
    T_CLASS(TPageControl, TCustomControl)
public:
    explicit TPageControl(TComponent* owner = nullptr);
    ~TPageControl() override;

    static void DeclareProperties(TPublish<TPageControl>& p);
    static void DeclareMessages(TMessageTable<TPageControl>& table);

    // The page shown; null only while there are no pages. Setting a sheet of another control raises
    // EInvalidOperation.
    TTabSheet* ActivePage() const { return FActivePage; }
    void SetActivePage(TTabSheet* value);
    int ActivePageIndex() const;
    void SetActivePageIndex(int value);
    int PageCount() const { return int(FPages.size()); }
    TTabSheet* Pages(int index) const;
    // 0: each tab as wide as its caption needs; otherwise every tab this wide.
    int TabWidth() const { return FTabWidth; }
    void SetTabWidth(int value);
    // 0: from the font.
    int TabHeight() const { return FTabHeight; }
    void SetTabHeight(int value);
    // The rectangle of a visible tab (by tab index) and the tab at a client point (-1 when none).
    TRect TabRect(int tabIndex);
    int IndexOfTabAt(int x, int y);
    // Where the pages lie.
    TRect DisplayRect();
    // When the tabs do not fit the width, two arrow buttons at the right end of the tab row scroll
    // them; the rectangle of both buttons, empty while the tabs fit.
    TRect ScrollerRect();
    // The first tab shown at the left of the tab row (tabs before it are scrolled out).
    int FirstTab() const { return FFirstTab; }
    // The page after (or before) current, wrapping round, among the pages with visible tabs.
    TTabSheet* FindNextPage(TTabSheet* current, bool goForward, bool checkTabVisible);
    void SelectNextPage(bool goForward);

    // Turns to the page holding control.
    void ShowControl(TControl* control) override;

    TNotifyEvent OnChange() const { return FOnChange; }
    void SetOnChange(TNotifyEvent value) { FOnChange = value; }
    TTabChangingEvent OnChanging() const { return FOnChanging; }
    void SetOnChanging(TTabChangingEvent value) { FOnChanging = value; }

protected:
    void Paint() override;
    void AdjustClientRect(TRect& rect) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyDown(WORD& key, TShiftState shift) override;
    virtual bool CanChange();
    virtual void Change();
    // Turns to page, asking OnChanging when `ask`; true when it is shown.
    bool ChangeActivePage(TTabSheet* page, bool ask);
    void InsertPage(TTabSheet* page);
    void RemovePage(TTabSheet* page);
    void PagesChanged();
    int TabRowHeight();
    int VisibleTabCount() const;
    int TabWidthOf(TTabSheet* page);
    bool TabsFit();
    // Keeps the first tab shown within range and the active tab in view.
    void ClampFirstTab();
    void PaintScroller(TCanvas* c);
    void CMDialogKey(TWMKey& msg);
    void CMFontChanged(TMessage& msg);

    // Fields, in declared order.
    TTabSheet* FActivePage = nullptr; // not owned
    std::vector<TTabSheet*> FPages;   // not owned: the sheets are children
    int FTabWidth = 0;
    int FTabHeight = 0;
    int FFirstTab = 0;
    TNotifyEvent FOnChange;
    TTabChangingEvent FOnChanging;

private:
    friend class TTabSheet;
};

// ---------------------------------------------------------------------------------------------------

T_ENUM(TDateTimeKind, dtkDate, dtkTime)

// A box showing a date or a time; the arrow keys step the value by a day (or a minute).
class TDateTimePicker : public TCustomControl {
    T_CLASS(TDateTimePicker, TCustomControl)
public:
    static void DeclareProperties(TPublish<TDateTimePicker>& p);
    explicit TDateTimePicker(TComponent* owner = nullptr);

    TDate Date() const { return TDate(double(int64_t(FDateTime.Value))); }
    void SetDate(TDate value);
    TTime Time() const;
    void SetTime(TTime value);
    TDateTime DateTime() const { return FDateTime; }
    void SetDateTime(TDateTime value);
    TDateTimeKind Kind() const { return FKind; }
    void SetKind(TDateTimeKind value);
    // The text shown: the date in the short date format, the time in the long time format.
    std::string DisplayText() const;

    TNotifyEvent OnChange() const { return FOnChange; }
    void SetOnChange(TNotifyEvent value) { FOnChange = value; }

protected:
    void Paint() override;
    void KeyDown(WORD& key, TShiftState shift) override;

    // Fields, in declared order.
    TDateTime FDateTime;
    TDateTimeKind FKind = dtkDate;
    TNotifyEvent FOnChange;
};

} // namespace tavrin

#pragma GCC visibility pop
