// Exceptions, message texts, safe formatting, text helpers and number conversions.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/rtl/datetime.h"

#pragma GCC visibility push(default)

namespace tavrin {

// ---- Exceptions --------------------------------------------------------------------------------------

class Exception : public std::exception {
public:
    explicit Exception(std::string message);
    Exception(std::string message, int helpContext);

    const std::string& Message() const { return FMessage; }
    void SetMessage(std::string message);
    int HelpContext() const { return FHelpContext; }
    void SetHelpContext(int helpContext) { FHelpContext = helpContext; }

    const char* what() const noexcept override;

private:
    std::string FMessage;
    int FHelpContext = 0;
};

class EAbort : public Exception {
public:
    using Exception::Exception;
};
class EConvertError : public Exception {
public:
    using Exception::Exception;
};
class EListError : public Exception {
public:
    using Exception::Exception;
};
class EStringListError : public Exception {
public:
    using Exception::Exception;
};
class EInvalidCast : public Exception {
public:
    using Exception::Exception;
};
class EPropertyError : public Exception {
public:
    using Exception::Exception;
};
class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};
class EInvalidGraphicOperation : public Exception {
public:
    using Exception::Exception;
};
class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
};
class EComponentError : public Exception {
public:
    using Exception::Exception;
};
class EOutOfResources : public Exception {
public:
    using Exception::Exception;
};
class EInvalidPointer : public Exception {
public:
    using Exception::Exception;
};
class EOSError : public Exception {
public:
    using Exception::Exception;
};
class EStreamError : public Exception {
public:
    using Exception::Exception;
};
class EFOpenError : public EStreamError {
public:
    using EStreamError::EStreamError;
};
class EFCreateError : public EStreamError {
public:
    using EStreamError::EStreamError;
};
class EReadError : public EStreamError {
public:
    using EStreamError::EStreamError;
};
class EWriteError : public EStreamError {
public:
    using EStreamError::EStreamError;
};
class EMathError : public Exception {
public:
    using Exception::Exception;
};
class EZeroDivide : public EMathError {
public:
    using EMathError::EMathError;
};
class EOverflow : public EMathError {
public:
    using EMathError::EMathError;
};
class EVariantError : public Exception {
public:
    using Exception::Exception;
};
class EClipboardException : public Exception {
public:
    using Exception::Exception;
};

// The silent exception: ends the current operation without an error report.
[[noreturn]] void Abort();

// ---- Message texts -----------------------------------------------------------------------------------

inline constexpr char SInvalidInteger[] = "'%s' is not a valid integer value";
inline constexpr char SInvalidFloat[] = "'%s' is not a valid floating point value";
inline constexpr char SInvalidDate[] = "'%s' is not a valid date";
inline constexpr char SInvalidTime[] = "'%s' is not a valid time";
inline constexpr char SInvalidDateTime[] = "'%s' is not a valid date and time";
inline constexpr char SDateEncodeError[] = "Invalid argument to date encode";
inline constexpr char STimeEncodeError[] = "Invalid argument to time encode";
inline constexpr char SDateDecodeError[] = "Invalid argument to date decode";
inline constexpr char SInvalidFormat[] = "Format '%s' invalid or incompatible with argument";
inline constexpr char SInvalidCast[] = "Invalid class typecast";
inline constexpr char SListIndexError[] = "List index out of bounds (%d)";
inline constexpr char SListCapacityError[] = "List capacity out of bounds (%d)";
inline constexpr char SListCountError[] = "List count out of bounds (%d)";
inline constexpr char SDuplicateString[] = "String list does not allow duplicates";
inline constexpr char SSortedListError[] = "Operation not allowed on sorted string list";
inline constexpr char SDuplicateItem[] = "List does not allow duplicates ($0%x)";
inline constexpr char SAssignError[] = "Cannot assign a %s to a %s";
inline constexpr char SInvalidPropertyValue[] = "Invalid property value";
inline constexpr char SInvalidPropertyPath[] = "Invalid property path";
inline constexpr char SInvalidPropertyType[] = "Invalid property type: %s";
inline constexpr char SInvalidPropertyElement[] = "Invalid property element: %s";
inline constexpr char SUnknownProperty[] = "Property %s does not exist";
inline constexpr char SReadOnlyProperty[] = "Property is read-only";
inline constexpr char SOutOfRange[] = "Value must be between %d and %d";
inline constexpr char SDuplicateName[] = "A component named %s already exists";
inline constexpr char SInvalidName[] = "'%s' is not a valid component name";
inline constexpr char SClassNotFound[] = "Class %s not found";
inline constexpr char SUnknownExtension[] = "Unknown picture file extension (.%s)";
inline constexpr char SUnknownClipboardFormat[] = "Unsupported clipboard format";
inline constexpr char SInvalidClipFmt[] = "Invalid clipboard format";
inline constexpr char SCannotOpenClipboard[] = "Cannot open clipboard";
inline constexpr char SInvalidBitmap[] = "Bitmap image is not valid";
inline constexpr char SInvalidIcon[] = "Icon image is not valid";
inline constexpr char SPictureTooLarge[] = "Picture is too large: %d x %d pixels (at most %d pixels)";
inline constexpr char SInvalidMetafile[] = "Metafile is not valid";
inline constexpr char SInvalidImage[] = "Invalid stream format";
inline constexpr char SChangeIconSize[] = "Cannot change the size of an icon";
inline constexpr char SNoCanvasHandle[] = "Canvas does not allow drawing";
inline constexpr char SCannotFocus[] = "Cannot focus a disabled or invisible window";
inline constexpr char SParentRequired[] = "Control '%s' has no parent window";
inline constexpr char SFOpenError[] = "Cannot open file \"%s\"";
inline constexpr char SFCreateError[] = "Cannot create file \"%s\"";
inline constexpr char SReadError[] = "Stream read error";
inline constexpr char SWriteError[] = "Stream write error";
inline constexpr char SOperationAborted[] = "Operation aborted";
inline constexpr char SOutOfResources[] = "Out of system resources";
inline constexpr char SInvalidPointer[] = "Invalid pointer operation";
inline constexpr char SZeroDivide[] = "Floating point division by zero";
inline constexpr char SOverflow[] = "Floating point overflow";
inline constexpr char SInvalidVarCast[] = "Invalid variant type conversion";

