/*
 * Turns numbers into text and text into numbers, next to byte-wise string helpers and the base
 * exception members. Reading goes through two templates, ParseInteger and ParseFloat, which report
 * failure as false; the Try, Def and raising variants differ in what they make of that. A float is
 * written by way of a decimal digit string: ExactDecimal expands it, RoundDecimal cuts it once,
 * and a layout function places separator, exponent or currency symbol. Format walks its template
 * and hands float arguments to FloatToStrF. Variants without a settings argument read the shared
 * FormatSettings at the time of the call.
 */
#include "platform/rtl/sysutils.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <system_error>
#include <utility>

namespace tavrin {

// ---- Exceptions --------------------------------------------------------------------------------------

Exception::Exception(std::string message) : FMessage(std::move(message)) {}

Exception::Exception(std::string message, int helpContext)
    : FMessage(std::move(message)), FHelpContext(helpContext) {}

void Exception::SetMessage(std::string message) {
    FMessage = std::move(message);
}

const char* Exception::what() const noexcept {
    return FMessage.c_str();
}

void Abort() {
    throw EAbort(SOperationAborted);
}

// ---- Text helpers ------------------------------------------------------------------------------------

namespace {

// Changes a to z alone. The bytes of UTF-8 sequences pass through and the length stays the same,
// which StringReplace relies on.
char UpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// char is signed here: the bytes of UTF-8 sequences must not count as control characters.
bool IsBlank(char c) {
    // Space and all control bytes below it count, so tabs, line ends and zero bytes are trimmed
    // too.
    return static_cast<unsigned char>(c) <= ' ';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The value of one hexadecimal digit in either case, or -1, which ParseInteger takes as the sign
// to refuse the text.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Negative, zero or positive for less, equal or greater; only the sign has a meaning. When one
// text is the beginning of the other, the shorter one sorts first. Folding goes to upper case, so
// '_' (0x5F) sorts after the letters when foldCase is set.
int CompareBytes(std::string_view a, std::string_view b, bool foldCase) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        char ca = foldCase ? UpperAscii(a[i]) : a[i];
        char cb = foldCase ? UpperAscii(b[i]) : b[i];
        // Subtracted as unsigned bytes, since a signed char would put UTF-8 bytes before ASCII:
        // 0xC3 against 'z' gives 195 - 122 = 73, so the non-ASCII text comes later.
        if (ca != cb) return static_cast<unsigned char>(ca) - static_cast<unsigned char>(cb);
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

} // namespace

std::string UpperCase(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        c = UpperAscii(c);
    return r;
}

std::string LowerCase(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        c = LowerAscii(c);
    return r;
}

bool SameText(std::string_view a, std::string_view b) {
    // Texts of different length cannot match, because folding never changes a length; the
    // comparison is skipped for them.
    return a.size() == b.size() && CompareBytes(a, b, true) == 0;
}

int CompareText(std::string_view a, std::string_view b) {
    return CompareBytes(a, b, true);
}

int CompareStr(std::string_view a, std::string_view b) {
    return CompareBytes(a, b, false);
}

bool SameStr(std::string_view a, std::string_view b) {
    return a == b;
}

std::string TrimLeft(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    return std::string(s.substr(i));
}

std::string TrimRight(std::string_view s) {
    std::size_t n = s.size();
    while (n > 0 && IsBlank(s[n - 1]))
        --n;
    return std::string(s.substr(0, n));
}

std::string Trim(std::string_view s) {
    std::size_t i = 0;
    std::size_t n = s.size();
    // The first loop may consume the whole text. The second one stops at i, so that three blanks
    // end with i = n = 3 and give an empty string instead of a negative length.
    while (i < n && IsBlank(s[i]))
        ++i;
    while (n > i && IsBlank(s[n - 1]))
        --n;
    return std::string(s.substr(i, n - i));
}

std::string QuotedStr(std::string_view s) {
    std::string r;
    r.reserve(s.size() + 2);
    r += '\'';
    for (char c : s) {
        // A quote inside the text is doubled: it's becomes 'it''s'.
        if (c == '\'') r += '\'';
        r += c;
    }
    r += '\'';
    return r;
}

std::string StringReplace(std::string_view s, std::string_view oldPattern, std::string_view newPattern,
                          bool replaceAll, bool ignoreCase) {
    // An empty pattern is found at every position without moving pos forward, so the loop below
    // would not end when replaceAll is set.
    if (oldPattern.empty()) return std::string(s);
    // Folding keeps every byte in place, so positions found in the folded copies hold for the original.
    std::string foldedText, foldedPattern;
    std::string_view hay = s, pattern = oldPattern;
    if (ignoreCase) {
        foldedText = UpperCase(s);
        foldedPattern = UpperCase(oldPattern);
        hay = foldedText;
        pattern = foldedPattern;
    }
    std::string r;
    std::size_t pos = 0;
    for (;;) {
        std::size_t found = hay.find(pattern, pos);
        if (found == std::string_view::npos) break;
        // The search runs on the folded copy, but the text kept is taken from s and so retains its
        // case.
        r.append(s.substr(pos, found - pos));
        r.append(newPattern);
        // Continues after the match in the source text. The replacement itself is not searched, so
        // replacing "a" by "aa" comes to an end.
        pos = found + pattern.size();
        if (!replaceAll) break;
    }
    r.append(s.substr(pos));
    return r;
}

int Pos(std::string_view sub, std::string_view s) {
    // Positions count from 1 and 0 means not found. Without this line an empty sub would be found
    // at the start and give 1.
    if (sub.empty()) return 0;
    std::size_t found = s.find(sub);
    return found == std::string_view::npos ? 0 : static_cast<int>(found) + 1;
}

bool IsValidIdent(std::string_view s) {
    // The test for empty comes first because s[0] is read next. Letters are ASCII only; a digit is
    // accepted from the second character on.
    if (s.empty() || !(IsAsciiLetter(s[0]) || s[0] == '_')) return false;
    return std::all_of(s.begin() + 1, s.end(),
                       [](char c) { return IsAsciiLetter(c) || IsDigit(c) || c == '_'; });
}

// ---- Integer conversion ------------------------------------------------------------------------------

std::string IntToStr(std::int64_t value) {
    // The longest result, "-9223372036854775808", has 20 characters. to_chars writes no
    // terminating zero, so the length comes from res.ptr.
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

// The digits come out lowest first and are then copied in reverse. digits is a minimum, never a
// limit: 0x1F with 4 collects 'F', '1' and gives "001F", while a longer value is written in full.
std::string rtl_detail::HexDigits(std::uint64_t value, int digits) {
    static constexpr char hex[] = "0123456789ABCDEF";
    char buf[16];
    int n = 0;
    // The body runs at least once, so that zero yields "0" and not an empty string. A 64-bit value
    // has at most 16 hexadecimal digits, which is the size of buf.
    do {
        buf[n++] = hex[value & 0xF];
        value >>= 4;
    } while (value != 0);
    std::string r(static_cast<std::size_t>(std::clamp(digits - n, 0, 64)), '0');
    while (n > 0)
        r += buf[--n];
    return r;
}

std::string IntToHex(std::int64_t value, int digits) {
    // A negative value is shown as its 64-bit pattern: -1 gives sixteen F whatever digits says.
    return rtl_detail::HexDigits(static_cast<std::uint64_t>(value), digits);
}

namespace {

template <class T> bool ParseInteger(std::string_view text, T& out) {
    using U = std::make_unsigned_t<T>;
    // Blanks are skipped in front only; one after the digits makes the text invalid. The sign
    // comes before the hexadecimal prefix, as in "-$10", which is -16. out is written only on
    // success.
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    bool hex = false;
    if (i < n && text[i] == '$') {
        hex = true;
        ++i;
    } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // Catches empty text, a lone sign and a prefix without digits such as "$" or "0x". A single
    // "0" does not get here, because the prefix test needs a second character.
    if (i >= n) return false;
    // Hex texts may use the whole unsigned range (they spell a bit pattern); decimal ones the signed range.
    const std::uint64_t limit = hex        ? std::numeric_limits<U>::max()
                                : negative ? static_cast<std::uint64_t>(std::numeric_limits<T>::max()) + 1
                                           : static_cast<std::uint64_t>(std::numeric_limits<T>::max());
    const std::uint64_t base = hex ? 16 : 10;
    std::uint64_t acc = 0;
    for (; i < n; ++i) {
        int digit = hex ? HexValue(text[i]) : (IsDigit(text[i]) ? text[i] - '0' : -1);
        if (digit < 0) return false;
        // Tested before multiplying, so acc itself cannot overflow. For int the limit is
        // 2147483647: with acc = 214748364 the digit 7 passes, as (limit - 7) / 10 is 214748364,
        // and the digit 8 fails, as that quotient drops to 214748363.
        if (acc > (limit - static_cast<std::uint64_t>(digit)) / base) return false;
        acc = acc * base + static_cast<std::uint64_t>(digit);
    }
    // The sign is applied in unsigned arithmetic, because the lowest value has no positive
    // counterpart: "-2147483648" collects 2147483648, whose unsigned negation is the bit pattern
    // of INT_MIN. For int, "$FFFFFFFF" becomes -1 by the same cast.
    U bits = static_cast<U>(acc);
    out = static_cast<T>(negative ? static_cast<U>(U(0) - bits) : bits);
    return true;
}

[[noreturn]] void RaiseInvalidInteger(std::string_view text) {
    throw EConvertError(Format(SInvalidInteger, {text}));
}

} // namespace

bool TryStrToInt(std::string_view text, int& value) {
    return ParseInteger(text, value);
}

bool TryStrToInt64(std::string_view text, std::int64_t& value) {
    return ParseInteger(text, value);
}

int StrToInt(std::string_view text) {
    int v = 0;
    if (!ParseInteger(text, v)) RaiseInvalidInteger(text);
    return v;
}

std::int64_t StrToInt64(std::string_view text) {
    std::int64_t v = 0;
    if (!ParseInteger(text, v)) RaiseInvalidInteger(text);
    return v;
}

// The default stands in for every failure, a number out of range included, not just for text that
// is no number.
int StrToIntDef(std::string_view text, int defaultValue) {
    int v = 0;
    return ParseInteger(text, v) ? v : defaultValue;
}

std::int64_t StrToInt64Def(std::string_view text, std::int64_t defaultValue) {
    std::int64_t v = 0;
    return ParseInteger(text, v) ? v : defaultValue;
}

// ---- Floating-point conversion -----------------------------------------------------------------------

namespace {

// Reads the text into a C-locale number text ("-12.5e3") and converts that with from_chars, so neither
// the process locale nor its decimal point takes part.
template <class T> bool ParseFloat(std::string_view text, char decimalSeparator, T& out) {
    // Blanks are dropped at both ends here, unlike in ParseInteger. From now on i is the read
    // position and n the end of the text that counts.
    std::size_t i = 0;
    std::size_t n = text.size();
    while (i < n && IsBlank(text[i]))
        ++i;
    while (n > i && IsBlank(text[n - 1]))
        --n;
    bool negative = false;
    bool hasSign = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        hasSign = true;
        ++i;
    }
    std::string_view rest = text.substr(i, n - i);
    // These words, in any case, are what FloatToStrF writes for the special values, so its output
    // can be read back. A signed NAN is not taken here and then fails for want of digits.
    if (SameText(rest, "INF")) {
        out = negative ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
        return true;
    }
    if (SameText(rest, "NAN") && !hasSign) {
        out = std::numeric_limits<T>::quiet_NaN();
        return true;
    }

    std::string number;
    number.reserve(n - i + 2);
    // A plus sign is left out because from_chars does not accept one in front of a number.
    if (negative) number += '-';
    int mantissaDigits = 0;
    int firstNonZero = -1; // index among the mantissa digits
    int pointAt = -1;      // number of mantissa digits before the separator
    auto readDigits = [&] {
        while (i < n && IsDigit(text[i])) {
            if (firstNonZero < 0 && text[i] != '0') firstNonZero = mantissaDigits;
            number += text[i++];
            ++mantissaDigits;
        }
    };
    readDigits();
    // A separator of 0 means that no fraction can be read. The settings' character is replaced by
    // '.', the only one from_chars knows.
    if (i < n && decimalSeparator != 0 && text[i] == decimalSeparator) {
        pointAt = mantissaDigits;
        number += '.';
        ++i;
        readDigits();
    }
    // One digit on either side of the separator is enough: ".5" and "5." are numbers, a lone
    // separator is not.
    if (mantissaDigits == 0) return false;
    if (pointAt < 0) pointAt = mantissaDigits;
    long long exponent = 0;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        number += 'e';
        ++i;
        bool negativeExponent = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            negativeExponent = text[i] == '-';
            number += text[i++];
        }
        // from_chars would stop before an exponent without digits and return the part in front of
        // it; here such a text is refused as a whole.
        if (i >= n || !IsDigit(text[i])) return false;
        while (i < n && IsDigit(text[i])) {
            // The value is needed only to tell huge from tiny below, so it stops growing once past
            // the cap and cannot overflow however many digits follow. The text copy keeps all of
            // them.
            if (exponent < 1000000000) exponent = exponent * 10 + (text[i] - '0');
            number += text[i++];
        }
        if (negativeExponent) exponent = -exponent;
    }
    // Whatever is left makes the text invalid. Thousands separators are not skipped either, so
    // "1,234" fails when ',' is not the decimal separator.
    if (i != n) return false;

