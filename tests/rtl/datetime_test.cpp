/*
 * Checks the date and time routines with fixed tables of values, texts and refusals. A date-time
 * is a double: its whole part counts days from 1899-12-30 and the size of its fraction is the time
 * of day. Encoding is tested against known serials first, and later tests then use the encoders to
 * state what formatting and parsing should give. The global FormatSettings steers both directions,
 * so tests that need another format or separator assign it before the call under test.
 */
#include <cmath>
#include <limits>
#include <string>

#include "pinned_settings.h"

using namespace tavrin;

namespace {

// Reads the year from the clock, because a date text without a year, or with a two-digit one, is
// resolved relative to today.
int ThisYear() {
    int y = 0, m = 0, d = 0;
    DecodeDate(Date(), y, m, d);
    return y;
}

class DateTimeTest : public PinnedSettings {};

// Serial 0 is 1899-12-30. 1900-01-01 is 2, and 31 days of January plus 28 of February bring
// 1900-03-01 to 61, so 1900 has no 29 February. The serials -693593 and 2958465 are the first and
// last days accepted.
TEST_F(DateTimeTest, EncodeAndDecodeDates) {
    const struct {
        int Year, Month, Day;
        double Serial;
    } cases[] = {
        {1899, 12, 30, 0},     {1899, 12, 31, 1},   {1899, 12, 29, -1},      {1900, 1, 1, 2},
        {1900, 3, 1, 61},      {1970, 1, 1, 25569}, {2000, 2, 29, 36585},    {2024, 2, 29, 45351},
        {2024, 3, 1, 45352},   {1, 1, 1, -693593},  {9999, 12, 31, 2958465}, {1600, 2, 29, -109512},
        {1752, 9, 14, -53797},
    };
    for (const auto& c : cases) {
        // Exact comparison is sound here because whole days are integers, which a double of this
        // size holds without rounding.
        EXPECT_EQ(EncodeDate(c.Year, c.Month, c.Day), c.Serial) << c.Year << "-" << c.Month << "-" << c.Day;
        int y = 0, m = 0, d = 0;
        DecodeDate(c.Serial, y, m, d);
        EXPECT_EQ(y, c.Year) << c.Serial;
        EXPECT_EQ(m, c.Month) << c.Serial;
        EXPECT_EQ(d, c.Day) << c.Serial;
    }
}

TEST_F(DateTimeTest, EveryDayOfFourCenturiesRoundTrips) {
    // The serial is encoded once and then only incremented, so a gap or a repeated number at any
    // month or year boundary shows up as a mismatch. The years 1800 to 2199 cover one full
    // 400-year leap cycle.
    double serial = EncodeDate(1800, 1, 1);
    for (int y = 1800; y < 2200; ++y) {
        for (int m = 1; m <= 12; ++m) {
            for (int d = 1; d <= DaysInMonth(y, m); ++d) {
                // ASSERT stops at the first bad day; with EXPECT one slip would be reported again
                // for each day after it.
                ASSERT_EQ(EncodeDate(y, m, d), serial) << y << "-" << m << "-" << d;
                int yy = 0, mm = 0, dd = 0;
                DecodeDate(serial, yy, mm, dd);
                ASSERT_TRUE(yy == y && mm == m && dd == d) << serial;
                serial += 1;
            }
        }
    }
}

TEST_F(DateTimeTest, LeapYearsAndMonthLengths) {
    // A century year is a leap year only when 400 divides it: 2000 and 1600 are, 1900 and 2100 are
    // not.
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_TRUE(IsLeapYear(2024));
    EXPECT_TRUE(IsLeapYear(1600));
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_FALSE(IsLeapYear(2023));
    EXPECT_FALSE(IsLeapYear(2100));
    EXPECT_EQ(DaysInMonth(2024, 2), 29);
    EXPECT_EQ(DaysInMonth(2023, 2), 28);
    EXPECT_EQ(DaysInMonth(1900, 2), 28);
    EXPECT_EQ(DaysInMonth(2023, 4), 30);
    EXPECT_EQ(DaysInMonth(2023, 12), 31);
}

TEST_F(DateTimeTest, BadDatesAndTimesAreRefused) {
    // Years run from 1 to 9999, and the day is checked against the length of its own month, so 31
    // April fails as 29 February 2023 does.
    const int dates[][3] = {{2023, 2, 29}, {1900, 2, 29}, {2024, 13, 1}, {2024, 0, 1}, {0, 1, 1},
                            {10000, 1, 1}, {2024, 4, 31}, {2024, 1, 0},  {-5, 1, 1}};
    for (const auto& d : dates) {
        EXPECT_EQ(MessageOf<EConvertError>([&] { EncodeDate(d[0], d[1], d[2]); }),
                  "Invalid argument to date encode")
            << d[0] << "-" << d[1] << "-" << d[2];
        // The 7 is a marker: a failed TryEncodeDate must leave its output as it was.
        TDateTime v = 7;
        EXPECT_FALSE(TryEncodeDate(d[0], d[1], d[2], v));
        EXPECT_EQ(v, 7);
    }
    // Each row puts one field just outside its range. Hour 24 is refused too, not taken as the
    // next midnight.
    const int times[][4] = {{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}, {-1, 0, 0, 0}};
    for (const auto& t : times)
        EXPECT_EQ(MessageOf<EConvertError>([&] { EncodeTime(t[0], t[1], t[2], t[3]); }),
                  "Invalid argument to time encode")
            << t[0] << ":" << t[1] << ":" << t[2] << "." << t[3];
    // 2958466 is the day after 9999-12-31. NaN needs its own row because comparisons such as bad <
    // low and bad > high are both false for it.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), 1e10, -1e10, 2958466.0}) {
        int y = 0, m = 0, d = 0;
        EXPECT_EQ(MessageOf<EConvertError>([&] { DecodeDate(bad, y, m, d); }),
                  "Invalid argument to date decode")
            << bad;
    }
}

