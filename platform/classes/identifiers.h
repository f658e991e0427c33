// Identifier tables of the integer types whose values have names: colours, cursors, font character sets
// and modal results. Each value converts to its identifier when it has one and to its number otherwise;
// the property editors and the value-list drawers go through these functions only, so every name is
// declared once, in the tables of identifiers.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#pragma GCC visibility push(default)

namespace tavrin {

// One identifier of a table. Tables are plain arrays of these, searched front to back.
struct TIdentMapEntry {
    int32_t Value;
    std::string_view Name;
};

// The identifier of value (the first entry holding it) into ident; false, ident unchanged, when none.
bool IntToIdent(int32_t value, std::string& ident, std::span<const TIdentMapEntry> map);
// The value of ident (ASCII letters compared without case) into value; false, value unchanged, when none.
bool IdentToInt(std::string_view ident, int32_t& value, std::span<const TIdentMapEntry> map);

// ---------------------------------------------------------------------------------------------------------
// Colours: 0x00BBGGRR, a system colour is clSystemColor | its index.

inline constexpr int32_t clSystemColor = std::numeric_limits<int32_t>::min(); // 0x80000000

enum TColor : int32_t {
    clBlack = 0x000000,
    clMaroon = 0x000080,
    clGreen = 0x008000,
    clOlive = 0x008080,
    clNavy = 0x800000,
    clPurple = 0x800080,
    clTeal = 0x808000,
    clGray = 0x808080,
    clSilver = 0xC0C0C0,
    clRed = 0x0000FF,
    clLime = 0x00FF00,
    clYellow = 0x00FFFF,
    clBlue = 0xFF0000,
    clFuchsia = 0xFF00FF,
    clAqua = 0xFFFF00,
    clWhite = 0xFFFFFF,
    // Aliases: they convert to the names above, so they are not in the name table.
    clLtGray = clSilver,
    clDkGray = clGray,

    clScrollBar = clSystemColor | 0,
    clBackground = clSystemColor | 1,
    clActiveCaption = clSystemColor | 2,
    clInactiveCaption = clSystemColor | 3,
    clMenu = clSystemColor | 4,
    clWindow = clSystemColor | 5,
    clWindowFrame = clSystemColor | 6,
    clMenuText = clSystemColor | 7,
    clWindowText = clSystemColor | 8,
    clCaptionText = clSystemColor | 9,
    clActiveBorder = clSystemColor | 10,
    clInactiveBorder = clSystemColor | 11,
    clAppWorkSpace = clSystemColor | 12,
    clHighlight = clSystemColor | 13,
    clHighlightText = clSystemColor | 14,
    clBtnFace = clSystemColor | 15,
    clBtnShadow = clSystemColor | 16,
    clGrayText = clSystemColor | 17,
    clBtnText = clSystemColor | 18,
    clInactiveCaptionText = clSystemColor | 19,
    clBtnHighlight = clSystemColor | 20,
    cl3DDkShadow = clSystemColor | 21,
    cl3DLight = clSystemColor | 22,
    clInfoText = clSystemColor | 23,
    clInfoBk = clSystemColor | 24,