    T v{};
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), v);
    // The error code does not say in which direction the range was left, so the power of ten of
    // the first nonzero digit decides. For a double, "1e400" gives 1 - 0 + 400 = 401 and fails;
    // "0.001e-400" gives 1 - 3 - 400 = -402 and becomes zero, keeping its sign.
    if (ec == std::errc::result_out_of_range) {
        // Too large fails; too small for the type becomes zero.
        long long magnitude = static_cast<long long>(pointAt) - firstNonZero + exponent;
        if (firstNonZero >= 0 && magnitude > 0) return false;
        out = negative ? -T(0) : T(0);
        return true;
    }
    if (ec != std::errc() || end != number.data() + number.size()) return false;
    out = v;
    return true;
}

[[noreturn]] void RaiseInvalidFloat(std::string_view text) {
    throw EConvertError(Format(SInvalidFloat, {text}));
}

} // namespace

bool TryStrToFloat(std::string_view text, long double& value, const TFormatSettings& settings) {
    return ParseFloat(text, settings.DecimalSeparator, value);
}
bool TryStrToFloat(std::string_view text, double& value, const TFormatSettings& settings) {
    return ParseFloat(text, settings.DecimalSeparator, value);
}
// Parsed as float directly rather than by way of double, so the value is rounded once and the
// range is the float's own: "1e39" fails here but is a valid double.
bool TryStrToFloat(std::string_view text, float& value, const TFormatSettings& settings) {
    return ParseFloat(text, settings.DecimalSeparator, value);
}
bool TryStrToFloat(std::string_view text, long double& value) {
    return TryStrToFloat(text, value, FormatSettings);
}
bool TryStrToFloat(std::string_view text, double& value) {
    return TryStrToFloat(text, value, FormatSettings);
}
bool TryStrToFloat(std::string_view text, float& value) {
    return TryStrToFloat(text, value, FormatSettings);
}