TEST_F(DateTimeTest, TimesRoundTripToTheMillisecond) {
    // A half and a quarter of a day are exact in binary, so these can be compared with ==.
    EXPECT_EQ(EncodeTime(12, 0, 0, 0), 0.5);
    EXPECT_EQ(EncodeTime(6, 0, 0, 0), 0.25);
    for (int h : {0, 1, 11, 12, 13, 23})
        for (int m : {0, 1, 30, 59})
            for (int s : {0, 1, 59})
                for (int ms : {0, 1, 500, 999}) {
                    // Starting at -1 exposes an output that is never written, which a start of 0
                    // would hide whenever the expected field is 0.
                    int hh = -1, mm = -1, ss = -1, mss = -1;
                    // One millisecond is 1/86400000 of a day and has no exact binary form, so
                    // decoding has to round to the nearest millisecond; cutting off could give 499
                    // for 500.
                    DecodeTime(EncodeTime(h, m, s, ms), hh, mm, ss, mss);
                    ASSERT_TRUE(hh == h && mm == m && ss == s && mss == ms)
                        << h << ":" << m << ":" << s << "." << ms;
                    // The same time on a day before the epoch.
                    DecodeTime(EncodeDateTime(1850, 6, 1, h, m, s, ms), hh, mm, ss, mss);
                    ASSERT_TRUE(hh == h && mm == m && ss == s && mss == ms)
                        << h << ":" << m << ":" << s << "." << ms;
                }
}

TEST_F(DateTimeTest, NegativeValuesKeepTheTimeOfDayPositive) {
    // The time is added away from zero: 1899-12-29 is -1, and 6:00 makes it -1.25, not -0.75.
    // Adding date and time with a plain + is therefore wrong for negative dates, and
    // ComposeDateTime is there to join them.
    EXPECT_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);
    EXPECT_EQ(ComposeDateTime(-1, 0.25), -1.25);
    EXPECT_EQ(ComposeDateTime(2, 0.25), 2.25);
    // Decoding takes the whole part toward zero as the day and the size of the rest as the time.
    // So -0.5 is noon on day 0, the same moment as 0.5, and -2.75 is 18:00 on day -2. In the last
    // row day -1 has a time that rounds to 24:00, which carries to day -2, 1899-12-28.
    const struct {
        double Value;
        int Year, Month, Day, Hour, Min;
    } cases[] = {
        {-1.25, 1899, 12, 29, 6, 0},
        {-0.5, 1899, 12, 30, 12, 0},
        {-2.75, 1899, 12, 28, 18, 0},
        {-693593.5, 1, 1, 1, 12, 0},
        // A time that rounds to midnight belongs to the next day away from the epoch.
        {0.99999999999, 1899, 12, 31, 0, 0},
        {-1.99999999999, 1899, 12, 28, 0, 0},
    };
    for (const auto& c : cases) {
        int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
        DecodeDateTime(c.Value, y, mo, d, h, mi, s, ms);
        EXPECT_EQ(y, c.Year) << c.Value;
        EXPECT_EQ(mo, c.Month) << c.Value;
        EXPECT_EQ(d, c.Day) << c.Value;
        EXPECT_EQ(h, c.Hour) << c.Value;
        EXPECT_EQ(mi, c.Min) << c.Value;
    }
    EXPECT_EQ(DateTimeToStr(-1.25), "1899-12-29 6:00:00");
}