// ---- Format ------------------------------------------------------------------------------------------

namespace rtl_detail {

struct TFormatDirective {
    int Index = -1; // explicit argument index, or -1
    bool Left = false;
    int Width = -1; // -1: none
    bool WidthStar = false;
    int Precision = -1; // -1: none
    bool PrecisionStar = false;
    char Type = 0; // lower case: d u e f g n m p s x
};

inline constexpr int MaxFormatWidth = 1 << 20;

constexpr bool IsFormatDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads a run of decimal digits at pos; returns false when the number is unreasonably large.
constexpr bool ReadFormatNumber(std::string_view f, std::size_t& pos, int& value) {
    value = 0;
    while (pos < f.size() && IsFormatDigit(f[pos])) {
        value = value * 10 + (f[pos] - '0');
        if (value > MaxFormatWidth) return false;
        ++pos;
    }
    return true;
}

// Parses "[index:][-][width][.prec]type" starting just after the '%'. Returns the position after the
// directive, or npos when it is malformed.
constexpr std::size_t ParseFormatDirective(std::string_view f, std::size_t pos, TFormatDirective& d) {
    constexpr std::size_t bad = std::string_view::npos;
    d = TFormatDirective{};
    bool haveWidth = false;
    if (pos < f.size() && IsFormatDigit(f[pos])) {
        int n = 0;
        if (!ReadFormatNumber(f, pos, n)) return bad;
        if (pos < f.size() && f[pos] == ':') {
            d.Index = n;
            ++pos;
        } else {
            d.Width = n;
            haveWidth = true;
        }
    }
    if (!haveWidth) {
        if (pos < f.size() && f[pos] == '-') {
            d.Left = true;
            ++pos;
        }
        if (pos < f.size() && f[pos] == '*') {
            d.WidthStar = true;
            ++pos;
        } else if (pos < f.size() && IsFormatDigit(f[pos])) {
            if (!ReadFormatNumber(f, pos, d.Width)) return bad;
        }
    }
    if (pos < f.size() && f[pos] == '.') {
        ++pos;
        if (pos < f.size() && f[pos] == '*') {
            d.PrecisionStar = true;
            ++pos;
        } else if (!ReadFormatNumber(f, pos, d.Precision)) {
            return bad;
        }
    }
    if (pos >= f.size()) return bad;
    char t = f[pos];
    if (t >= 'A' && t <= 'Z') t = static_cast<char>(t - 'A' + 'a');
    switch (t) {
    case 'd':
    case 'u':
    case 'e':
    case 'f':
    case 'g':
    case 'n':
    case 'm':
    case 'p':
    case 's':
    case 'x':
        d.Type = t;
        return pos + 1;
    default:
        return bad;
    }
}

constexpr bool IsValidFormat(std::string_view f) {
    for (std::size_t i = 0; i < f.size();) {
        if (f[i] != '%') {
            ++i;
        } else if (i + 1 < f.size() && f[i + 1] == '%') {
            i += 2;
        } else {
            TFormatDirective d;
            i = ParseFormatDirective(f, i + 1, d);
            if (i == std::string_view::npos) return false;
        }
    }
    return true;
}

constexpr std::size_t TextLength(const char* s, std::size_t capacity) {
    std::size_t n = 0;
    while (n < capacity && s[n] != 0)
        ++n;
    return n;
}

// Not constexpr on purpose: reaching it during constant evaluation makes the compiler reject the format,
// and its name is what the compiler reports.
inline void FormatStringIsMalformed() {}

} // namespace rtl_detail