long double StrToFloat(std::string_view text, const TFormatSettings& settings) {
    long double v = 0;
    if (!TryStrToFloat(text, v, settings)) RaiseInvalidFloat(text);
    return v;
}

long double StrToFloat(std::string_view text) {
    return StrToFloat(text, FormatSettings);
}

long double StrToFloatDef(std::string_view text, long double defaultValue) {
    long double v = 0;
    return TryStrToFloat(text, v) ? v : defaultValue;
}

namespace {

// A finite value as decimal digits: value = 0.Digits x 10^Exponent, no leading or trailing zeros in
// Digits; zero has no digits.
struct TDecimal {
    // Also set for negative zero, and it stays set when rounding removes all digits. A minus must
    // therefore be written only while Digits is not empty.
    bool Negative = false;
    // 1234.5 is "12345" with Exponent 4, and 0.05 is "5" with Exponent -1.
    std::string Digits;
    int Exponent = 0;
};

// Exponent stays as it is, because the digits are anchored at their left end. If nothing but zeros
// is left, Digits becomes empty, the form for zero.
void StripTrailingZeros(TDecimal& d) {
    std::size_t n = d.Digits.find_last_not_of('0');
    d.Digits.resize(n == std::string::npos ? 0 : n + 1);
}

// The exact expansion: a binary fraction with m significant bits and binary exponent e has at most
// m - e decimals, and glibc's printf prints exact digits when asked for that many. Rounding is then
// done once, by us, halves away from zero.
TDecimal ExactDecimal(long double value) {
    // Needs a finite value; FloatToStrF deals with NaN and infinity before calling.
    TDecimal d;
    d.Negative = std::signbit(value);
    value = std::fabs(value);
    // Zero must leave here: the search for the first nonzero digit further down would find
    // nothing.
    if (value == 0) return d;
    int e = 0;
    std::frexp(value, &e);
    // frexp gives value = f x 2^e with f from 0.5 up to but not including 1, so the lowest bit
    // weighs 2^(e - LDBL_MANT_DIG). A multiple of 2^-k ends after k decimals at the latest. Large
    // values need no decimals, hence the lower bound of 0.
    int decimals = std::max(0, LDBL_MANT_DIG - e);
    const int len = std::snprintf(nullptr, 0, "%.*Lf", decimals, value);
    std::string text(static_cast<std::size_t>(std::max(len, 1)), '\0');
    // Writes the terminating zero onto the string's own terminator.
    std::snprintf(text.data(), text.size() + 1, "%.*Lf", decimals, value);
    std::size_t point = text.find('.');
    if (point == std::string::npos) point = text.size();
    std::string all = text.substr(0, point);
    if (point < text.size()) all.append(text, point + 1, std::string::npos);
    // Leading zeros are counted off against the position of the point. 0.03125 prints as "0.03125"
    // plus zeros: point is 1, first is 2, so Digits is "3125" and Exponent 1 - 2 = -1.
    std::size_t first = all.find_first_not_of('0');
    d.Digits = all.substr(first);
    d.Exponent = static_cast<int>(point) - static_cast<int>(first);
    StripTrailingZeros(d);
    return d;
}

// Keeps the first `keep` significant digits (none when keep <= 0), rounding halves away from zero.
void RoundDecimal(TDecimal& d, int keep) {
    if (d.Digits.empty() || keep >= static_cast<int>(d.Digits.size())) return;
    // With a negative keep the value is less than a tenth of the last place wanted and vanishes. A
    // keep of 0 goes on, since the first digit can still round up: 0.6 without decimals has Digits
    // "6" and Exponent 0, loses its digit and becomes "1" with Exponent 1.
    if (keep < 0) {
        d.Digits.clear();
        return;
    }
    bool up = d.Digits[static_cast<std::size_t>(keep)] >= '5';
    d.Digits.resize(static_cast<std::size_t>(keep));
    if (up) {
        // Nines turn to zeros while the carry moves left. If it runs off the front, a new leading
        // 1 raises the exponent: 99.96 kept to 3 digits goes from "999" to "1000" with Exponent 3,
        // which is 100.
        int i = keep - 1;
        while (i >= 0 && d.Digits[static_cast<std::size_t>(i)] == '9')
            d.Digits[static_cast<std::size_t>(i--)] = '0';
        if (i < 0) {
            d.Digits.insert(d.Digits.begin(), '1');
            ++d.Exponent;
        } else {
            ++d.Digits[static_cast<std::size_t>(i)];
        }
    }
    // Restores the rule that Digits has no trailing zeros, which the cut and the carry can both
    // break.
    StripTrailingZeros(d);
}

std::string ExponentDigits(int exponent, int minDigits) {
    std::string s = std::to_string(std::abs(exponent));
    if (static_cast<int>(s.size()) < minDigits)
        s.insert(0, static_cast<std::size_t>(minDigits) - s.size(), '0');
    return s;
}

// "1.5E20", "1E-7": the general format's scientific form, without a sign.
std::string ScientificText(const TDecimal& d, int expDigits, char separator) {
    // Digits must not be empty; GeneralText returns "0" for zero before it comes here.
    std::string s(1, d.Digits[0]);
    if (d.Digits.size() > 1) {
        if (separator) s += separator;
        s.append(d.Digits, 1, std::string::npos);
    }
    s += 'E';
    // One digit stands before the separator here but none in TDecimal, so the exponent shown is
    // one lower.
    int x = d.Exponent - 1;
    if (x < 0) s += '-';
    s += ExponentDigits(x, expDigits);
    return s;
}

// All digits of d in positional notation, without a sign.
std::string PlainText(const TDecimal& d, char separator) {
    const int len = static_cast<int>(d.Digits.size());
    std::string s;
    // The point falls before the digits, after them or among them: "5" with Exponent -1 gives
    // "0.05", "12" with 4 gives "1200", and "12345" with 3 gives "123.45".
    if (d.Exponent <= 0) {
        s = "0";
        if (separator) s += separator;
        s.append(static_cast<std::size_t>(-d.Exponent), '0');
        s += d.Digits;
    } else if (d.Exponent >= len) {
        s = d.Digits;
        s.append(static_cast<std::size_t>(d.Exponent - len), '0');
    } else {
        s = d.Digits.substr(0, static_cast<std::size_t>(d.Exponent));
        if (separator) s += separator;
        s.append(d.Digits, static_cast<std::size_t>(d.Exponent), std::string::npos);
    }
    return s;
}

std::string GeneralText(const TDecimal& d, int precision, int expDigits, char separator) {
    if (d.Digits.empty()) return "0";
    std::string s = d.Negative ? "-" : "";
    // Positional while the integer part fits the precision and the value is not too small. At
    // precision 15, 1E14 (Exponent 15) is written out and 1E15 becomes "1E15"; 0.00001 stays and
    // 0.000001 becomes "1E-6".
    if (d.Exponent <= precision && d.Exponent >= -4) // at least 1E-5
        s += PlainText(d, separator);
    else
        s += ScientificText(d, expDigits, separator);
    return s;
}

std::string ExponentText(const TDecimal& d, int precision, int expDigits, char separator) {
    std::string digits = d.Digits;
    // Fills up with zeros only; the caller has already rounded to precision, which is at least 1,
    // so no digit is cut and digits[0] exists, for zero as well.
    digits.resize(static_cast<std::size_t>(precision), '0');
    std::string s = d.Negative && !d.Digits.empty() ? "-" : "";
    s += digits[0];
    if (precision > 1) {
        if (separator) s += separator;
        s.append(digits, 1, std::string::npos);
    }
    // Zero has Exponent 0 in TDecimal, which would otherwise be shown as E-1.
    int x = d.Digits.empty() ? 0 : d.Exponent - 1;
    s += 'E';
    s += x < 0 ? '-' : '+';
    s += ExponentDigits(x, expDigits);
    return s;
}

// Integer part (grouped when thousands != 0) and exactly `decimals` decimals, without a sign.
std::string FixedText(const TDecimal& d, int decimals, char separator, char thousands) {
    std::string whole;
    if (d.Exponent <= 0) {
        whole = "0";
    } else {
        // An integer part longer than the digits is filled with zeros: "12" with Exponent 4 is
        // 1200.
        whole = d.Digits.substr(0, static_cast<std::size_t>(d.Exponent));
        whole.resize(static_cast<std::size_t>(d.Exponent), '0');
    }
    std::string s;
    if (thousands) {
        for (std::size_t i = 0; i < whole.size(); ++i) {
            // A separator goes in where the number of digits still to come is a multiple of three:
            // in 1234567 that is before the 2 (six left) and before the 5 (three left).
            if (i > 0 && (whole.size() - i) % 3 == 0) s += thousands;
            s += whole[i];
        }
    } else {
        s = whole;
    }
    if (decimals > 0) {
        if (separator) s += separator;
        for (int k = 0; k < decimals; ++k) {
            // Negative for the zeros between the point and the first digit: 0.05 has Exponent -1,
            // so the first decimal is '0' and the second is Digits[0]. Digits past the last
            // decimal would be dropped unrounded, so rounding has to come first.
            int index = d.Exponent + k;
            s += index >= 0 && index < static_cast<int>(d.Digits.size())
                     ? d.Digits[static_cast<std::size_t>(index)]
                     : '0';
        }
    }
    return s;
}

// The locale's placement of the currency symbol and the minus sign.
std::string CurrencyText(const std::string& n, bool negative, const TFormatSettings& fs) {
    // n is the number without its sign; the minus or the parentheses come from the pattern alone.
    const std::string& c = fs.CurrencyString;
    if (!negative) {
        switch (fs.CurrencyFormat) {
        case 1:
            return n + c;
        case 2:
            return c + " " + n;
        case 3:
            return n + " " + c;
        default:
            return c + n;
        }
    }
    // Pattern 2 is the default branch, which also takes any number outside the list.
    switch (fs.NegCurrFormat) {
    case 0:
        return "(" + c + n + ")";
    case 1:
        return "-" + c + n;
    case 3:
        return c + n + "-";
    case 4:
        return "(" + n + c + ")";
    case 5:
        return "-" + n + c;
    case 6:
        return n + "-" + c;
    case 7:
        return n + c + "-";
    case 8:
        return "-" + n + " " + c;
    case 9:
        return "-" + c + " " + n;
    case 10:
        return n + " " + c + "-";
    case 11:
        return c + " " + n + "-";
    case 12:
        return c + " -" + n;
    case 13:
        return n + "- " + c;
    case 14:
        return "(" + c + " " + n + ")";
    case 15:
        return "(" + n + " " + c + ")";
    default:
        return c + "-" + n;
    }
}

} // namespace

