// The "EDIT" class: a single-line edit box drawn by its own procedure, which performs the native
// behaviour for the messages it is given (keys, characters, mouse, clipboard, EM_*), wherever they
// come from. Positions are byte offsets into the UTF-8 text, always at the start of a character.
#include "platform/windows/gdi_p.h"
#include "platform/windows/window_p.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace tavrin {

namespace {

// Keeps one edit box's text, selection, undo copy and glyph positions in a state object hung on
// its window, and turns messages into changes of that state. EditWindowProc fetches the state and
// hands keys and characters to OnKeyDown and OnChar, which work out a selection and then move it
// or replace it. Typing, pasting and deleting all end in ReplaceSelection, while setting text and
// undoing write Text directly. Whatever alters the text, the font or the password display must
// clear XValid before positions are read again, because Measure rebuilds X only then. Parent
// notifications come last, since the parent may destroy the window while handling them.
struct TEditState : TClassProcState {
    std::string Text;
    int Anchor = 0;    // the fixed end of the selection
    int Caret = 0;     // the moving end, where the caret is
    int Limit = 32767; // bytes the user may type
    bool Modified = false;
    // Stays true after an undo, because the swap leaves the newer text ready to be brought back.
    bool CanUndo = false;
    // A full copy of the text before the last undoable change, not a list of edits.
    std::string UndoText;
    int UndoAnchor = 0;
    int UndoCaret = 0;
    // Once set, it replaces the client area and margins as the place where text is laid out and
    // clipped.
    RECT Format; // the formatting rectangle, when set
    bool FormatSet = false;
    int LeftMargin = 1;
    int RightMargin = 1;
    int ScrollX = 0; // pixels of text scrolled out on the left
    HFONT Font = nullptr;
    std::string Pending; // the first bytes of a character typed one WM_CHAR at a time
    // Total bytes the character in Pending will have, taken from its lead byte; it means something
    // only while Pending is not empty.
    size_t PendingLength = 0;
    bool Focused = false;
    bool Selecting = false; // the left button is down and extends the selection
    // Takes effect only together with ES_PASSWORD; a zero here shows the plain text even with that
    // style.
    char PasswordChar = '*';
    std::vector<int> X; // x of each byte position (that of its character's start)
    bool XValid = false;
    // Written by Measure along with X, so it is current only while XValid holds.
    int LineHeight = 0;
};

// Creates the state on the first message that needs it. The cast gives null when the window
// already carries another class's state, and EditWindowProc then leaves the message to the default
// procedure.
TEditState* EditOf(HWND h) {
    if (!h->Control) h->Control = std::make_unique<TEditState>();
    return dynamic_cast<TEditState*>(h->Control.get());
}

// Font stays null while the default is in use, so WM_GETFONT reports null and not this fallback.
HFONT FontOf(TEditState* e) {
    return e->Font ? e->Font : GetStockFont(DEFAULT_GUI_FONT);
}

// Tests the ranges from the top down, so 0xE2 fails the 0xF0 test and gives 3, and 0xC3 gives 2.
// The following bytes are not looked at, so callers must limit the result to the bytes that are
// left.
size_t CharLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1; // a stray continuation byte counts alone
}

// Continuation bytes have the bit pattern 10xxxxxx, that is 0x80 to 0xBF.
bool IsContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// Clamps an offset into the text and steps back to the start of its character. With "é" stored as
// C3 A9, offset 1 becomes 0. The end of the text counts as a boundary and is not read as a byte.
int SnapBack(const std::string& s, int pos) {
    pos = std::clamp(pos, 0, int(s.size()));
    while (pos > 0 && pos < int(s.size()) && IsContinuation(static_cast<unsigned char>(s[size_t(pos)])))
        --pos;
    return pos;
}

// Stops at the end even when the last character is cut short, so the result can be used as an
// index into X.
int NextChar(const std::string& s, int pos) {
    if (pos >= int(s.size())) return int(s.size());
    return std::min(int(s.size()), pos + int(CharLength(static_cast<unsigned char>(s[size_t(pos)]))));
}

// The byte before `pos` may be the tail of a longer character, hence the snap.
int PrevChar(const std::string& s, int pos) {
    return pos <= 0 ? 0 : SnapBack(s, pos - 1);
}

// Only space and tab separate words, so punctuation and every byte of a multi-byte character
// belong to the word. A byte-wise scan therefore halts beside an ASCII blank or at an end of the
// text, not inside a character.
bool IsWordByte(char c) {
    return c != ' ' && c != '\t';
}

// Skips blanks first and then the word before them: in "ab cd " offset 6 goes to 5 and then to 3.
int WordLeft(const std::string& s, int pos) {
    while (pos > 0 && !IsWordByte(s[size_t(pos - 1)]))
        --pos;
    while (pos > 0 && IsWordByte(s[size_t(pos - 1)]))
        --pos;
    return SnapBack(s, pos);
}