    clNone = 0x1FFFFFFF,
    clDefault = 0x20000000,
};

inline constexpr int32_t TColorLow = std::numeric_limits<int32_t>::min();
inline constexpr int32_t TColorHigh = std::numeric_limits<int32_t>::max();

std::span<const TIdentMapEntry> ColorIdents();
bool ColorToIdent(int32_t color, std::string& ident);
bool IdentToColor(std::string_view ident, int32_t& color);
// The identifier, else "$" and the 32 bits in 8 upper-case hex digits ("$00123456", "$FFFFFFFE").
std::string ColorToString(TColor color);
// An identifier in any letter case, else the integer conversion's decimal or hex, whose "$" form takes
// the 32-bit pattern, so every text ColorToString makes converts back. Raises EConvertError
// "'%s' is not a valid integer value" otherwise.
TColor StringToColor(std::string_view text);
// Every colour identifier, in table order.
void GetColorValues(const std::function<void(const std::string&)>& proc);

// ---------------------------------------------------------------------------------------------------------
// Cursors.

enum TCursor : int16_t {
    crDefault = 0,
    crNone = -1,
    crArrow = -2,
    crCross = -3,
    crIBeam = -4,
    crSize = -5,
    crSizeNESW = -6,
    crSizeNS = -7,
    crSizeNWSE = -8,
    crSizeWE = -9,
    crUpArrow = -10,
    crHourGlass = -11,
    crDrag = -12,
    crNoDrop = -13,
    crHSplit = -14,
    crVSplit = -15,
    crMultiDrag = -16,
    crSQLWait = -17,
    crNo = -18,
    crAppStart = -19,
    crHelp = -20,
    crHandPoint = -21,
};

inline constexpr int32_t TCursorLow = std::numeric_limits<int16_t>::min();
inline constexpr int32_t TCursorHigh = std::numeric_limits<int16_t>::max();

// crDefault, then crArrow to crHandPoint by falling value: the order of the cursor image strip.
// crNone has no identifier and shows as "-1".
std::span<const TIdentMapEntry> CursorIdents();
bool CursorToIdent(int32_t cursor, std::string& ident);
bool IdentToCursor(std::string_view ident, int32_t& cursor);
// The identifier, else the decimal number.
std::string CursorToString(TCursor cursor);
// An identifier in any letter case, else a decimal or hex integer. Raises EConvertError: with
// "'%s' is not a valid integer value" for a text that is no number, with "Value must be between -32768
// and 32767" for a number a cursor cannot hold (it is never cut down to 16 bits).
TCursor StringToCursor(std::string_view text);
// The cursor identifiers in table order except crSize, which is accepted and shown but never offered.
void GetCursorValues(const std::function<void(const std::string&)>& proc);

// ---------------------------------------------------------------------------------------------------------
// Font character sets.

enum TFontCharset : uint8_t {
    ANSI_CHARSET = 0,
    DEFAULT_CHARSET = 1,
    SYMBOL_CHARSET = 2,
    MAC_CHARSET = 77,
    SHIFTJIS_CHARSET = 128,
    HANGEUL_CHARSET = 129,
    JOHAB_CHARSET = 130,
    GB2312_CHARSET = 134,
    CHINESEBIG5_CHARSET = 136,
    GREEK_CHARSET = 161,
    TURKISH_CHARSET = 162,
    VIETNAMESE_CHARSET = 163,
    HEBREW_CHARSET = 177,
    ARABIC_CHARSET = 178,
    BALTIC_CHARSET = 186,
    RUSSIAN_CHARSET = 204,
    THAI_CHARSET = 222,
    EASTEUROPE_CHARSET = 238,
    OEM_CHARSET = 255,
};

inline constexpr int32_t TFontCharsetLow = 0;
inline constexpr int32_t TFontCharsetHigh = 255;

std::span<const TIdentMapEntry> CharsetIdents();
bool CharsetToIdent(int32_t charset, std::string& ident);
bool IdentToCharset(std::string_view ident, int32_t& charset);
// The identifier, else the decimal number.
std::string CharsetToString(TFontCharset charset);
// An identifier in any letter case, else an integer within 0..255; raises EConvertError like
// StringToCursor.
TFontCharset StringToCharset(std::string_view text);
// Every character-set identifier, in table order.
void GetCharsetValues(const std::function<void(const std::string&)>& proc);

// ---------------------------------------------------------------------------------------------------------
// Modal results.

enum TModalResult : int32_t {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10,
};

inline constexpr int32_t TModalResultLow = std::numeric_limits<int32_t>::min();
inline constexpr int32_t TModalResultHigh = std::numeric_limits<int32_t>::max();

// "mrNone" to "mrYesToAll" for 0 to 10, in that order.
std::span<const TIdentMapEntry> ModalResultIdents();
bool ModalResultToIdent(int32_t modalResult, std::string& ident);
bool IdentToModalResult(std::string_view ident, int32_t& modalResult);
// The identifier, else the decimal number.
std::string ModalResultToString(TModalResult modalResult);

// ---------------------------------------------------------------------------------------------------------
// Their type information: each is an integer type of its own, so editors can be registered for it.

struct TTypeInfo;
const TTypeInfo* TypeInfoOf(TColor*);
const TTypeInfo* TypeInfoOf(TCursor*);
const TTypeInfo* TypeInfoOf(TFontCharset*);
const TTypeInfo* TypeInfoOf(TModalResult*);

} // namespace tavrin

#pragma GCC visibility pop
