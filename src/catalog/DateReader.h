#pragma once

#include <QString>
#include <QStringView>
#include <optional>

// The one reader of dates typed by people: in CSV files, folder names and trade lists.
//
// Numeric forms, with "-", "/" or "." between the parts (the same one twice):
//   1977-05-08  1977-5-8  19770508  1977-05  05/1977  1977
//   05/08/77  5/8/1977    (month first, day first or year first by DateOrder)
// A part written "?", "??", "x", "xx" (or "????" / "xxxx" for the year) is given as
// unknown: "1977-05-??" is May 1977. Written forms: "May 8, 1977", "May 8th 1977",
// "8 May 1977", "May 1977", with full English month names or their first three letters.
// A two-digit year below 50 is 20yy, any other 19yy.

// How a date of three numbers without a four-digit year is read, and whether a four-digit
// year at its end follows the month or the day.
enum class DateOrder { MonthFirst, DayFirst, YearFirst };

// A date whose parts may be missing (0).
struct PartialDate {
    int year = 0;
    int month = 0;
    int day = 0;

    bool isEmpty() const { return year == 0 && month == 0 && day == 0; }
    bool operator==(const PartialDate& other) const {
        return year == other.year && month == other.month && day == other.day;
    }
    bool operator!=(const PartialDate& other) const { return !(*this == other); }
    // "1977-05-08", "1977-05-??", "????-??-08"; empty text for an empty date.
    QString toString() const;
};

// A date found in a text: [start, end) is the text it was read from.
struct DateMatch {
    PartialDate date;
    qsizetype start = 0;
    qsizetype end = 0;
};

// The whole text (blanks around it ignored) read as a date; none when it is no date.
// An empty text is none as well; "????" is an empty date that was written as one.
std::optional<PartialDate> ReadDate(QStringView text, DateOrder order = DateOrder::MonthFirst);

// A date at the start of the text (after blanks), followed by the end of the text or by
// anything but a digit. The rest of the text starts at the match's end.
std::optional<DateMatch> ReadLeadingDate(QStringView text, DateOrder order = DateOrder::MonthFirst);

// The first date inside a text such as a folder name ("gd1977-05-08.sbd.miller",
// "Artist 1977-05-08 Venue"): it starts at the text's start or after a character that is
// not a digit (nor a letter, for a written date). A bare four-digit number is not taken for
// a year here: inside a name it is as often a show number or a track count.
std::optional<DateMatch> FindDate(QStringView text, DateOrder order = DateOrder::MonthFirst);