// A format known at compile time. The constructor is consteval, so a run-time text (user input, a file's
// contents) cannot become a format at all: passing one is a compile error, as is a malformed directive.
class TFormatString {
public:
    // Taken as an array: comparing a global's address with null is not a constant expression under the
    // sanitizers, and a literal or a named message constant is never null anyway.
    // The text ends at the first zero, so a constant array larger than its text adds no zeros to the output.
    template <std::size_t N>
    consteval TFormatString(const char (&s)[N]) : FText(s, rtl_detail::TextLength(s, N)) {
        if (!rtl_detail::IsValidFormat(FText)) rtl_detail::FormatStringIsMalformed();
    }
    constexpr std::string_view View() const { return FText; }

private:
    std::string_view FText;
};

// One argument of Format. Strings are held by reference: the argument list lives only as long as the
// Format call that it is written in.
struct TFormatArg {
    enum class TKind : unsigned char { Signed, Unsigned, Float, String, Char, Pointer };

    TKind Kind;
    unsigned char Bits = 64; // width of an integer after the usual promotion to int: 32 or 64
    std::int64_t Signed = 0;
    std::uint64_t Unsigned = 0;
    long double Float = 0;
    std::string_view String;
    char Char = 0;
    const void* Pointer = nullptr;

    TFormatArg(signed char v) : Kind(TKind::Signed), Bits(32), Signed(v) {}
    TFormatArg(short v) : Kind(TKind::Signed), Bits(32), Signed(v) {}
    TFormatArg(int v) : Kind(TKind::Signed), Bits(IntBits<int>()), Signed(v) {}
    TFormatArg(long v) : Kind(TKind::Signed), Bits(IntBits<long>()), Signed(v) {}
    TFormatArg(long long v) : Kind(TKind::Signed), Bits(IntBits<long long>()), Signed(v) {}
    TFormatArg(unsigned char v) : Kind(TKind::Unsigned), Bits(32), Unsigned(v) {}
    TFormatArg(unsigned short v) : Kind(TKind::Unsigned), Bits(32), Unsigned(v) {}
    TFormatArg(unsigned v) : Kind(TKind::Unsigned), Bits(IntBits<unsigned>()), Unsigned(v) {}
    TFormatArg(unsigned long v) : Kind(TKind::Unsigned), Bits(IntBits<unsigned long>()), Unsigned(v) {}
    TFormatArg(unsigned long long v)
        : Kind(TKind::Unsigned), Bits(IntBits<unsigned long long>()), Unsigned(v) {}
    TFormatArg(float v) : Kind(TKind::Float), Float(v) {}
    TFormatArg(double v) : Kind(TKind::Float), Float(v) {}
    TFormatArg(long double v) : Kind(TKind::Float), Float(v) {}
    TFormatArg(const char* v) : Kind(TKind::String), String(v ? std::string_view(v) : std::string_view()) {}
    TFormatArg(const std::string& v) : Kind(TKind::String), String(v) {}
    TFormatArg(std::string_view v) : Kind(TKind::String), String(v) {}
    TFormatArg(char v) : Kind(TKind::Char), Char(v) {}
    TFormatArg(const void* v) : Kind(TKind::Pointer), Pointer(v) {}
    TFormatArg(std::nullptr_t) : Kind(TKind::Pointer) {}
    // A Boolean has no directive; without this it would quietly print as 0 or 1.
    TFormatArg(bool) = delete;

private:
    template <class T> static constexpr unsigned char IntBits() { return sizeof(T) > 4 ? 64 : 32; }
};

// "%[index:][-][width][.prec]type" with type d, u, x (upper-case hex), e, f, g, n (thousands
// separators), m (money), p (pointer), s, and "%%". A '*' takes the width or precision from the next
// argument. A missing argument or one of the wrong kind raises EConvertError
// "Format '<format>' invalid or incompatible with argument".
std::string Format(TFormatString format, std::initializer_list<TFormatArg> args = {});
std::string Format(const TFormatSettings& settings, TFormatString format,
                   std::initializer_list<TFormatArg> args = {});

// ---- Text helpers (ASCII case folding; bytes from 0x80 up, that is UTF-8 sequences, stay as they are)