// Skips the rest of the word and then the blanks after it, landing on the next word: in "ab  cd"
// offset 0 goes to 2 and then to 4.
int WordRight(const std::string& s, int pos) {
    int n = int(s.size());
    while (pos < n && IsWordByte(s[size_t(pos)]))
        ++pos;
    while (pos < n && !IsWordByte(s[size_t(pos)]))
        ++pos;
    return pos;
}

// The caret may lie before the anchor after a leftward selection, so the ends are put in order
// here.
int SelStart(const TEditState* e) {
    return std::min(e->Anchor, e->Caret);
}
int SelEnd(const TEditState* e) {
    return std::max(e->Anchor, e->Caret);
}

bool IsPassword(HWND h, const TEditState* e) {
    return (h->Style & ES_PASSWORD) && e->PasswordChar;
}

// Fills X by adding up the advance of each character. For "aé" with widths 6 and 7 the table is 0,
// 6, 6, 13: both bytes of "é" share its start and the last entry is the text's width.
void Measure(HWND h, TEditState* e) {
    if (e->XValid) return;
    QFontMetrics fm(FontOf(e)->Font);
    e->LineHeight = fm.height();
    const std::string& s = e->Text;
    // One entry more than there are bytes, so the end position and the width can be read even for
    // an empty text.
    e->X.assign(s.size() + 1, 0);
    int x = 0;
    int star = IsPassword(h, e) ? fm.horizontalAdvance(QChar(e->PasswordChar)) : 0;
    for (size_t i = 0; i < s.size();) {
        // A truncated last character must not write past the table.
        size_t n = std::min(CharLength(static_cast<unsigned char>(s[i])), s.size() - i);
        for (size_t k = 0; k < n; ++k)
            e->X[i + k] = x;
        x += star ? star : fm.horizontalAdvance(QString::fromUtf8(s.data() + i, int(n)));
        i += n;
    }
    e->X[s.size()] = x;
    e->XValid = true;
}

// The right edge is held at or beyond the left one, so a very narrow box gives width 0 and not a
// negative one: client width 3 with margins 2 and 2 gives left 2 and right 2.
RECT FormatRect(HWND h, const TEditState* e) {
    if (e->FormatSet) return e->Format;
    RECT c;
    GetClientRect(h, &c);
    return RECT{c.Left + e->LeftMargin, c.Top + 1, std::max(c.Left + e->LeftMargin, c.Right - e->RightMargin),
                c.Bottom};
}

// The x of text position 0 in client coordinates.
int TextOrigin(HWND h, TEditState* e) {
    // Has to precede the read of X.back(), which needs a table that matches the text.
    Measure(h, e);
    RECT f = FormatRect(h, e);
    int width = f.Right - f.Left, textWidth = e->X.back();
    DWORD align = h->Style & (ES_CENTER | ES_RIGHT);
    // Alignment applies only while the text is narrower than the box; longer text is laid out from
    // the left and scrolled. With width 100 and text 40, centring starts 30 pixels in. Right
    // alignment starts 41 pixels before the right edge, which leaves the last pixel for a caret at
    // the end.
    if (align && textWidth < width) {
        if (align & ES_CENTER) return f.Left + (width - textWidth) / 2;
        return f.Right - textWidth - 1;
    }
    return f.Left - e->ScrollX;
}

// Also decides whether typing is refused when it no longer fits: a box that cannot scroll takes
// only what it can show.
bool AutoScrolls(HWND h) {
    return (h->Style & (ES_AUTOHSCROLL | ES_MULTILINE)) != 0;
}

void PlaceCaret(HWND h, TEditState* e) {
    // Without the focus the caret may belong to another window, so it must not be moved from here.
    if (!e->Focused) return;
    RECT f = FormatRect(h, e);
    SetCaretPos(TextOrigin(h, e) + e->X[size_t(e->Caret)], f.Top);
}

// Scrolls so that the caret lies inside the formatting rectangle, a quarter of it beyond when it left.
bool ScrollToCaret(HWND h, TEditState* e) {
    Measure(h, e);
    int old = e->ScrollX;
    RECT f = FormatRect(h, e);
    int width = std::max(1, f.Right - f.Left);
    int textWidth = e->X.back();
    // Text that fits is not scrolled; TextOrigin uses the same comparison to decide whether
    // alignment applies.
    if (!AutoScrolls(h) || textWidth < width) {
        e->ScrollX = 0;
    } else {
        // The caret's offset inside the box. With width 100, text 400, scroll 100 and the caret at
        // 250 it is 150, beyond the right edge, so the scroll becomes 250 - 100 + 25 = 175 and the
        // caret shows at 75.
        int x = e->X[size_t(e->Caret)] - e->ScrollX;
        if (x < 0)
            e->ScrollX = std::max(0, e->X[size_t(e->Caret)] - width / 4);
        else if (x >= width)
            e->ScrollX = e->X[size_t(e->Caret)] - width + width / 4;
        // Keeps blank space from opening at the right after text was deleted. The extra pixel
        // leaves room for the caret: text 250 in width 100 scrolls at most 151, which puts the end
        // at 99.
        e->ScrollX = std::clamp(e->ScrollX, 0, std::max(0, textWidth - width + 1));
    }
    PlaceCaret(h, e);
    // Lets EM_SCROLLCARET repaint only when the text really moved.
    return e->ScrollX != old;
}