std::string FloatToStrF(long double value, TFloatFormat format, int precision, int digits,
                        const TFormatSettings& settings) {
    // Special values ignore the format and the settings, and must leave before ExactDecimal, which
    // expands finite values only.
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    precision = std::clamp(precision, 1, 18);
    const char sep = settings.DecimalSeparator;
    TDecimal d = ExactDecimal(value);
    switch (format) {
    case ffGeneral:
        RoundDecimal(d, precision);
        // digits has two meanings: the least number of exponent digits for the general and
        // exponent formats, the number of decimals for the others.
        return GeneralText(d, precision, std::clamp(digits, 0, 4), sep);
    case ffExponent:
        RoundDecimal(d, precision);
        return ExponentText(d, precision, std::clamp(digits, 0, 4), sep);
    case ffFixed:
    case ffNumber:
    case ffCurrency:
        break;
    }
    // 1234.567 with 2 decimals and precision 18 keeps min(18, 4 + 2) = 6 digits and gives 1234.57;
    // with precision 5 it keeps 5 and gives 1234.60.
    digits = std::clamp(digits, 0, 18);
    // The digits are limited both by the precision and by the decimals asked for; whichever ends first
    // is where the value is rounded.
    RoundDecimal(d, std::min(precision, d.Exponent + digits));
    // An integer part longer than the precision is written in scientific form, without grouping or
    // currency symbol: 1E20 at precision 18 gives "1E20". Tested after rounding, because a carry
    // can raise Exponent.
    if (!d.Digits.empty() && d.Exponent > precision) return GeneralText(d, precision, 0, sep);
    // Decided after rounding, so that -0.001 with two decimals reads "0.00" and not "-0.00".
    const bool negative = d.Negative && !d.Digits.empty();
    std::string n = FixedText(d, digits, sep, format == ffFixed ? 0 : settings.ThousandSeparator);
    if (format == ffCurrency) return CurrencyText(n, negative, settings);
    return negative ? "-" + n : n;
}

