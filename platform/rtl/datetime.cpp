/*
 * Converts between calendar fields, text and a day count held in a double, whose whole part counts
 * days from 30 December 1899 and whose fraction is the time of day. Decoding and formatting split
 * the value in SplitDateTime, which rounds to the millisecond, so date and time agree near
 * midnight. Reading runs a TScanner through ScanDate and ScanTime, which end in the TryEncode
 * functions, where field ranges are checked. Overloads without a settings argument use the shared
 * FormatSettings, so changing it alters their results.
 */
#include "platform/rtl/datetime.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include "platform/rtl/sysutils.h"

namespace tavrin {

TFormatSettings DefaultFormatSettings() {
    TFormatSettings s;
    s.DecimalSeparator = '.';
    s.ThousandSeparator = ',';
    s.DateSeparator = '-';
    s.TimeSeparator = ':';
    s.ShortDateFormat = "yyyy-M-d";
    // The quoted characters are copied as they stand, so day 2 is written as 1900年1月1日.
    s.LongDateFormat = "yyyy'年'M'月'd'日'";
    // Without an am/pm marker in the format, h runs from 0 to 23.
    s.ShortTimeFormat = "h:mm";
    s.LongTimeFormat = "h:mm:ss";
    s.TimeAMString = "上午";
    s.TimePMString = "下午";
    s.CurrencyString = "¥";
    s.CurrencyFormat = 0;
    s.NegCurrFormat = 2;
    s.CurrencyDecimals = 2;
    s.ShortMonthNames = {"一月", "二月", "三月", "四月", "五月",   "六月",
                         "七月", "八月", "九月", "十月", "十一月", "十二月"};
    s.LongMonthNames = s.ShortMonthNames;
    // Sunday must come first: the writer indexes both day lists with DayOfWeek - 1, and DayOfWeek
    // gives 1 for Sunday.
    s.ShortDayNames = {"周日", "周一", "周二", "周三", "周四", "周五", "周六"};
    s.LongDayNames = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
    s.TwoDigitYearCenturyWindow = 50;
    return s;
}

// Other libraries' static objects may format text while they are set up; this one is made before them.
__attribute__((init_priority(101))) TFormatSettings FormatSettings = DefaultFormatSettings();

namespace {

constexpr long long MSecsPerDay = 86400000;

// Days since 1 January 1970 of a date of the proleptic Gregorian calendar, and back.
constexpr long long DaysFromCivil(long long y, int m, int d) {
    // January and February count as months of the year before, so a leap day falls at the end of
    // the counted year and needs no special case.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted first to round down; yoe then
    // stays within 0 to 399.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    // Day of a year that starts on 1 March. For 1 January 1970 the month index is 10, so doy is
    // 1532 / 5 = 306.
    const long long doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days. For 1 January 1970, era is 4 and doe is 135080; 584388
    // + 135080 - 719468 gives 0.
    return era * 146097 + doe - 719468;
}

void CivilFromDays(long long z, int& year, int& month, int& day) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    // Takes out the leap days passed so far before dividing by 365. With doe 135080 this is
    // (135080 - 92 + 3 - 0) / 365 = 369.
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the next civil year, which undoes the shift made in
    // DaysFromCivil: 369 + 1600 + 1 = 1970.
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

constexpr long long Epoch = DaysFromCivil(1899, 12, 30);
// The accepted days run from 1 January of year 1 to 31 December 9999, the same years TryEncodeDate
// allows.
constexpr long long MinDay = DaysFromCivil(1, 1, 1) - Epoch;
constexpr long long MaxDay = DaysFromCivil(9999, 12, 31) - Epoch;
static_assert(Epoch == -25569 && MinDay == -693593 && MaxDay == 2958465);

// The signed day and the milliseconds of the time of day. A time that rounds up to midnight moves to the
// next day away from the epoch, the direction in which the value's magnitude grows.
bool SplitDateTime(double value, long long& day, long long& msec) {
    // NaN and infinity must be refused before the cast below, which is undefined for values that
    // don't fit a long long.
    if (!std::isfinite(value)) return false;
    const double whole = std::trunc(value);
    if (whole < MinDay || whole > MaxDay) return false;
    day = static_cast<long long>(whole);
    // The fraction counts forward from midnight even when the value is negative: -1.25 is day -1
    // at 06:00, not 18:00 of the day before.
    msec = std::llround(std::fabs(value - whole) * MSecsPerDay);
    // For 1.999999999 the product is about 86399999.9, which rounds to a full day; the result is
    // day 2 with msec 0.
    if (msec >= MSecsPerDay) {
        msec -= MSecsPerDay;
        day += value < 0 ? -1 : 1;
    }
    // Checked again because the carry can step past either end of the range.
    return day >= MinDay && day <= MaxDay;
}

void SplitOrRaise(TDateTime value, long long& day, long long& msec) {
    if (!SplitDateTime(value.Value, day, msec)) throw EConvertError(SDateDecodeError);
}

int CurrentYear() {
    int y = 0, m = 0, d = 0;
    DecodeDate(Date(), y, m, d);
    return y;
}

// Changes ASCII letters only, so the bytes of UTF-8 text pass through unaltered.
char UpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
bool IsBlank(char c) {
    // The cast keeps bytes of 0x80 and above, negative where char is signed, from counting as
    // blanks; the Chinese markers consist of such bytes.
    return static_cast<unsigned char>(c) <= ' ';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Requires at <= s.size(), or the subtraction wraps. An empty prefix doesn't match, so an empty
// am/pm string in the settings isn't found everywhere.
bool StartsText(std::string_view s, std::size_t at, std::string_view prefix) {
    return !prefix.empty() && s.size() - at >= prefix.size() && SameText(s.substr(at, prefix.size()), prefix);
}

std::string Padded(int value, int width) {
    std::string s = std::to_string(value);
    if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), '0');
    return s;
}

// ---- FormatDateTime ----------------------------------------------------------------------------------

// Whether the format names an am/pm marker outside its quoted text, which turns h into a 12-hour clock.
bool UsesTwelveHourClock(std::string_view f) {
    for (std::size_t i = 0; i < f.size(); ++i) {
        const char c = f[i];
        if (c == '\'' || c == '"') {
            std::size_t end = f.find(c, i + 1);
            // Write takes everything after an unclosed quote as literal text, so no marker can
            // follow.
            if (end == std::string_view::npos) return false;
            i = end;
        } else if (StartsText(f, i, "am/pm") || StartsText(f, i, "a/p") || StartsText(f, i, "ampm")) {
            return true;
        }
    }
    return false;
}

// Decodes the value once in the constructor; Write then only reads the fields, which lets it call
// itself for formats named inside formats. A value out of range raises EConvertError before any
// output is made.
class TDateTimeWriter {
public:
    TDateTimeWriter(TDateTime value, const TFormatSettings& settings) : FSettings(settings) {
        long long day = 0, msec = 0;
        SplitOrRaise(value, day, msec);
        CivilFromDays(day + Epoch, FYear, FMonth, FDay);
        FDayOfWeek = DayOfWeek(static_cast<double>(day));
        FHasTime = msec != 0;
        FHour = static_cast<int>(msec / 3600000);
        FMin = static_cast<int>(msec / 60000 % 60);
        FSec = static_cast<int>(msec / 1000 % 60);
        FMSec = static_cast<int>(msec % 1000);
    }