// Finds the character boundary nearest to a point by comparing it with the middle of each
// character. With X of 0, 6, 13 a point at 2 gives 0, one at 3 gives 1 and one at 9 gives 2.
// Points left of a text give 0 and points past it give its end.
int PositionAt(HWND h, TEditState* e, int clientX) {
    Measure(h, e);
    int x = clientX - TextOrigin(h, e);
    const std::string& s = e->Text;
    for (int i = 0; i < int(s.size());) {
        int next = NextChar(s, i);
        if (x < (e->X[size_t(i)] + e->X[size_t(next)]) / 2) return i;
        i = next;
    }
    return int(s.size());
}

void Redraw(HWND h) {
    // PaintEdit fills the whole client area itself, so no separate erase is requested.
    InvalidateRect(h, nullptr, FALSE);
}

// The parent may destroy the window while handling the first notice, hence the check before the
// second. Callers finish updating the state before they come here.
void Changed(HWND h) {
    NotifyParent(h, EN_UPDATE);
    if (LiveWindow(h)) NotifyParent(h, EN_CHANGE);
}

// Both ends are clamped and snapped against the current text, so the text must be replaced before
// its selection is set.
void SetSelection(HWND h, TEditState* e, int anchor, int caret) {
    anchor = SnapBack(e->Text, anchor);
    caret = SnapBack(e->Text, caret);
    // An unchanged selection neither scrolls nor repaints.
    if (anchor == e->Anchor && caret == e->Caret) return;
    e->Anchor = anchor;
    e->Caret = caret;
    ScrollToCaret(h, e);
    Redraw(h);
}