std::string FloatToStrF(long double value, TFloatFormat format, int precision, int digits) {
    return FloatToStrF(value, format, precision, digits, FormatSettings);
}

std::string FloatToStr(long double value, const TFormatSettings& settings) {
    // Fifteen digits hide the binary remainder: the double 0.1 expands to
    // 0.1000000000000000055..., which rounds to "0.1".
    return FloatToStrF(value, ffGeneral, 15, 0, settings);
}

std::string FloatToStr(long double value) {
    return FloatToStr(value, FormatSettings);
}

// ---- Format ------------------------------------------------------------------------------------------

namespace {

// Built by hand: the format text itself must not be read as a format.
[[noreturn]] void RaiseFormatError(std::string_view format) {
    // SInvalidFormat has to contain %s; the offending format is put in its place, and the two
    // characters are skipped.
    std::string_view message = SInvalidFormat;
    std::size_t hole = message.find("%s");
    std::string text(message.substr(0, hole));
    text += format;
    text += message.substr(hole + 2);
    throw EConvertError(std::move(text));
}

void AppendPadded(std::string& out, std::string_view text, int width, bool left) {
    // The width is a minimum, and longer text is never cut. It counts bytes, so a two-byte UTF-8
    // character in a width of 4 gets two spaces.
    std::size_t pad =
        width > static_cast<int>(text.size()) ? static_cast<std::size_t>(width) - text.size() : 0;
    if (!left) out.append(pad, ' ');
    out.append(text);
    if (left) out.append(pad, ' ');
}

std::string IntegerText(const TFormatArg& a, char type, int precision) {
    using K = TFormatArg::TKind;
    bool negative = false;
    std::uint64_t magnitude = 0;
    // An unsigned argument keeps its value under every type, so even 'd' never shows it as
    // negative.
    if (a.Kind == K::Unsigned) {
        magnitude = a.Unsigned;
    } else if (type == 'd') {
        negative = a.Signed < 0;
        // Negated as unsigned, because the lowest 64-bit value has no positive counterpart.
        magnitude = negative ? std::uint64_t(0) - static_cast<std::uint64_t>(a.Signed)
                             : static_cast<std::uint64_t>(a.Signed);
    } else {
        // u and x show the bit pattern in the argument's own width.
        magnitude =
            a.Bits == 32 ? static_cast<std::uint32_t>(a.Signed) : static_cast<std::uint64_t>(a.Signed);
    }
    std::string digits;
    if (type == 'x') {
        digits = rtl_detail::HexDigits(magnitude, 1);
    } else {
        char buf[24];
        digits.assign(buf, std::to_chars(buf, buf + sizeof buf, magnitude).ptr);
    }
    // Precision is the least number of digits, and the sign is not counted: -5 with precision 3
    // gives "-005".
    if (precision > static_cast<int>(digits.size()))
        digits.insert(0, static_cast<std::size_t>(precision) - digits.size(), '0');
    return negative ? "-" + digits : digits;
}

} // namespace