    // Formats in the settings may name formats again ("c" inside ShortDateFormat); depth ends such loops.
    void Write(std::string_view f, std::string& out, int depth = 0) const {
        // The outer call has depth 0, so three nested levels still write and anything deeper adds
        // nothing.
        if (depth > 3) return;
        // Decided for each format string by itself: a marker in the outer format doesn't change
        // the clock of a nested one.
        const bool twelveHour = UsesTwelveHourClock(f);
        bool afterHour = false; // an m or mm right after h or hh is the minute
        std::size_t i = 0;
        while (i < f.size()) {
            const char c = f[i];
            const char u = UpperAscii(c);
            // Consumes the run of the same letter in either case and moves i past it. Each branch
            // that uses it must call it exactly once, or i stays put and the loop doesn't end.
            auto run = [&] {
                std::size_t start = i;
                while (i < f.size() && UpperAscii(f[i]) == u)
                    ++i;
                return static_cast<int>(i - start);
            };
            switch (u) {
            case '\'':
            case '"': {
                std::size_t end = f.find(c, i + 1);
                // An unclosed quote makes the rest of the format literal.
                if (end == std::string_view::npos) end = f.size();
                out.append(f.substr(i + 1, end - i - 1));
                i = end == f.size() ? end : end + 1;
                break;
            }
            case 'C':
                // Takes one letter, not a run, so "cc" writes the value twice.
                ++i;
                Write(FSettings.ShortDateFormat, out, depth + 1);
                // At exactly midnight, after rounding, "c" writes the date alone.
                if (FHasTime) {
                    out += ' ';
                    Write(FSettings.LongTimeFormat, out, depth + 1);
                }
                afterHour = false;
                break;
            case 'D':
                switch (run()) {
                case 1:
                    out += std::to_string(FDay);
                    break;
                case 2:
                    out += Padded(FDay, 2);
                    break;
                case 3:
                    out += FSettings.ShortDayNames[static_cast<std::size_t>(FDayOfWeek - 1)];
                    break;
                case 4:
                    out += FSettings.LongDayNames[static_cast<std::size_t>(FDayOfWeek - 1)];
                    break;
                case 5:
                    Write(FSettings.ShortDateFormat, out, depth + 1);
                    break;
                default:
                    Write(FSettings.LongDateFormat, out, depth + 1);
                    break;
                }
                afterHour = false;
                break;
            case 'M': {
                const int n = run();
                // Separators and quoted text leave afterHour set, so mm in "h:mm" is the minute
                // while in "yyyy-mm" it is the month. Writing it clears the flag, so another mm
                // after it is a month again.
                if (afterHour && n <= 2)
                    out += n == 1 ? std::to_string(FMin) : Padded(FMin, 2);
                else if (n == 1)
                    out += std::to_string(FMonth);
                else if (n == 2)
                    out += Padded(FMonth, 2);
                else if (n == 3)
                    out += FSettings.ShortMonthNames[static_cast<std::size_t>(FMonth - 1)];
                else
                    out += FSettings.LongMonthNames[static_cast<std::size_t>(FMonth - 1)];
                afterHour = false;
                break;
            }
            case 'Y':
                // One or two letters give 05 for 2005; three or more give at least four digits, so
                // year 33 becomes 0033.
                out += run() <= 2 ? Padded(FYear % 100, 2) : Padded(FYear, 4);
                afterHour = false;
                break;
            case 'H': {
                int h = FHour;
                if (twelveHour) {
                    // Hour 0 is written as 12 and hour 13 as 1.
                    h %= 12;
                    if (h == 0) h = 12;
                }
                out += run() == 1 ? std::to_string(h) : Padded(h, 2);
                afterHour = true;
                break;
            }
            case 'N':
                out += run() == 1 ? std::to_string(FMin) : Padded(FMin, 2);
                afterHour = false;
                break;
            case 'S':
                out += run() == 1 ? std::to_string(FSec) : Padded(FSec, 2);
                afterHour = false;
                break;
            case 'Z':
                // With 5 milliseconds, z and zz write "5" and zzz writes "005".
                out += run() >= 3 ? Padded(FMSec, 3) : std::to_string(FMSec);
                afterHour = false;
                break;
            case 'T':
                Write(run() == 1 ? FSettings.ShortTimeFormat : FSettings.LongTimeFormat, out, depth + 1);
                afterHour = false;
                break;
            case 'A':
                // The marker keeps the letter case written in the format: "AM/PM", "am/pm", "A/P".
                if (StartsText(f, i, "am/pm")) {
                    // Copies two characters from the format itself, starting after the slash in
                    // the afternoon.
                    out.append(f.substr(FHour < 12 ? i : i + 3, 2));
                    i += 5;
                } else if (StartsText(f, i, "a/p")) {
                    out += f[FHour < 12 ? i : i + 2];
                    i += 3;
                } else if (StartsText(f, i, "ampm")) {
                    out += FHour < 12 ? FSettings.TimeAMString : FSettings.TimePMString;
                    i += 4;
                } else {
                    out += c;
                    ++i;
                }
                break;
            case '/':
                // A separator of 0 writes nothing, and the slash is dropped.
                if (FSettings.DateSeparator) out += FSettings.DateSeparator;
                ++i;
                break;
            case ':':
                if (FSettings.TimeSeparator) out += FSettings.TimeSeparator;
                ++i;
                break;
            default:
                out += c;
                ++i;
                break;
            }
        }
    }

private:
    // Held by reference, so the settings must outlive the writer; FormatDateTime uses the writer
    // within a single statement.
    const TFormatSettings& FSettings;
    int FYear = 0, FMonth = 0, FDay = 0, FDayOfWeek = 1;
    int FHour = 0, FMin = 0, FSec = 0, FMSec = 0;
    bool FHasTime = false;
};

// ---- Reading dates and times -------------------------------------------------------------------------

class TScanner {
public:
    // Keeps a view, so the scanned text must outlive the scanner.
    explicit TScanner(std::string_view s) : FText(s) {}