// Replaces the selection by `text`. The user's typing is held to the limit and, without automatic
// scrolling, to the width of the box; either refusal beeps.
bool ReplaceSelection(HWND h, TEditState* e, std::string text, bool byUser, bool undoable) {
    if (auto cut = text.find_first_of("\r\n"); cut != std::string::npos) text.resize(cut); // one line
    // Only ASCII letters change case; the bytes of longer characters fall outside both ranges and
    // pass through whole.
    for (char& c : text) {
        if ((h->Style & ES_UPPERCASE) && c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        if ((h->Style & ES_LOWERCASE) && c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    // One character that is not a digit refuses the whole insertion, so pasting "12a" adds
    // nothing. An empty text passes, which keeps deletion working.
    if (byUser && (h->Style & ES_NUMBER) && text.find_first_not_of("0123456789") != std::string::npos) {
        MessageBeep(0);
        return false;
    }
    int start = SelStart(e), end = SelEnd(e);
    // The selected bytes are about to go, so they do not count against the limit: with limit 10, 9
    // bytes of text and 2 selected, 7 are kept and there is room for 3. If the limit was lowered
    // below the text's length the room is 0, and deleting still works.
    size_t kept = e->Text.size() - size_t(end - start);
    size_t room = size_t(e->Limit) > kept ? size_t(e->Limit) - kept : 0;
    if (text.size() > room) {
        // The cut must not split a character: with room for 1 byte, "é" is dropped altogether.
        // What still fits is inserted after the notice.
        size_t n = size_t(SnapBack(text, int(room)));
        text.resize(n);
        NotifyParent(h, EN_MAXTEXT);
        // The parent has just run and may have destroyed the window, and the state with it.
        if (!LiveWindow(h)) return false;
        if (text.empty()) {
            MessageBeep(0);
            return false;
        }
    }
    // The result is built in a copy, so a refusal below leaves the text and selection untouched.
    std::string next = e->Text;
    next.replace(size_t(start), size_t(end - start), text);
    // Deleting is exempt, or a text that is already too wide could not be shortened.
    if (byUser && !AutoScrolls(h) && !text.empty()) {
        QFontMetrics fm(FontOf(e)->Font);
        RECT f = FormatRect(h, e);
        QString shown = IsPassword(h, e)
                            ? QString(QString::fromUtf8(next.c_str()).size(), QChar(e->PasswordChar))
                            : QString::fromUtf8(next.c_str());
        if (fm.horizontalAdvance(shown) > f.Right - f.Left) {
            MessageBeep(0);
            return false;
        }
    }
    if (undoable) {
        // Must be taken before the text is overwritten. Backspace and Delete have already moved
        // the anchor, so undoing them leaves the restored characters selected. Each undoable
        // change replaces the previous copy, so typing is undone one character at a time.
        e->UndoText = e->Text;
        e->UndoAnchor = e->Anchor;
        e->UndoCaret = e->Caret;
        e->CanUndo = true;
    }
    e->Text = std::move(next);
    e->Anchor = e->Caret = start + int(text.size());
    e->Modified = true;
    // Has to come before ScrollToCaret, which would otherwise index the old table with the new
    // caret.
    e->XValid = false;
    ScrollToCaret(h, e);
    Redraw(h);
    Changed(h);
    return true;
}

// ReplaceSelection does not ask this itself. The handlers of user actions do, so EM_REPLACESEL can
// still alter a read-only box.
bool ReadOnly(HWND h) {
    return h->Style & ES_READONLY;
}

std::string Selected(const TEditState* e) {
    return e->Text.substr(size_t(SelStart(e)), size_t(SelEnd(e) - SelStart(e)));
}

void Copy(HWND h, TEditState* e) {
    // A password must not reach the clipboard, and an empty selection leaves the clipboard's
    // contents as they were.
    if (IsPassword(h, e) || SelStart(e) == SelEnd(e)) return;
    if (auto* cb = QGuiApplication::clipboard()) cb->setText(QString::fromStdString(Selected(e)));
}

// Goes through the user's path with an empty text, which the digit, limit and width checks let
// pass. Callers test for read-only first.
void DeleteSelection(HWND h, TEditState* e) {
    if (SelStart(e) == SelEnd(e)) return;
    ReplaceSelection(h, e, std::string(), true, true);
}

// Held to the same rules as typing: first line only, digits, limit and width. A clipboard without
// text leaves the selection in place and does not delete it.
void Paste(HWND h, TEditState* e) {
    auto* cb = QGuiApplication::clipboard();
    if (!cb) return;
    std::string text = cb->text().toUtf8().toStdString();
    if (!text.empty()) ReplaceSelection(h, e, std::move(text), true, true);
}

void Undo(HWND h, TEditState* e) {
    if (!e->CanUndo) return;
    // Undoing twice restores: the classic edit box has one level that swaps.
    std::swap(e->Text, e->UndoText);
    std::swap(e->Anchor, e->UndoAnchor);
    std::swap(e->Caret, e->UndoCaret);
    e->Anchor = SnapBack(e->Text, e->Anchor);
    e->Caret = SnapBack(e->Text, e->Caret);
    // Swapping does not bring back the earlier modified flag; an undo counts as a change as well.
    e->Modified = true;
    e->XValid = false;
    ScrollToCaret(h, e);
    Redraw(h);
    Changed(h);
}

void Type(HWND h, TEditState* e, std::string text) {
    if (ReadOnly(h)) {
        MessageBeep(0);
        return;
    }
    ReplaceSelection(h, e, std::move(text), true, true);
}

void OnChar(HWND h, TEditState* e, unsigned char b) {
    if (b >= 0x80) {
        // A character arrives as its UTF-8 bytes, one message each: collect them, then insert it.
        if (IsContinuation(b)) {
            // A continuation byte with no lead byte before it is dropped.
            if (e->Pending.empty()) return;
            e->Pending += char(b);
            // The euro sign arrives as E2 82 AC: the lead byte sets the length to 3, and only the
            // third message inserts anything.
            if (e->Pending.size() == e->PendingLength) {
                std::string c;
                // Pending is emptied before the insertion, because inserting notifies the parent,
                // which may send further messages or destroy the window.
                c.swap(e->Pending);
                Type(h, e, std::move(c));
            }
            return;
        }
        // A new lead byte discards a character that was left unfinished.
        e->Pending.assign(1, char(b));
        e->PendingLength = CharLength(b);
        if (e->PendingLength == 1) e->Pending.clear(); // not a lead byte
        return;
    }
    // An ASCII byte likewise ends any unfinished sequence.
    e->Pending.clear();
    switch (b) {
    case 0:
        return;
    case 8: // Backspace
        if (ReadOnly(h)) {
            MessageBeep(0);
            return;
        }
        // With nothing selected, the character before the caret is selected so that the common
        // replacement path removes it. At the start of the text there is nothing to do and no
        // notice is sent.
        if (SelStart(e) == SelEnd(e)) {
            if (e->Caret == 0) return;
            e->Anchor = PrevChar(e->Text, e->Caret);
        }
        ReplaceSelection(h, e, std::string(), true, true);
        return;
    case 0x7F: // Ctrl+Backspace: the word before the caret
        if (ReadOnly(h)) {
            MessageBeep(0);
            return;
        }
        // In "one two" with the caret at the end the anchor moves to 4, so "one " is left.
        if (SelStart(e) == SelEnd(e)) e->Anchor = WordLeft(e->Text, e->Caret);
        ReplaceSelection(h, e, std::string(), true, true);
        return;
    case 1: // Ctrl+A
        SetSelection(h, e, 0, int(e->Text.size()));
        return;
    case 3: // Ctrl+C
        Copy(h, e);
        return;
    case 22: // Ctrl+V
        if (ReadOnly(h)) {
            MessageBeep(0);
            return;
        }
        Paste(h, e);
        return;
    case 24: // Ctrl+X
        // Cutting is refused where copying is; otherwise the text would be deleted without
        // reaching the clipboard.
        if (ReadOnly(h) || IsPassword(h, e)) {
            MessageBeep(0);
            return;
        }
        Copy(h, e);
        DeleteSelection(h, e);
        return;
    case 26: // Ctrl+Z
        if (!ReadOnly(h)) Undo(h, e);
        return;
    default:
        if (b < 32) return; // Enter, Tab, Escape and other control codes are the owner's
        Type(h, e, std::string(1, char(b)));
        return;
    }
}

void OnKeyDown(HWND h, TEditState* e, int vk) {
    // GetKeyState returns a negative value while the key is down.
    bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    const std::string& s = e->Text;
    // Each case that gets as far as the end of the switch sets this to the caret's new position;
    // the editing keys return earlier.
    int to = -1;
    switch (vk) {
    case VK_LEFT:
        // A plain arrow with a selection drops the selection at that side without moving further:
        // with 3 to 7 selected, Left goes to 3 and Right to 7.
        if (!shift && !ctrl && SelStart(e) != SelEnd(e))
            to = SelStart(e);
        else
            to = ctrl ? WordLeft(s, e->Caret) : PrevChar(s, e->Caret);
        break;
    case VK_RIGHT:
        if (!shift && !ctrl && SelStart(e) != SelEnd(e))
            to = SelEnd(e);
        else
            to = ctrl ? WordRight(s, e->Caret) : NextChar(s, e->Caret);
        break;
    case VK_HOME:
        to = 0;
        break;
    case VK_END:
        to = int(s.size());
        break;
    case VK_DELETE:
        if (ReadOnly(h)) {
            MessageBeep(0);
            return;
        }
        // Shift+Delete is the older key for cutting, so it follows the rules of Ctrl+X.
        if (shift) {
            if (IsPassword(h, e)) {
                MessageBeep(0);
                return;
            }
            Copy(h, e);
            DeleteSelection(h, e);
            return;
        }
        if (SelStart(e) == SelEnd(e)) {
            if (e->Caret >= int(s.size())) return;
            // Selects what is to be removed, up to the next word with Ctrl: in "ab  cd" from 0 the
            // blanks go too and "cd" is left.
            e->Anchor = ctrl ? WordRight(s, e->Caret) : NextChar(s, e->Caret);
        }
        ReplaceSelection(h, e, std::string(), true, true);
        return;
    case VK_INSERT:
        // Ctrl+Insert copies and Shift+Insert pastes; Insert alone does nothing, since there is no
        // overwrite mode.
        if (ctrl)
            Copy(h, e);
        else if (shift && !ReadOnly(h))
            Paste(h, e);
        return;
    default:
        return;
    }
    // With Shift the anchor stays and the selection grows or shrinks; without it both ends meet at
    // the new position.
    SetSelection(h, e, shift ? e->Anchor : to, to);
    Redraw(h);
}

void PaintEdit(HWND h, HDC dc, TEditState* e) {
    // X and LineHeight are read directly further down, so they must be current before drawing
    // starts.
    Measure(h, e);
    RECT client;
    GetClientRect(h, &client);
    bool disabled = h->Style & WS_DISABLED;
    HBRUSH brush = ControlColor(h, dc, (ReadOnly(h) || disabled) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
    // Read after ControlColor, so that a text colour chosen during that call is the one used.
    COLORREF textColor = disabled ? GetSysColor(COLOR_GRAYTEXT) : GetTextColor(dc);
    FillRect(dc, &client, brush);
    RECT f = FormatRect(h, e);
    // The clip region, font and colours changed below are all put back by the matching RestoreDC.
    int saved = SaveDC(dc);
    // Keeps scrolled text from being drawn over the margins.
    IntersectClipRect(dc, f.Left, f.Top, f.Right, f.Bottom);
    SelectObject(dc, FontOf(e));
    SetBkMode(dc, TRANSPARENT);
    int origin = TextOrigin(h, e);
    bool showSelection = (e->Focused || (h->Style & ES_NOHIDESEL)) && SelStart(e) != SelEnd(e);
    // Cuts the text into the parts before, in and after the selection. With 10 bytes and 3 to 5
    // selected the bounds are 0, 3, 5, 10; with no selection to show they are 0, 10, 10, 10 and
    // the last two parts are skipped as empty.
    int bounds[4] = {0, showSelection ? SelStart(e) : int(e->Text.size()),
                     showSelection ? SelEnd(e) : int(e->Text.size()), int(e->Text.size())};
    for (int part = 0; part < 3; ++part) {
        int a = bounds[part], b = bounds[part + 1];
        if (a >= b) continue;
        int x = origin + e->X[size_t(a)];
        bool selected = part == 1;
        if (selected) {
            RECT hl{x, f.Top, origin + e->X[size_t(b)], f.Top + e->LineHeight};
            FillRect(dc, &hl, GetSysColorBrush(COLOR_HIGHLIGHT));
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        } else {
            SetTextColor(dc, textColor);
        }
        if (IsPassword(h, e)) {
            // Counts characters and not bytes, so a multi-byte character shows as one sign, which
            // agrees with the widths in X.
            int chars = 0;
            for (int i = a; i < b; i = NextChar(e->Text, i))
                ++chars;
            std::string stars(size_t(chars), e->PasswordChar);
            TextOutA(dc, x, f.Top, stars.c_str(), int(stars.size()));
        } else {
            TextOutA(dc, x, f.Top, e->Text.c_str() + a, b - a);
        }
    }
    RestoreDC(dc, saved);
}

} // namespace

LRESULT EditWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages for a window that is already gone are answered with 0 before any state is touched.
    HWND h = LiveWindow(hwnd);
    if (!h) return 0;
    TEditState* e = EditOf(h);
    if (!e) return DefWindowProcA(h, message, wParam, lParam);
    switch (message) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        // The name pointer may carry a resource number in place of an address, and then it must
        // not be read. The first text is stored without a limit check or a notice.
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) e->Text = cs->lpszName;
        return DefWindowProcA(h, message, wParam, lParam);
    }
    case WM_SETTEXT:
        e->Text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        // The old offsets may lie beyond the new text, so they are reset before ScrollToCaret uses
        // them.
        e->Anchor = e->Caret = 0;
        e->ScrollX = 0;
        e->Modified = false;
        e->CanUndo = false;
        e->Pending.clear();
        e->XValid = false;
        ScrollToCaret(h, e);
        Redraw(h);
        // A multi-line edit tells its parent nothing of text set by WM_SETTEXT; a single-line one does.
        if (!(h->Style & ES_MULTILINE)) Changed(h);
        return TRUE;
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<char*>(lParam);
        int size = int(wParam);
        if (!buffer || size <= 0) return 0;
        // The size includes the terminating zero: size 5 with "abcdef" copies 4 bytes and returns
        // 4.
        int n = std::min<int>(size - 1, int(e->Text.size()));
        std::memcpy(buffer, e->Text.data(), size_t(n));
        buffer[n] = 0;
        return n;
    }
    case WM_GETTEXTLENGTH:
        return LRESULT(e->Text.size());
    case WM_SETFONT:
        e->Font = reinterpret_cast<HFONT>(wParam);
        e->XValid = false;
        // The caret's height follows the font, so a visible caret is made anew and placed again.
        if (e->Focused) {
            Measure(h, e);
            CreateCaret(h, nullptr, 1, e->LineHeight);
            ScrollToCaret(h, e);
            ShowCaret(h);
        }
        if (lParam) Redraw(h);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(e->Font);
    case WM_SIZE:
        // A new width may have pushed the caret out of view or made scrolling unnecessary.
        ScrollToCaret(h, e);
        return 0;
    case WM_PAINT:
        PaintWith(h, wParam, [&](HDC dc) { PaintEdit(h, dc, e); });
        return 0;
    case WM_PRINTCLIENT:
        PaintEdit(h, reinterpret_cast<HDC>(wParam), e);
        return 0;
    case WM_ERASEBKGND: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        RECT r;
        GetClientRect(h, &r);
        // The same choice as in PaintEdit, so erasing and painting ask for the same kind of
        // colour.
        bool plain = ReadOnly(h) || (h->Style & WS_DISABLED);
        FillRect(dc, &r, ControlColor(h, dc, plain ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT));
        return 1;
    }
    case WM_ENABLE:
    case WM_STYLECHANGED:
        // A changed style may have switched the password display, and with it the widths.
        e->XValid = false;
        Redraw(h);
        return 0;
    case WM_SETFOCUS:
        // Set before ScrollToCaret, because PlaceCaret ignores a box without focus. The measuring
        // comes before CreateCaret, which needs the line height.
        e->Focused = true;
        Measure(h, e);
        CreateCaret(h, nullptr, 1, e->LineHeight);
        ScrollToCaret(h, e);
        ShowCaret(h);
        Redraw(h);
        NotifyParent(h, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        e->Focused = false;
        e->Pending.clear();
        // DestroyCaret takes no window, so the caret of this one is looked for first.
        if (CaretRect(h).isValid()) DestroyCaret();
        Redraw(h);
        NotifyParent(h, EN_KILLFOCUS);
        return 0;
    case WM_GETDLGCODE:
        // Keeps a dialog from using the arrows to move between controls. Enter and the like are
        // claimed only with the multi-line style.
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS |
               ((h->Style & ES_MULTILINE) ? DLGC_WANTALLKEYS : 0);
    case WM_KEYDOWN:
        OnKeyDown(h, e, int(wParam));
        return 0;
    case WM_CHAR:
        OnChar(h, e, static_cast<unsigned char>(wParam & 0xFF));
        return 0;
    case WM_LBUTTONDOWN: {
        if (GetFocus() != h) SetFocus(h);
        // Moving the focus runs other windows' handlers, which may have destroyed this one.
        if (!LiveWindow(h)) return 0;
        int pos = PositionAt(h, e, GET_X_LPARAM(lParam));
        // Shift+click extends the selection from the existing anchor.
        SetSelection(h, e, (wParam & MK_SHIFT) ? e->Anchor : pos, pos);
        e->Selecting = true;
        SetCapture(h);
        return 0;
    }
    case WM_MOUSEMOVE:
        // The capture may have passed to another window during the drag, and then the moves no
        // longer count.
        if (e->Selecting && GetCapture() == h) {
            int x = GET_X_LPARAM(lParam);
            RECT f = FormatRect(h, e);
            int pos = PositionAt(h, e, std::clamp(x, int(f.Left) - 1, int(f.Right)));
            // Left of the box the position before the first visible one is taken. It lies out of
            // view, so selecting it scrolls the text, and each further move brings in more until
            // the start is reached.
            if (x < f.Left) pos = PrevChar(e->Text, PositionAt(h, e, f.Left));
            SetSelection(h, e, e->Anchor, pos);
        }
        return 0;
    case WM_LBUTTONUP:
        if (e->Selecting) {
            // Cleared before the capture is released, as releasing sends WM_CAPTURECHANGED back
            // here.
            e->Selecting = false;
            if (GetCapture() == h) ReleaseCapture();
        }
        return 0;
    case WM_LBUTTONDBLCLK: {
        if (GetFocus() != h) SetFocus(h);
        if (!LiveWindow(h)) return 0;
        int pos = PositionAt(h, e, GET_X_LPARAM(lParam));
        // Grows in both directions up to the nearest blanks: in "one two" a hit at 5 gives 4 to 7.
        // Between two blanks both loops stop at once and only the caret moves.
        int start = pos, end = pos;
        const std::string& s = e->Text;
        while (start > 0 && IsWordByte(s[size_t(start - 1)]))
            --start;
        while (end < int(s.size()) && IsWordByte(s[size_t(end)]))
            ++end;
        SetSelection(h, e, SnapBack(s, start), end);
        return 0;
    }
    case WM_CAPTURECHANGED:
        e->Selecting = false;
        return 0;
    case WM_CANCELMODE:
        if (e->Selecting) {
            e->Selecting = false;
            if (GetCapture() == h) ReleaseCapture();
        }
        return DefWindowProcA(h, message, wParam, lParam);
    case WM_CUT:
        // The message form refuses silently, where the keys beep.
        if (ReadOnly(h) || IsPassword(h, e)) return 0;
        Copy(h, e);
        DeleteSelection(h, e);
        return 0;
    case WM_COPY:
        Copy(h, e);
        return 0;
    case WM_PASTE:
        if (!ReadOnly(h)) Paste(h, e);
        return 0;
    case WM_CLEAR:
        if (!ReadOnly(h)) DeleteSelection(h, e);
        return 0;
    case WM_UNDO:
    case EM_UNDO:
        Undo(h, e);
        return e->CanUndo;
    case EM_CANUNDO:
        return e->CanUndo;
    case EM_EMPTYUNDOBUFFER:
        e->CanUndo = false;
        return 0;
    case EM_GETSEL: {
        if (wParam) *reinterpret_cast<DWORD*>(wParam) = DWORD(SelStart(e));
        if (lParam) *reinterpret_cast<DWORD*>(lParam) = DWORD(SelEnd(e));
        // The packed result has 16 bits for each end, so larger offsets are reported as 65535; the
        // two pointers receive the full values.
        return LRESULT(MAKELONG(std::min(SelStart(e), 0xFFFF), std::min(SelEnd(e), 0xFFFF)));
    }
    case EM_SETSEL: {
        int start = int(wParam), end = int(lParam);
        int n = int(e->Text.size());
        if (start == -1) {
            SetSelection(h, e, e->Caret, e->Caret); // no selection; the caret stays
            return 0;
        }
        // Any other negative or too large value means the end of the text, so 0 and -1 select
        // everything. `start` becomes the anchor, and passing the larger offset first leaves the
        // caret at the front.
        if (start < 0 || start > n) start = n;
        if (end < 0 || end > n) end = n;
        SetSelection(h, e, start, end);
        return 0;
    }
    case EM_REPLACESEL:
        // Not counted as typing, so the digit and width checks are skipped, while letter case and
        // the limit still apply. wParam says whether the change can be undone.
        ReplaceSelection(h, e, lParam ? reinterpret_cast<const char*>(lParam) : "", false, wParam != 0);
        return 0;
    case EM_SCROLLCARET:
        if (ScrollToCaret(h, e)) Redraw(h);
        return TRUE;
    case EM_SETRECT:
    case EM_SETRECTNP:
        // A null rectangle goes back to the one worked out from the client area and margins.
        if (lParam) {
            e->Format = *reinterpret_cast<const RECT*>(lParam);
            e->FormatSet = true;
        } else {
            e->FormatSet = false;
        }
        ScrollToCaret(h, e);
        if (message == EM_SETRECT) Redraw(h);
        return 0;
    case EM_GETRECT:
        if (lParam) *reinterpret_cast<RECT*>(lParam) = FormatRect(h, e);
        return 0;
    case EM_LIMITTEXT:
        // Zero asks for the largest limit. Larger values are capped so that they fit an int; text
        // already present is not cut.
        e->Limit = wParam ? int(std::min<WPARAM>(wParam, 0x7FFFFFFE)) : 0x7FFFFFFE;
        return 0;
    case EM_GETLIMITTEXT:
        return e->Limit;
    case EM_GETMODIFY:
        return e->Modified;
    case EM_SETMODIFY:
        e->Modified = wParam != 0;
        return 0;
    case EM_SETREADONLY:
        // Being read-only does not alter the widths, so the measured positions stay valid.
        h->Style = wParam ? (h->Style | ES_READONLY) : (h->Style & ~ES_READONLY);
        Redraw(h);
        return TRUE;
    case EM_SETPASSWORDCHAR:
        e->PasswordChar = char(wParam);
        // A zero character turns the password display off together with its style.
        h->Style = wParam ? (h->Style | ES_PASSWORD) : (h->Style & ~ES_PASSWORD);
        e->XValid = false;
        ScrollToCaret(h, e);
        Redraw(h);
        return 0;
    case EM_GETPASSWORDCHAR:
        return (h->Style & ES_PASSWORD) ? static_cast<unsigned char>(e->PasswordChar) : 0;
    case EM_SETMARGINS:
        if (wParam == EC_USEFONTINFO) {
            e->LeftMargin = e->RightMargin = 1;
        } else {
            // Each margin changes only if its flag is given: with only EC_LEFTMARGIN set, the high
            // word is ignored.
            if (wParam & EC_LEFTMARGIN) e->LeftMargin = LOWORD(lParam);
            if (wParam & EC_RIGHTMARGIN) e->RightMargin = HIWORD(lParam);
        }
        ScrollToCaret(h, e);
        Redraw(h);
        return 0;
    case EM_GETMARGINS:
        return LRESULT(MAKELONG(e->LeftMargin, e->RightMargin));
    case EM_POSFROMCHAR: {
        int i = std::clamp(int(wParam), 0, int(e->Text.size()));
        RECT f = FormatRect(h, e);
        return LRESULT(MAKELONG(TextOrigin(h, e) + e->X[size_t(SnapBack(e->Text, i))], f.Top));
    }
    case EM_CHARFROMPOS:
        return LRESULT(MAKELONG(PositionAt(h, e, GET_X_LPARAM(lParam)), 0));
    case EM_GETLINECOUNT:
        return 1;
    case EM_LINEINDEX:
    case EM_LINEFROMCHAR:
    case EM_GETFIRSTVISIBLELINE:
        return 0;
    case EM_LINELENGTH:
        return LRESULT(e->Text.size());
    case EM_GETLINE: {
        auto* buffer = reinterpret_cast<char*>(lParam);
        if (!buffer) return 0;
        WORD size;
        // The caller puts the buffer's size into its first two bytes, and the text then overwrites
        // them. They are copied out because the buffer need not be aligned. No terminating zero is
        // added, so the caller must use the returned count.
        std::memcpy(&size, buffer, sizeof(size));
        int n = std::min<int>(size, int(e->Text.size()));
        std::memcpy(buffer, e->Text.data(), size_t(n));
        return n;
    }
    case WM_NCDESTROY:
        // Frees the state; `e` must not be used after this.
        h->Control.reset();
        return DefWindowProcA(h, message, wParam, lParam);
    default:
        return DefWindowProcA(h, message, wParam, lParam);
    }
}

} // namespace tavrin