std::string Format(const TFormatSettings& settings, TFormatString format,
                   std::initializer_list<TFormatArg> args) {
    using K = TFormatArg::TKind;
    const std::string_view f = format.View();
    const TFormatArg* const argv = args.begin();
    const std::size_t argc = args.size();
    // The argument to be taken next. An explicit index in a directive moves it, and the directives
    // after that carry on from there.
    std::size_t next = 0;

    auto take = [&]() -> const TFormatArg& {
        // Too few arguments raise an error; surplus ones are ignored.
        if (next >= argc) RaiseFormatError(f);
        return argv[next++];
    };
    // Reads a width or precision given as '*'. Only integers within MaxFormatWidth on either side
    // of zero are accepted, so the result fits an int and a negative width can be negated. A large
    // unsigned value is refused before the cast could make it negative.
    auto takeInt = [&]() -> int {
        const TFormatArg& a = take();
        long long v = 0;
        if (a.Kind == K::Signed)
            v = a.Signed;
        else if (a.Kind == K::Unsigned &&
                 a.Unsigned <= static_cast<std::uint64_t>(rtl_detail::MaxFormatWidth))
            v = static_cast<long long>(a.Unsigned);
        else
            RaiseFormatError(f);
        if (v > rtl_detail::MaxFormatWidth || v < -rtl_detail::MaxFormatWidth) RaiseFormatError(f);
        return static_cast<int>(v);
    };

    std::string out;
    out.reserve(f.size() + 16 * argc);
    std::size_t i = 0;
    while (i < f.size()) {
        std::size_t percent = f.find('%', i);
        if (percent == std::string_view::npos) {
            out.append(f.substr(i));
            break;
        }
        out.append(f.substr(i, percent - i));
        // Handled before the directive parser, so a doubled percent sign takes no argument.
        if (percent + 1 < f.size() && f[percent + 1] == '%') {
            out += '%';
            i = percent + 2;
            continue;
        }
        rtl_detail::TFormatDirective d;
        i = rtl_detail::ParseFormatDirective(f, percent + 1, d);
        if (i == std::string_view::npos) RaiseFormatError(f); // only reachable if the format escaped checking
        // The index must be applied before anything is taken. Arguments are then consumed in the
        // order width, precision, value: "%*.*f" uses three.
        if (d.Index >= 0) next = static_cast<std::size_t>(d.Index);
        int width = d.Width;
        bool left = d.Left;
        if (d.WidthStar) {
            width = takeInt();
            // A negative width from an argument means left alignment: -8 pads on the right to 8.
            if (width < 0) {
                left = true;
                width = -width;
            }
        }
        int precision = d.Precision;
        // Any negative precision from an argument becomes -1, which the code below treats as not
        // given.
        if (d.PrecisionStar) precision = std::max(takeInt(), -1);
        const TFormatArg& a = take();

        std::string text;
        switch (d.Type) {
        case 'd':
        case 'u':
        case 'x':
            if (a.Kind != K::Signed && a.Kind != K::Unsigned) RaiseFormatError(f);
            text = IntegerText(a, d.Type, precision);
            break;
        case 'e':
        case 'f':
        case 'g':
        case 'n':
        case 'm':
            // Integers are not converted: one passed to a floating-point type raises the format
            // error.
            if (a.Kind != K::Float) RaiseFormatError(f);
            switch (d.Type) {
            case 'e':
                // 1234.5 without a precision gives "1.23450000000000E+003": 15 significant digits
                // and at least three exponent digits.
                text = FloatToStrF(a.Float, ffExponent, precision < 0 ? 15 : precision, 3, settings);
                break;
            case 'f':
                // The largest precision FloatToStrF allows, so that the number of decimals alone
                // decides where the value is rounded, up to 18 significant digits.
                text = FloatToStrF(a.Float, ffFixed, 18, precision < 0 ? 2 : precision, settings);
                break;
            case 'g':
                text = FloatToStrF(a.Float, ffGeneral, precision < 0 ? 15 : precision, 0, settings);
                break;
            case 'n':
                text = FloatToStrF(a.Float, ffNumber, 18, precision < 0 ? 2 : precision, settings);
                break;
            default:
                text = FloatToStrF(a.Float, ffCurrency, 18,
                                   precision < 0 ? settings.CurrencyDecimals : precision, settings);
                break;
            }
            break;
        case 's': {
            // Only a view of the argument, which lives until the call ends; a single character is
            // treated as text of length one.
            std::string_view s;
            if (a.Kind == K::String)
                s = a.String;
            else if (a.Kind == K::Char)
                s = std::string_view(&a.Char, 1);
            else
                RaiseFormatError(f);
            if (precision >= 0 && static_cast<std::size_t>(precision) < s.size()) {
                // Never cut a UTF-8 sequence in two: back up to the start of the character.
                std::size_t cut = static_cast<std::size_t>(precision);
                // s[cut] is the first byte left out, and bytes of the form 10xxxxxx continue a
                // character. For "aé" (61 C3 A9) with precision 2, A9 moves cut to 1, where C3
                // starts a character, so only "a" is kept.
                while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80)
                    --cut;
                s = s.substr(0, cut);
            }
            text.assign(s);
            break;
        }
        case 'p':
            if (a.Kind != K::Pointer) RaiseFormatError(f);
            // At least two digits for each byte of a pointer, so addresses line up; a larger
            // precision adds more zeros.
            text = rtl_detail::HexDigits(reinterpret_cast<std::uintptr_t>(a.Pointer),
                                         std::max(precision, static_cast<int>(2 * sizeof(void*))));
            break;
        }
        AppendPadded(out, text, width, left);
    }
    return out;
}