    std::size_t Position() const { return FPos; }
    void SetPosition(std::size_t pos) { FPos = pos; }
    void SkipBlanks() {
        while (FPos < FText.size() && IsBlank(FText[FPos]))
            ++FPos;
    }
    bool AtEnd() {
        SkipBlanks();
        return FPos == FText.size();
    }
    bool Char(char c) {
        // A separator set to 0 matches nothing.
        if (c == 0) return false;
        // Blanks are skipped unless the wanted character is itself a blank, which skipping would
        // swallow.
        if (!IsBlank(c)) SkipBlanks();
        if (FPos < FText.size() && FText[FPos] == c) {
            ++FPos;
            return true;
        }
        return false;
    }
    // Unsigned decimal number; digits tells how many digits it had.
    bool Number(int& value, int& digits) {
        SkipBlanks();
        value = 0;
        digits = 0;
        while (FPos < FText.size() && IsDigit(FText[FPos])) {
            // At most nine digits keep the value within int; a tenth makes the read fail with the
            // position left inside the number.
            if (digits == 9) return false;
            value = value * 10 + (FText[FPos++] - '0');
            ++digits;
        }
        return digits > 0;
    }
    bool Number(int& value) {
        int digits = 0;
        return Number(value, digits);
    }
    bool Word(std::string_view w) {
        SkipBlanks();
        if (!StartsText(FText, FPos, w)) return false;
        FPos += w.size();
        return true;
    }

private:
    std::string_view FText;
    std::size_t FPos = 0;
};

// The order in which ShortDateFormat names year, month and day, as the letters 'Y', 'M', 'D'.
std::string DateOrder(std::string_view f) {
    std::string order;
    for (std::size_t i = 0; i < f.size(); ++i) {
        const char c = f[i];
        if (c == '\'' || c == '"') {
            std::size_t end = f.find(c, i + 1);
            if (end == std::string_view::npos) break;
            i = end;
            continue;
        }
        const char u = UpperAscii(c);
        // Only the first appearance counts: "yyyy-M-d" gives YMD and "d/m/yyyy" gives DMY.
        if ((u == 'Y' || u == 'M' || u == 'D') && order.find(u) == std::string::npos) order += u;
    }
    // Missing letters are added so that the result holds all three; ScanDate erases the Y and
    // indexes the string without checking.
    for (char u : std::string_view("YMD"))
        if (order.find(u) == std::string::npos) order += u;
    return order;
}

// A year written with one or two digits lands in the hundred years starting `window` years back.
int ExpandTwoDigitYear(int year, int window) {
    const int current = CurrentYear();
    // With no window the year falls in the current century.
    if (window <= 0) return current / 100 * 100 + year;
    const int low = current - window;
    // If the current year is 2024 and the window 50, low is 1974: 74 becomes 1974, while 73 gives
    // 1973, below low, and moves to 2073.
    int y = low / 100 * 100 + year;
    if (y < low) y += 100;
    return y;
}

bool ScanDate(TScanner& sc, const TFormatSettings& fs, TDateTime& value) {
    int n[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    if (!sc.Number(n[0], digits[0]) || !sc.Char(fs.DateSeparator) || !sc.Number(n[1], digits[1]))
        return false;
    // A third number is optional. The position is restored if none follows, so ScanTime or AtEnd
    // sees what comes after the second number.
    std::size_t afterTwo = sc.Position();
    int count = 2;
    if (sc.Char(fs.DateSeparator) && sc.Number(n[2], digits[2]))
        count = 3;
    else
        sc.SetPosition(afterTwo);

    std::string order = DateOrder(fs.ShortDateFormat);
    // YMD becomes MD, so "5-6" is 6 May.
    if (count == 2) order.erase(order.find('Y'), 1); // month and day only: the current year
    int year = 0, month = 0, day = 0, yearDigits = 4;
    for (int k = 0; k < count; ++k) {
        switch (order[static_cast<std::size_t>(k)]) {
        case 'Y':
            year = n[k];
            yearDigits = digits[k];
            break;
        case 'M':
            month = n[k];
            break;
        default:
            day = n[k];
            break;
        }
    }
    // The count of digits typed decides, not the value: "24" is expanded, but "0024" stays year
    // 24.
    if (count == 2)
        year = CurrentYear();
    else if (yearDigits <= 2)
        year = ExpandTwoDigitYear(year, fs.TwoDigitYearCenturyWindow);
    return TryEncodeDate(year, month, day, value);
}

// 0: no marker, 1: before noon, 2: after noon.
int ScanAmPm(TScanner& sc, const TFormatSettings& fs) {
    // The settings' own marker is tried first, but AM is understood whatever the settings say.
    if (sc.Word(fs.TimeAMString) || sc.Word("AM")) return 1;
    if (sc.Word(fs.TimePMString) || sc.Word("PM")) return 2;
    return 0;
}

bool ScanTime(TScanner& sc, const TFormatSettings& fs, TDateTime& value) {
    // The marker may stand before the hour, as in 下午3:05, or after the time, as in "3:05 PM"; the
    // later look is taken only if none was found here.
    int marker = ScanAmPm(sc, fs);
    int hour = 0, min = 0, sec = 0, msec = 0;
    if (!sc.Number(hour)) return false;
    bool haveMinutes = false;
    if (sc.Char(fs.TimeSeparator)) {
        if (!sc.Number(min)) return false;
        haveMinutes = true;
        if (sc.Char(fs.TimeSeparator)) {
            if (!sc.Number(sec)) return false;
            if (sc.Char(fs.DecimalSeparator)) {
                // A fraction of the second, so ".5" is half a second, as "zzz" writes it.
                int digits = 0;
                if (!sc.Number(msec, digits) || digits > 3) return false;
                // Scales to milliseconds: ".5" has one digit, so 5 becomes 500, while ".05" has
                // two and becomes 50.
                for (; digits < 3; ++digits)
                    msec *= 10;
            }
        }
    }
    if (marker == 0) marker = ScanAmPm(sc, fs);
    // A bare number isn't a time: "5" is refused, "5 pm" is 17:00.
    if (!haveMinutes && marker == 0) return false;
    if (marker != 0) {
        if (hour > 12) return false;
        // 12 AM becomes hour 0, and 12 PM becomes 0 + 12 = 12. Minutes, seconds and hours without
        // a marker are left for TryEncodeTime to check.
        if (hour == 12) hour = 0;
        if (marker == 2) hour += 12;
    }
    return TryEncodeTime(hour, min, sec, msec, value);
}

} // namespace

// ---- Encoding and decoding ---------------------------------------------------------------------------

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A month out of range has 0 days, and the table isn't indexed.
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// On failure value is left unchanged. The month is tested before DaysInMonth is asked for the
// day's limit.
bool TryEncodeDate(int year, int month, int day, TDateTime& value) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return false;
    value = static_cast<double>(DaysFromCivil(year, month, day) - Epoch);
    return true;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& value) {
    if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 || msec > 999)
        return false;
    // 06:00 is 21600000 ms, divided by 86400000 gives 0.25. The result is at least 0 and below 1.
    value = static_cast<double>(((hour * 60LL + min) * 60 + sec) * 1000 + msec) / MSecsPerDay;
    return true;
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime v;
    if (!TryEncodeDate(year, month, day, v)) throw EConvertError(SDateEncodeError);
    return v;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
    TDateTime v;
    if (!TryEncodeTime(hour, min, sec, msec, v)) throw EConvertError(STimeEncodeError);
    return v;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec) {
    return ComposeDateTime(EncodeDate(year, month, day), EncodeTime(hour, min, sec, msec));
}

