// Date and time values, the format settings shared by all conversions, and date/time text conversion.
#pragma once

#include <array>
#include <string>
#include <string_view>

#pragma GCC visibility push(default)

namespace tavrin {

// Days since 30 December 1899; the fraction is the time of day. Before that day the integer part is the
// (negative) day and the fraction, taken as its absolute value, still the time of day: -1.25 is
// 29 December 1899, 06:00.
struct TDateTime {
    double Value = 0;
    constexpr TDateTime() = default;
    constexpr TDateTime(double v) : Value(v) {}
    constexpr operator double() const { return Value; }
};

// Distinct types so that type information can tell a date or a time property from a date-and-time one.
struct TDate : TDateTime {
    using TDateTime::TDateTime;
};
struct TTime : TDateTime {
    using TDateTime::TDateTime;
};

// Everything that depends on the user's locale. Default-constructed it is empty; the defaults come from
// DefaultFormatSettings() alone.
struct TFormatSettings {
    char DecimalSeparator = 0;
    char ThousandSeparator = 0;
    char DateSeparator = 0;
    char TimeSeparator = 0;
    std::string ShortDateFormat;
    std::string LongDateFormat;
    std::string ShortTimeFormat;
    std::string LongTimeFormat;
    std::string TimeAMString;
    std::string TimePMString;
    std::string CurrencyString;
    int CurrencyFormat = 0;   // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
    int NegCurrFormat = 0;    // 0 "($1)", 1 "-$1", 2 "$-1", ... 15 "(1 $)"
    int CurrencyDecimals = 0; // default decimals of the money format
    std::array<std::string, 12> ShortMonthNames;
    std::array<std::string, 12> LongMonthNames;
    std::array<std::string, 7> ShortDayNames; // Sunday first
    std::array<std::string, 7> LongDayNames;
    int TwoDigitYearCenturyWindow = 0; // a two-digit year lands within this many years of the current one
};

// The defaults of a Chinese desktop: '.', ',', '-', ':', "yyyy-M-d", "yyyy'年'M'月'd'日'", "h:mm",
// "h:mm:ss", "上午", "下午", currency "¥".
TFormatSettings DefaultFormatSettings();

// The settings every conversion without an explicit settings argument reads. Tests pin it by assignment.
extern TFormatSettings FormatSettings;

// ---- Encoding and decoding ---------------------------------------------------------------------------

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

// Raise EConvertError "Invalid argument to date encode" / "Invalid argument to time encode".
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int min, int sec, int msec);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec);
bool TryEncodeDate(int year, int month, int day, TDateTime& value);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& value);

// A date plus a time of day, keeping the time positive for days before 30 December 1899.
TDateTime ComposeDateTime(TDateTime date, TDateTime time);

// Raise EConvertError "Invalid argument to date decode" for values outside years 1 to 9999 (or NaN).
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec);
void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& min, int& sec,
                    int& msec);
int DayOfWeek(TDateTime value); // 1 = Sunday ... 7 = Saturday

TDateTime Now();  // local time
TDateTime Date(); // today, no time part
TDateTime Time(); // the time of day, no date part

// ---- Text --------------------------------------------------------------------------------------------

// The format is data (it comes from the settings), not code: d dd ddd dddd ddddd dddddd, m mm mmm mmmm,
// yy yyyy, h hh, n nn, s ss, z zzz, t tt, c, am/pm a/p ampm, '/' and ':' for the separators, and literal
// text in '...' or "...". An m or mm after an h or hh is the minute. Letters may be of either case.
std::string FormatDateTime(std::string_view format, TDateTime value);
std::string FormatDateTime(std::string_view format, TDateTime value, const TFormatSettings& settings);

std::string DateToStr(TDateTime value); // ShortDateFormat
std::string TimeToStr(TDateTime value); // LongTimeFormat
std::string DateTimeToStr(TDateTime value);
std::string DateToStr(TDateTime value, const TFormatSettings& settings);
std::string TimeToStr(TDateTime value, const TFormatSettings& settings);
std::string DateTimeToStr(TDateTime value, const TFormatSettings& settings);

// Dates are read in the order of day, month and year in ShortDateFormat, with DateSeparator; a missing
// year is the current one. Times are hours and minutes with TimeSeparator, optional seconds and
// milliseconds, and TimeAMString / TimePMString (or AM / PM) before or after. Failures raise
// EConvertError "'%s' is not a valid date" / "... time" / "... date and time".
TDateTime StrToDate(std::string_view text);
TDateTime StrToTime(std::string_view text);
TDateTime StrToDateTime(std::string_view text);
TDateTime StrToDate(std::string_view text, const TFormatSettings& settings);
TDateTime StrToTime(std::string_view text, const TFormatSettings& settings);
TDateTime StrToDateTime(std::string_view text, const TFormatSettings& settings);
bool TryStrToDate(std::string_view text, TDateTime& value);
bool TryStrToTime(std::string_view text, TDateTime& value);
bool TryStrToDateTime(std::string_view text, TDateTime& value);
bool TryStrToDate(std::string_view text, TDateTime& value, const TFormatSettings& settings);
bool TryStrToTime(std::string_view text, TDateTime& value, const TFormatSettings& settings);
bool TryStrToDateTime(std::string_view text, TDateTime& value, const TFormatSettings& settings);

} // namespace tavrin

#pragma GCC visibility pop