std::string Format(TFormatString format, std::initializer_list<TFormatArg> args) {
    return Format(FormatSettings, format, args);
}

// ---- Arithmetic --------------------------------------------------------------------------------------

int MulDiv(int number, int numerator, int denominator) {
    // -1 reports a zero denominator or a result outside int. It is also an ordinary result, so a
    // caller cannot tell them apart by the value alone.
    if (denominator == 0) return -1;
    // Two ints multiplied in 64 bits cannot overflow: the largest product is 2^62.
    const std::int64_t product = static_cast<std::int64_t>(number) * numerator;
    std::int64_t quotient = product / denominator;
    const std::int64_t remainder = product % denominator;
    // Rounds halves away from zero: 7 / 2 has quotient 3 and remainder 1, and 2 >= 2 makes it 4.
    // The direction comes from the operands, since the quotient may be 0 and have no sign: -1 / 2
    // gives -1.
    if (2 * std::llabs(remainder) >= std::llabs(static_cast<std::int64_t>(denominator)))
        quotient += (product < 0) != (denominator < 0) ? -1 : 1;
    // Checked after rounding, which can carry the quotient just past the range.
    if (quotient < INT_MIN || quotient > INT_MAX) return -1;
    return static_cast<int>(quotient);
}

} // namespace tavrin