TDateTime ComposeDateTime(TDateTime date, TDateTime time) {
    const double day = std::trunc(date.Value);
    const double t = std::fabs(time.Value - std::trunc(time.Value));
    // The time moves away from zero on days before the epoch, matching SplitDateTime: day -1 with
    // 0.25 gives -1.25. Plain addition would give -0.75, which is day 0 at 18:00.
    return day < 0 ? day - t : day + t;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
    long long d = 0, msec = 0;
    // The rounding carry applies even though only the date is wanted, so 1.999999999 decodes as 1
    // January 1900.
    SplitOrRaise(value, d, msec);
    CivilFromDays(d + Epoch, year, month, day);
}

void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec) {
    long long d = 0, ms = 0;
    SplitOrRaise(value, d, ms);
    hour = static_cast<int>(ms / 3600000);
    min = static_cast<int>(ms / 60000 % 60);
    sec = static_cast<int>(ms / 1000 % 60);
    msec = static_cast<int>(ms % 1000);
}

void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& min, int& sec,
                    int& msec) {
    // Both calls split the same value with the same rounding, so a carry past midnight shows in
    // the date and the time alike.
    DecodeDate(value, year, month, day);
    DecodeTime(value, hour, min, sec, msec);
}

// Gives 1 for Sunday to 7 for Saturday. The second % 7 handles negative days: for day -7, (-1 % 7
// + 7) % 7 + 1 is 7, a Saturday like day 0.
int DayOfWeek(TDateTime value) {
    long long d = 0, msec = 0;
    SplitOrRaise(value, d, msec);
    // Day 0, 30 December 1899, was a Saturday.
    return static_cast<int>(((d + 6) % 7 + 7) % 7) + 1;
}