std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
bool SameText(std::string_view a, std::string_view b);
int CompareText(std::string_view a, std::string_view b); // < 0, 0, > 0 without regard to letter case
int CompareStr(std::string_view a, std::string_view b);  // < 0, 0, > 0 byte by byte
bool SameStr(std::string_view a, std::string_view b);
std::string Trim(std::string_view s); // removes control characters and blanks (bytes <= ' ')
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);
std::string QuotedStr(std::string_view s); // 'it''s'
std::string StringReplace(std::string_view s, std::string_view oldPattern, std::string_view newPattern,
                          bool replaceAll, bool ignoreCase);
int Pos(std::string_view sub, std::string_view s); // 1-based; 0 when absent or sub is empty
bool IsValidIdent(std::string_view s);             // letter or '_', then letters, digits, '_'

// ---- Integer conversion ------------------------------------------------------------------------------

std::string IntToStr(std::int64_t value);

namespace rtl_detail {
std::string HexDigits(std::uint64_t value, int digits);
}

// Upper-case hex with at least `digits` digits; a negative value shows its two's complement in the width
// of its type after promotion to int (so IntToHex(-1, 1) is "FFFFFFFF").
std::string IntToHex(std::int64_t value, int digits);
template <std::integral T>
requires(!std::same_as<T, bool>) std::string IntToHex(T value, int digits) {
    using U = std::make_unsigned_t<T>;
    std::uint64_t bits = static_cast<U>(value);
    if constexpr (std::is_signed_v<T> && sizeof(T) < sizeof(int)) {
        if (value < 0) bits = static_cast<unsigned>(static_cast<int>(value));
    }
    return rtl_detail::HexDigits(bits, digits);
}

// Leading blanks, an optional sign, then decimal digits or hex digits after '$' or "0x"; nothing after.
// Hex gives the bit pattern of the type ("$FFFFFFFF" is -1 for int). Failures raise EConvertError
// "'<text>' is not a valid integer value".
int StrToInt(std::string_view text);
std::int64_t StrToInt64(std::string_view text);
int StrToIntDef(std::string_view text, int defaultValue);
std::int64_t StrToInt64Def(std::string_view text, std::int64_t defaultValue);
bool TryStrToInt(std::string_view text, int& value);
bool TryStrToInt64(std::string_view text, std::int64_t& value);

// ---- Floating-point conversion -----------------------------------------------------------------------

// Blanks around, a sign, digits with the settings' DecimalSeparator, an exponent "E-5". "INF", "-INF"
// and "NAN" are read back as what FloatToStr writes for them. Failures raise EConvertError
// "'<text>' is not a valid floating point value". The double and float forms round once, from the
// decimal text to their own type, and fail when the value is beyond their range.
long double StrToFloat(std::string_view text);
long double StrToFloat(std::string_view text, const TFormatSettings& settings);
long double StrToFloatDef(std::string_view text, long double defaultValue);
bool TryStrToFloat(std::string_view text, long double& value);
bool TryStrToFloat(std::string_view text, double& value);
bool TryStrToFloat(std::string_view text, float& value);
bool TryStrToFloat(std::string_view text, long double& value, const TFormatSettings& settings);
bool TryStrToFloat(std::string_view text, double& value, const TFormatSettings& settings);
bool TryStrToFloat(std::string_view text, float& value, const TFormatSettings& settings);

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// The value is converted exactly and rounded once, halves away from zero, to `precision` significant
// digits (at most 18).
//   ffGeneral: fixed notation when the number has no more than `precision` integer digits and is at
//     least 1E-5, else scientific ("1.5E20", "-2.5E-10"); trailing zeros dropped; `digits` is the
//     minimum number of exponent digits (0 to 4).
//   ffExponent: "-d.dddE+ddd" with `precision` digits and at least `digits` exponent digits.
//   ffFixed, ffNumber (with thousands separators), ffCurrency (with CurrencyString): `digits` decimals;
//     scientific as in ffGeneral when there are more than `precision` integer digits.
// NaN is "NAN", the infinities "INF" and "-INF".
std::string FloatToStrF(long double value, TFloatFormat format, int precision, int digits);
std::string FloatToStrF(long double value, TFloatFormat format, int precision, int digits,
                        const TFormatSettings& settings);
std::string FloatToStr(long double value); // ffGeneral, 15 digits
std::string FloatToStr(long double value, const TFormatSettings& settings);

// ---- Arithmetic --------------------------------------------------------------------------------------

// number * numerator / denominator with a 64-bit product, rounded to the nearest integer with halves
// away from zero; -1 when the denominator is 0 or the result does not fit an int.
int MulDiv(int number, int numerator, int denominator);

} // namespace tavrin

#pragma GCC visibility pop