TEST_F(DateTimeTest, DayOfWeek) {
    // Days count from 1 for Sunday to 7 for Saturday. The dates before the epoch matter because %
    // in C++ gives a negative remainder for a negative serial.
    EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 30)), 7); // Saturday
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 3, 5)), 3);   // Tuesday
    EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 24)), 1); // Sunday, before the epoch
    EXPECT_EQ(DayOfWeek(EncodeDate(1, 1, 1)), 2);      // Monday
}

TEST_F(DateTimeTest, DefaultTexts) {
    const TDateTime date = EncodeDate(2024, 3, 5);
    const TDateTime time = EncodeTime(9, 5, 7, 0);
    EXPECT_EQ(DateToStr(date), "2024-3-5");
    EXPECT_EQ(TimeToStr(time), "9:05:07");
    EXPECT_EQ(DateTimeToStr(date + time), "2024-3-5 9:05:07");
    // A zero time is left out of the text, while a zero date is still written as 1899-12-30.
    EXPECT_EQ(DateTimeToStr(date), "2024-3-5");
    EXPECT_EQ(DateTimeToStr(time), "1899-12-30 9:05:07");
    // The year is padded to four digits so that it is not taken for a two-digit year when read
    // back.
    EXPECT_EQ(DateToStr(EncodeDate(5, 1, 2)), "0005-1-2");
}