TDateTime Now() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    // Rounding down rather than toward zero keeps the remaining milliseconds within 0 to 999 even
    // for a clock before 1970.
    const auto secs = floor<seconds>(now);
    const int msec = static_cast<int>(duration_cast<milliseconds>(now - secs).count());
    const std::time_t t = system_clock::to_time_t(secs);
    std::tm local{};
    localtime_r(&t, &local);
    // The result is local time. A leap second, reported as 60, is held at 59 because EncodeTime
    // would raise on it.
    return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                          local.tm_sec > 59 ? 59 : local.tm_sec, msec);
}

TDateTime Date() {
    return std::trunc(Now().Value);
}

TDateTime Time() {
    const double now = Now().Value;
    return now - std::trunc(now);
}

// ---- Text --------------------------------------------------------------------------------------------

std::string FormatDateTime(std::string_view format, TDateTime value, const TFormatSettings& settings) {
    std::string out;
    TDateTimeWriter(value, settings).Write(format, out);
    return out;
}

std::string FormatDateTime(std::string_view format, TDateTime value) {
    return FormatDateTime(format, value, FormatSettings);
}

std::string DateToStr(TDateTime value, const TFormatSettings& settings) {
    return FormatDateTime(settings.ShortDateFormat, value, settings);
}

std::string TimeToStr(TDateTime value, const TFormatSettings& settings) {
    return FormatDateTime(settings.LongTimeFormat, value, settings);
}

