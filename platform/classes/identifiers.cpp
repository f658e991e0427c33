/*
 * Converts colours, cursors, character sets and modal results between numeric values and
 * identifier names, by way of one constant table for each kind. The public functions are thin
 * wrappers that pass their table to two shared linear searches, IntToIdent and IdentToInt. The
 * ToString functions use the name when the table has one and otherwise write the number, in
 * hexadecimal for colours and in decimal for the rest. The StringTo functions go the other way,
 * trying the name first and then reading a number. Nothing here changes at run time, so no call
 * depends on an earlier one.
 */
#include "platform/classes/identifiers.h"

#include "platform/rtl/sysutils.h"

namespace tavrin {

namespace {

// Entry order is also the order in which GetColorValues hands out the names, so moving a line
// changes what its callers list.
constexpr TIdentMapEntry Colors[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clScrollBar, "clScrollBar"},
    {clBackground, "clBackground"},
    {clActiveCaption, "clActiveCaption"},
    {clInactiveCaption, "clInactiveCaption"},
    {clMenu, "clMenu"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clMenuText, "clMenuText"},
    {clWindowText, "clWindowText"},
    {clCaptionText, "clCaptionText"},
    {clActiveBorder, "clActiveBorder"},
    {clInactiveBorder, "clInactiveBorder"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clBtnFace, "clBtnFace"},
    {clBtnShadow, "clBtnShadow"},
    {clGrayText, "clGrayText"},
    {clBtnText, "clBtnText"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clBtnHighlight, "clBtnHighlight"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clInfoText, "clInfoText"},
    {clInfoBk, "clInfoBk"},
    {clNone, "clNone"},
    {clDefault, "clDefault"},
};

// Order matters: the cursor editor offers the names in this order, the order of the cursor image strip.
constexpr TIdentMapEntry Cursors[] = {
    {crDefault, "crDefault"},     {crArrow, "crArrow"},         {crCross, "crCross"},
    {crIBeam, "crIBeam"},         {crSize, "crSize"},           {crSizeNESW, "crSizeNESW"},
    {crSizeNS, "crSizeNS"},       {crSizeNWSE, "crSizeNWSE"},   {crSizeWE, "crSizeWE"},
    {crUpArrow, "crUpArrow"},     {crHourGlass, "crHourGlass"}, {crDrag, "crDrag"},
    {crNoDrop, "crNoDrop"},       {crHSplit, "crHSplit"},       {crVSplit, "crVSplit"},
    {crMultiDrag, "crMultiDrag"}, {crSQLWait, "crSQLWait"},     {crNo, "crNo"},
    {crAppStart, "crAppStart"},   {crHelp, "crHelp"},           {crHandPoint, "crHandPoint"},
};

constexpr TIdentMapEntry Charsets[] = {
    {ANSI_CHARSET, "ANSI_CHARSET"},
    {DEFAULT_CHARSET, "DEFAULT_CHARSET"},
    {SYMBOL_CHARSET, "SYMBOL_CHARSET"},
    {MAC_CHARSET, "MAC_CHARSET"},
    {SHIFTJIS_CHARSET, "SHIFTJIS_CHARSET"},
    {HANGEUL_CHARSET, "HANGEUL_CHARSET"},
    {JOHAB_CHARSET, "JOHAB_CHARSET"},
    {GB2312_CHARSET, "GB2312_CHARSET"},
    {CHINESEBIG5_CHARSET, "CHINESEBIG5_CHARSET"},
    {GREEK_CHARSET, "GREEK_CHARSET"},
    {TURKISH_CHARSET, "TURKISH_CHARSET"},
    {VIETNAMESE_CHARSET, "VIETNAMESE_CHARSET"},
    {HEBREW_CHARSET, "HEBREW_CHARSET"},
    {ARABIC_CHARSET, "ARABIC_CHARSET"},
    {BALTIC_CHARSET, "BALTIC_CHARSET"},
    {RUSSIAN_CHARSET, "RUSSIAN_CHARSET"},
    {THAI_CHARSET, "THAI_CHARSET"},
    {EASTEUROPE_CHARSET, "EASTEUROPE_CHARSET"},
    {OEM_CHARSET, "OEM_CHARSET"},
};

constexpr TIdentMapEntry ModalResults[] = {
    {mrNone, "mrNone"},   {mrOk, "mrOk"},           {mrCancel, "mrCancel"},     {mrAbort, "mrAbort"},
    {mrRetry, "mrRetry"}, {mrIgnore, "mrIgnore"},   {mrYes, "mrYes"},           {mrNo, "mrNo"},
    {mrAll, "mrAll"},     {mrNoToAll, "mrNoToAll"}, {mrYesToAll, "mrYesToAll"},
};

// A value converts to its identifier through the first entry holding it; a second entry with the same
// value would be a name that can be typed but never shown.
constexpr bool ValuesUnique(std::span<const TIdentMapEntry> map) {
    // Starting j at i + 1 compares each pair once and never an entry with itself. The cost grows
    // with the square of the table size but is paid at compile time, in the static_assert below.
    for (size_t i = 0; i < map.size(); ++i)
        for (size_t j = i + 1; j < map.size(); ++j)
            if (map[i].Value == map[j].Value) return false;
    return true;
}
// Only values are checked, not names. If a name were repeated, IdentToInt would stop at the first
// entry and the second value could not be reached by name.
static_assert(ValuesUnique(Colors) && ValuesUnique(Cursors) && ValuesUnique(Charsets) &&
              ValuesUnique(ModalResults));

// Calls proc synchronously in table order, each time with a fresh string. An exception from proc
// ends the walk and reaches the caller.
void EnumIdents(std::span<const TIdentMapEntry> map, const std::function<void(const std::string&)>& proc) {
    for (const TIdentMapEntry& entry : map)
        proc(std::string(entry.Name));
}

// Identifier, else an integer that must fit the type: a value out of range is refused rather than cut
// down, since a silently changed number would be a lost edit.
int32_t IdentOrNumber(std::string_view text, std::span<const TIdentMapEntry> map, int32_t low, int32_t high) {
    // A name's value is returned without the range check below, so the table's entries must
    // themselves lie within low..high: the callers cast the result straight to their own type.
    int32_t value = 0;
    if (IdentToInt(text, value, map)) return value;
    const int number = StrToInt(text);
    // Both bounds are accepted; only numbers outside them raise EConvertError.
    if (number < low || number > high) throw EConvertError(Format(SOutOfRange, {low, high}));
    return number;
}

// The counterpart of IdentOrNumber: a value with no entry becomes plain decimal text, which
// IdentOrNumber reads back through its number branch.
std::string IdentOrDecimal(int32_t value, std::span<const TIdentMapEntry> map) {
    std::string ident;
    if (IntToIdent(value, ident, map)) return ident;
    return IntToStr(value);
}

} // namespace