TEST_F(DateTimeTest, FormatDateTimeSpecifiers) {
    const TDateTime v = EncodeDateTime(2024, 3, 5, 14, 7, 9, 45); // a Tuesday afternoon
    // An m means minutes after an hour, as in "hh:mm", and otherwise the month: in "hh nn mm" the
    // nn comes between, so mm gives 03. An am/pm marker switches the hour to 12-hour form even
    // when it stands after it, so "h am/pm" gives 2. Quoted text is copied as it is, and a missing
    // end quote runs to the end of the format.
    const struct {
        const char* Format;
        const char* Want;
    } cases[] = {
        {"yyyy-mm-dd", "2024-03-05"},
        {"YYYY-MM-DD", "2024-03-05"},
        {"yy/m/d", "24-3-5"},
        {"d dd ddd dddd", "5 05 周二 星期二"},
        {"m mm mmm mmmm", "3 03 三月 三月"},
        {"h:nn:ss", "14:07:09"},
        {"hh:mm", "14:07"},
        {"h:m", "14:7"},
        {"hh nn mm", "14 07 03"},
        {"z zzz", "45 045"},
        {"h am/pm", "2 pm"},
        {"h AM/PM", "2 PM"},
        {"h:nn a/p", "2:07 p"},
        {"ampm h:nn", "下午 2:07"},
        {"'yyyy' yyyy", "yyyy 2024"},
        {"\"h\"h", "h14"},
        {"'unterminated", "unterminated"},
        {"c", "2024-3-5 14:07:09"},
        {"ddddd", "2024-3-5"},
        {"dddddd", "2024年3月5日"},
        {"t|tt", "14:07|14:07:09"},
        {"yyyy年M月d日", "2024年3月5日"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDateTime(c.Format, v), c.Want) << c.Format;

    // In 12-hour form both hour 0 and hour 12 are written as 12, and only the marker tells them
    // apart.
    EXPECT_EQ(FormatDateTime("h:nn am/pm", EncodeTime(0, 30, 0, 0)), "12:30 am");
    EXPECT_EQ(FormatDateTime("h:nn am/pm", EncodeTime(12, 0, 0, 0)), "12:00 pm");
    EXPECT_EQ(FormatDateTime("hh:nn ampm", EncodeTime(9, 0, 0, 0)), "09:00 上午");
}

TEST_F(DateTimeTest, FormatDateTimeUsesTheSettings) {
    FormatSettings.DateSeparator = '/';
    // The '/' and ':' in a format are placeholders for the separators in the settings, so
    // "hh:nn:ss" now prints with dots.
    FormatSettings.TimeSeparator = '.';
    FormatSettings.ShortDateFormat = "dd/mm/yyyy";
    FormatSettings.LongTimeFormat = "hh:nn:ss";
    const TDateTime v = EncodeDateTime(2024, 3, 5, 9, 5, 7, 0);
    EXPECT_EQ(DateToStr(v), "05/03/2024");
    EXPECT_EQ(TimeToStr(v), "09.05.07");
    EXPECT_EQ(DateTimeToStr(v), "05/03/2024 09.05.07");
    // A settings format that names itself does not recurse for ever.
    FormatSettings.ShortDateFormat = "c";
    // "c" stands for the short date format, which here is "c" again. Only a normal return is
    // required; the text is left open.
    EXPECT_NO_THROW(DateToStr(v));
}

TEST_F(DateTimeTest, StrToDateReadsTheSettingsOrder) {
    // The order of d, m and y in ShortDateFormat decides what each number means: 5/3 under "d/m"
    // and 3/5 under "m/d" are both 5 March. The letters of the quoted 'Day' must not count as
    // specifiers. Four digits are taken literally, so "0005" is the year 5.
    const struct {
        const char* ShortDateFormat;
        char Separator;
        const char* Text;
        int Year, Month, Day;
    } cases[] = {
        {"yyyy-M-d", '-', "2024-3-5", 2024, 3, 5},      {"yyyy-M-d", '-', " 2024-03-05 ", 2024, 3, 5},
        {"yyyy-M-d", '-', "2024 - 3 - 5", 2024, 3, 5},  {"yyyy-M-d", '-', "0005-1-2", 5, 1, 2},
        {"d/m/yyyy", '/', "5/3/2024", 2024, 3, 5},      {"m/d/yyyy", '/', "3/5/2024", 2024, 3, 5},
        {"dd.MM.yyyy", '.', "29.02.2000", 2000, 2, 29}, {"'Day' d/m/yy", '/', "5/3/2024", 2024, 3, 5},
    };
    for (const auto& c : cases) {
        FormatSettings.ShortDateFormat = c.ShortDateFormat;
        FormatSettings.DateSeparator = c.Separator;
        EXPECT_EQ(StrToDate(c.Text), EncodeDate(c.Year, c.Month, c.Day))
            << c.ShortDateFormat << " " << c.Text;
    }
}

TEST_F(DateTimeTest, StrToDateShortForms) {
    const int year = ThisYear();
    // Without a year: this year.
    EXPECT_EQ(StrToDate("3-5"), EncodeDate(year, 3, 5));
    // Two-digit years fall within 50 years of this one: the oldest is 50 years back, the newest 49 ahead.
    const std::string oldest = std::to_string((year - 50) % 100) + "-1-1";
    // If this year were 2024, the oldest would be 1974, written "74", and the newest 2073, written
    // "73": neighbouring numbers on either side of the cut.
    const std::string newest = std::to_string((year + 49) % 100) + "-1-1";
    EXPECT_EQ(StrToDate(oldest), EncodeDate(year - 50, 1, 1)) << oldest;
    EXPECT_EQ(StrToDate(newest), EncodeDate(year + 49, 1, 1)) << newest;
    FormatSettings.ShortDateFormat = "m/d/yy";
    FormatSettings.DateSeparator = '/';
    EXPECT_EQ(StrToDate("3/5"), EncodeDate(year, 3, 5));
}

TEST_F(DateTimeTest, StrToDateErrors) {
    // StrToDate wants the whole text to be a date with the separator from the settings, so a
    // trailing time or letter is refused. Two numbers mean month and day, which leaves "2024-3"
    // without a valid month.
    for (const char* text : {"2024-2-30", "2023-2-29", "2024/3/5", "abc", "", "2024-3-5x", "2024-3",
                             "2024-3-5 9:00", "2024--3-5", "-2024-3-5", "2024-13-1", "10000-1-1"}) {
        EXPECT_EQ(MessageOf<EConvertError>([&] { StrToDate(text); }),
                  "'" + std::string(text) + "' is not a valid date")
            << text;
        TDateTime v = 3;
        EXPECT_FALSE(TryStrToDate(text, v)) << text;
        EXPECT_EQ(v, 3) << text;
    }
}

TEST_F(DateTimeTest, StrToTime) {
    // The digits after the point are a decimal fraction, so ".5" is 500 ms and not 5. A marker may
    // stand before or after the time, and with one an hour alone is enough: "12 pm" is noon.
    const struct {
        const char* Text;
        int Hour, Min, Sec, MSec;
    } cases[] = {
        {"9:05", 9, 5, 0, 0},           {"9:05:07", 9, 5, 7, 0},     {" 23:59:59.999 ", 23, 59, 59, 999},
        {"9:05:07.5", 9, 5, 7, 500},    {"0:00", 0, 0, 0, 0},        {"下午 2:07", 14, 7, 0, 0},
        {"2:07 下午", 14, 7, 0, 0},     {"上午 12:30", 0, 30, 0, 0}, {"2:07 PM", 14, 7, 0, 0},
        {"2:07pm", 14, 7, 0, 0},        {"12:00 上午", 0, 0, 0, 0},  {"12 pm", 12, 0, 0, 0},
        {"11:59:59 PM", 23, 59, 59, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StrToTime(c.Text), EncodeTime(c.Hour, c.Min, c.Sec, c.MSec)) << c.Text;

    // A lone "9" has neither minutes nor marker, "13:00 PM" is outside the 12-hour range, and a
    // fraction may not have four digits.
    for (const char* text : {"24:00", "9:60", "9:05:60", "9", "13:00 PM", "9:05:", "abc", "", "9:05 XM",
                             "9.05", "9:05:07.1234", "-1:00", "9:05 2024"}) {
        EXPECT_EQ(MessageOf<EConvertError>([&] { StrToTime(text); }),
                  "'" + std::string(text) + "' is not a valid time")
            << text;
    }
}

TEST_F(DateTimeTest, StrToDateTime) {
    // Either half may be missing: a date alone means midnight, and a time alone falls on day 0.
    EXPECT_EQ(StrToDateTime("2024-3-5 9:05:07"), EncodeDateTime(2024, 3, 5, 9, 5, 7, 0));
    EXPECT_EQ(StrToDateTime("2024-3-5"), EncodeDate(2024, 3, 5));
    EXPECT_EQ(StrToDateTime("9:05"), EncodeTime(9, 5, 0, 0));
    EXPECT_EQ(StrToDateTime("1899-12-29 6:00"), -1.25);
    EXPECT_EQ(StrToDateTime("2024-3-5 下午 2:07"), EncodeDateTime(2024, 3, 5, 14, 7, 0, 0));
    // The message quotes the whole text and speaks of date and time, even when only one half is
    // bad.
    for (const char* text : {"2024-3-5 25:00", "2024-3-5 9:05 x", "x 9:05", "2024-2-30 9:00", ""})
        EXPECT_EQ(MessageOf<EConvertError>([&] { StrToDateTime(text); }),
                  "'" + std::string(text) + "' is not a valid date and time")
            << text;
}

TEST_F(DateTimeTest, TextsReadBackToTheSameValue) {
    // No value carries milliseconds, because the default text stops at seconds and could not
    // restore them.
    const TDateTime values[] = {
        EncodeDate(1, 1, 1),
        EncodeDate(1899, 12, 29),
        EncodeDate(1899, 12, 30),
        EncodeDate(2000, 2, 29),
        EncodeDate(9999, 12, 31),
        EncodeDateTime(2024, 3, 5, 23, 59, 59, 0),
        EncodeDateTime(1850, 6, 1, 6, 30, 15, 0),
        EncodeDateTime(1899, 12, 30, 0, 0, 1, 0),
    };
    for (TDateTime v : values) {
        EXPECT_EQ(StrToDateTime(DateTimeToStr(v)), v) << DateTimeToStr(v);
        // trunc drops the time toward zero, as negative serials need; floor would give the day
        // before for the 1850 value.
        EXPECT_EQ(StrToDate(DateToStr(v)), std::trunc(v.Value)) << DateToStr(v);
    }
    // The same with a 12-hour long time format placing the marker first, as a Chinese desktop may.
    FormatSettings.LongTimeFormat = "ampm h:mm:ss";
    // The value one second after midnight is the hard one here: it is written with hour 12 and
    // must come back as hour 0.
    for (TDateTime v : values)
        EXPECT_EQ(StrToDateTime(DateTimeToStr(v)), v) << DateTimeToStr(v);
}

TEST_F(DateTimeTest, DateAndTimeOfNow) {
    // The clock moves on, so only the shape is checked: Date has no fraction, and Time is a
    // fraction of one day.
    const double today = Date();
    EXPECT_EQ(today, std::trunc(today));
    const double time = Time();
    EXPECT_GE(time, 0.0);
    EXPECT_LT(time, 1.0);
}

} // namespace