std::string DateTimeToStr(TDateTime value, const TFormatSettings& settings) {
    // Text for a value at midnight has no time part; TryStrToDateTime accepts such text as a date
    // alone.
    return FormatDateTime("c", value, settings);
}

std::string DateToStr(TDateTime value) {
    return DateToStr(value, FormatSettings);
}
std::string TimeToStr(TDateTime value) {
    return TimeToStr(value, FormatSettings);
}
std::string DateTimeToStr(TDateTime value) {
    return DateTimeToStr(value, FormatSettings);
}

bool TryStrToDate(std::string_view text, TDateTime& value, const TFormatSettings& settings) {
    TScanner sc(text);
    TDateTime v;
    // Scans into a local so that value stays unchanged on failure, including when a good date is
    // followed by other text.
    if (!ScanDate(sc, settings, v) || !sc.AtEnd()) return false;
    value = v;
    return true;
}

bool TryStrToTime(std::string_view text, TDateTime& value, const TFormatSettings& settings) {
    TScanner sc(text);
    TDateTime v;
    if (!ScanTime(sc, settings, v) || !sc.AtEnd()) return false;
    value = v;
    return true;
}

bool TryStrToDateTime(std::string_view text, TDateTime& value, const TFormatSettings& settings) {
    TScanner sc(text);
    TDateTime date, time;
    // A failed ScanDate has already moved the scanner, so the fallback below starts afresh from
    // the whole text: "10:30" fails here at the date separator and is then read as a time.
    if (ScanDate(sc, settings, date)) {
        if (sc.AtEnd()) {
            value = date;
            return true;
        }
        // Once a date has been read, what follows must be a complete time; there is no fallback
        // from here.
        if (!ScanTime(sc, settings, time) || !sc.AtEnd()) return false;
        value = ComposeDateTime(date, time);
        return true;
    }
    // A time alone is a time on day 0.
    return TryStrToTime(text, value, settings);
}