// Returns false and leaves ident as it was when no entry holds the value; callers rely on the
// result, not on ident being cleared.
bool IntToIdent(int32_t value, std::string& ident, std::span<const TIdentMapEntry> map) {
    for (const TIdentMapEntry& entry : map) {
        if (entry.Value == value) {
            ident = entry.Name;
            return true;
        }
    }
    return false;
}

bool IdentToInt(std::string_view ident, int32_t& value, std::span<const TIdentMapEntry> map) {
    for (const TIdentMapEntry& entry : map) {
        // SameText ignores letter case, so "CLRED" finds clRed. The whole text must match; spaces
        // are not trimmed here.
        if (SameText(entry.Name, ident)) {
            value = entry.Value;
            return true;
        }
    }
    return false;
}

// Colours -------------------------------------------------------------------------------------------------

std::span<const TIdentMapEntry> ColorIdents() {
    // The span refers to a constant table with static storage, so it stays valid for the whole run
    // and needs no copy.
    return Colors;
}
bool ColorToIdent(int32_t color, std::string& ident) {
    return IntToIdent(color, ident, Colors);
}
bool IdentToColor(std::string_view ident, int32_t& color) {
    return IdentToInt(ident, color, Colors);
}

std::string ColorToString(TColor color) {
    std::string ident;
    if (ColorToIdent(color, ident)) return ident;
    // The bit pattern, not the signed value: system colours and other negative values read as $8.......
    static constexpr char Digits[] = "0123456789ABCDEF";
    // Unsigned, so the right shifts below bring in zeros whatever the sign of the colour.
    uint32_t bits = static_cast<uint32_t>(color);
    std::string text = "$00000000";
    // Fills the eight digits from the right, four bits at a time, and stops before index 0 to keep
    // the "$". An unnamed 0x00123456 puts 6 at index 8, then 5 at index 7, and ends as
    // "$00123456"; leading zeros stay.
    for (size_t i = text.size() - 1; i > 0; --i, bits >>= 4)
        text[i] = Digits[bits & 0xF];
    return text;
}