bool TryStrToDate(std::string_view text, TDateTime& value) {
    return TryStrToDate(text, value, FormatSettings);
}
bool TryStrToTime(std::string_view text, TDateTime& value) {
    return TryStrToTime(text, value, FormatSettings);
}
bool TryStrToDateTime(std::string_view text, TDateTime& value) {
    return TryStrToDateTime(text, value, FormatSettings);
}

TDateTime StrToDate(std::string_view text, const TFormatSettings& settings) {
    TDateTime v;
    if (!TryStrToDate(text, v, settings)) throw EConvertError(Format(SInvalidDate, {text}));
    return v;
}

TDateTime StrToTime(std::string_view text, const TFormatSettings& settings) {
    TDateTime v;
    if (!TryStrToTime(text, v, settings)) throw EConvertError(Format(SInvalidTime, {text}));
    return v;
}

TDateTime StrToDateTime(std::string_view text, const TFormatSettings& settings) {
    TDateTime v;
    if (!TryStrToDateTime(text, v, settings)) throw EConvertError(Format(SInvalidDateTime, {text}));
    return v;
}

TDateTime StrToDate(std::string_view text) {
    return StrToDate(text, FormatSettings);
}
TDateTime StrToTime(std::string_view text) {
    return StrToTime(text, FormatSettings);
}
TDateTime StrToDateTime(std::string_view text) {
    return StrToDateTime(text, FormatSettings);
}

} // namespace tavrin