// Unlike cursors and character sets, a number gets no range check here. Reading back what
// ColorToString wrote depends on StrToInt taking the "$" form with all eight digits, including
// values with the top bit set.
TColor StringToColor(std::string_view text) {
    int32_t color = 0;
    if (IdentToColor(text, color)) return static_cast<TColor>(color);
    return static_cast<TColor>(StrToInt(text));
}

void GetColorValues(const std::function<void(const std::string&)>& proc) {
    EnumIdents(Colors, proc);
}

// Cursors -------------------------------------------------------------------------------------------------

std::span<const TIdentMapEntry> CursorIdents() {
    return Cursors;
}
bool CursorToIdent(int32_t cursor, std::string& ident) {
    return IntToIdent(cursor, ident, Cursors);
}
bool IdentToCursor(std::string_view ident, int32_t& cursor) {
    return IdentToInt(ident, cursor, Cursors);
}
std::string CursorToString(TCursor cursor) {
    return IdentOrDecimal(cursor, Cursors);
}

// Numbers are checked against TCursorLow..TCursorHigh before the cast, so the cast can't quietly
// turn one cursor number into another.
TCursor StringToCursor(std::string_view text) {
    return static_cast<TCursor>(IdentOrNumber(text, Cursors, TCursorLow, TCursorHigh));
}

void GetCursorValues(const std::function<void(const std::string&)>& proc) {
    // crSize is held back from the list offered to the user, yet it stays in the table, so
    // StringToCursor still reads it and CursorToString still shows it. CursorIdents includes it
    // too, so the two lists differ by that one entry.
    for (const TIdentMapEntry& entry : Cursors)
        if (entry.Value != crSize) proc(std::string(entry.Name));
}

// Character sets ------------------------------------------------------------------------------------------

std::span<const TIdentMapEntry> CharsetIdents() {
    return Charsets;
}
bool CharsetToIdent(int32_t charset, std::string& ident) {
    return IntToIdent(charset, ident, Charsets);
}
bool IdentToCharset(std::string_view ident, int32_t& charset) {
    return IdentToInt(ident, charset, Charsets);
}
std::string CharsetToString(TFontCharset charset) {
    return IdentOrDecimal(charset, Charsets);
}

// Takes a name in any letter case or a number within TFontCharsetLow..TFontCharsetHigh; a number
// beyond that raises EConvertError instead of wrapping in the cast.
TFontCharset StringToCharset(std::string_view text) {
    return static_cast<TFontCharset>(IdentOrNumber(text, Charsets, TFontCharsetLow, TFontCharsetHigh));
}

void GetCharsetValues(const std::function<void(const std::string&)>& proc) {
    EnumIdents(Charsets, proc);
}

// Modal results -------------------------------------------------------------------------------------------

std::span<const TIdentMapEntry> ModalResultIdents() {
    return ModalResults;
}
bool ModalResultToIdent(int32_t modalResult, std::string& ident) {
    return IntToIdent(modalResult, ident, ModalResults);
}
// Reads names only: text such as "7" returns false and leaves modalResult unchanged, so a caller
// that also accepts numbers has to parse them itself.
bool IdentToModalResult(std::string_view ident, int32_t& modalResult) {
    return IdentToInt(ident, modalResult, ModalResults);
}
// Results with no entry, such as a number a program picked for its own button, come out in
// decimal.
std::string ModalResultToString(TModalResult modalResult) {
    return IdentOrDecimal(modalResult, ModalResults);
}

} // namespace tavrin
