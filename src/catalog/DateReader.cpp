/*
 * Turns typed dates into year, month and day by trying the known forms at one position of a text.
 * ReadDate, ReadLeadingDate and FindDate differ in where they start and what may surround the
 * date, and all go through ReadDateAt, which tries the numeric form before the written one.
 * Throughout, a part of 0 means "not given" while an empty optional means "no date here". Numeric
 * dates are checked in Assemble and written ones in ReadWrittenDate, both through IsValid, so a
 * match never holds an impossible day or month.
 */
#include "catalog/DateReader.h"

#include <array>

namespace {

// ASCII digits only, unlike QChar::isDigit: the readers get a digit's value by subtracting '0',
// which would be wrong for the digits of other scripts.
bool IsDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
bool IsUnknownMark(QChar c) {
    return c == QLatin1Char('?') || c == QLatin1Char('x') || c == QLatin1Char('X');
}
bool IsSeparator(QChar c) {
    return c == QLatin1Char('-') || c == QLatin1Char('/') || c == QLatin1Char('.');
}
bool IsBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The largest day of a month; 31 when the month is not known, the 29th of February when
// the year is not.
int LastDay(int month, int year) {
    static const std::array<int, 12> days = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 31;
    // The table holds 29 for February, so only a known common year needs correcting: 1977 gives
    // 28, while 1976 and year 0 give 29.
    if (month == 2 && year != 0 && !IsLeapYear(year))
        return 28;
    return days[size_t(month - 1)];
}

// Month and day checked against each other; 0 is a part not given.
bool IsValid(const PartialDate& date) {
    if (date.year < 0 || date.month < 0 || date.month > 12 || date.day < 0)
        return false;
    // Day 0 always passes. 29 February passes without a year but fails for 1977, where the limit
    // is 28.
    return date.day <= LastDay(date.month, date.year);
}

int ExpandTwoDigitYear(int year) {
    return year < 50 ? 2000 + year : 1900 + year;
}

// One part of a numeric date: a run of digits or of unknown marks.
struct NumberPart {
    int value = 0;
    int width = 0;
    bool unknown = false;
};

// Reads a part at `i`; none when nothing there makes one. The first part of a date may
// not be made of letters x (they start words as often as they mark unknown parts).
std::optional<NumberPart> ReadNumberPart(QStringView text, qsizetype& i, bool first) {
    const qsizetype start = i;
    NumberPart part;
    if (i < text.size() && IsDigit(text[i])) {
        while (i < text.size() && IsDigit(text[i])) {
            // A ninth digit refuses the whole run, which also keeps the value within an int. On
            // failure `i` may already have moved, so the caller passes a copy of its position.
            if (i - start >= 8)
                return std::nullopt;
            part.value = part.value * 10 + (text[i].unicode() - '0');
            ++i;
        }
    } else if (i < text.size() && IsUnknownMark(text[i]) &&
               !(first && text[i] != QLatin1Char('?'))) {
        // Compared in lower case, so "xX" is one run. Marks are not mixed: in "?x" the run ends at
        // the x, which is a letter, and the part is refused.
        const QChar mark = text[i].toLower();
        while (i < text.size() && text[i].toLower() == mark)
            ++i;
        part.unknown = true;
        // A longer run of x is a word ("xxxxl"), not a part.
        if (i < text.size() && text[i].isLetter())
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    part.width = int(i - start);
    return part;
}

// The width decides, not the value: "1977" stands as it is, "77" becomes 1977 and "05" becomes
// 2005. Other widths cannot be a year and give none, which differs from the 0 of an unknown year.
std::optional<int> YearOf(const NumberPart& part) {
    if (part.width == 4)
        return part.unknown ? 0 : part.value;
    if (part.width == 2)
        return part.unknown ? 0 : ExpandTwoDigitYear(part.value);
    return std::nullopt;
}

// Month or day: one or two digits; 0 and unknown marks are a part not given.
std::optional<int> MonthOrDayOf(const NumberPart& part) {
    if (part.width < 1 || part.width > 2)
        return std::nullopt;
    return part.unknown ? 0 : part.value;
}

// Takes optionals so that callers can pass the part readers' answers straight in; a single part
// that could not be read refuses the whole date.
std::optional<PartialDate> Assemble(std::optional<int> year, std::optional<int> month,
                                    std::optional<int> day) {
    if (!year || !month || !day)
        return std::nullopt;
    PartialDate date{*year, *month, *day};
    if (!IsValid(date))
        return std::nullopt;
    return date;
}

// Decides which part is the year, month and day from the count and widths of the parts; `order`
// matters only for three parts that do not begin with a four-wide year.
std::optional<PartialDate> InterpretNumbers(const NumberPart* parts, int count, DateOrder order,
                                            bool allowBareYear) {
    const NumberPart& a = parts[0];
    if (count == 1) {
        // 19770508 splits into 1977, then 197705 % 100 = 5, then 8.
        if (a.width == 8 && !a.unknown)
            return Assemble(a.value / 10000, a.value / 100 % 100, a.value % 100);
        if (a.width == 4 && allowBareYear)
            return Assemble(YearOf(a), 0, 0);
        return std::nullopt;
    }
    const NumberPart& b = parts[1];
    if (count == 2) {
        // With two parts one must be four wide to be the year, so "1977-05" and "05/1977" are read
        // and "05/08" is refused.
        if (a.width == 4)
            return Assemble(YearOf(a), MonthOrDayOf(b), 0);
        if (b.width == 4)
            return Assemble(YearOf(b), MonthOrDayOf(a), 0);
        return std::nullopt;
    }
    const NumberPart& c = parts[2];
    if (a.width == 4)
        return Assemble(YearOf(a), MonthOrDayOf(b), MonthOrDayOf(c));
    if (c.width != 4 && c.width != 2)
        return std::nullopt;
    // "77-05-08" is 1977-05-08 here. With a four-digit year at the end, YearFirst falls through to
    // the month-first reading below.
    if (order == DateOrder::YearFirst && c.width == 2 && a.width == 2)
        return Assemble(YearOf(a), MonthOrDayOf(b), MonthOrDayOf(c));
    // "05/08/77" gives 5 August 1977 here and 8 May 1977 in the last line.
    if (order == DateOrder::DayFirst)
        return Assemble(YearOf(c), MonthOrDayOf(b), MonthOrDayOf(a));
    return Assemble(YearOf(c), MonthOrDayOf(a), MonthOrDayOf(b));
}

// A numeric date at `i`: up to three parts with one separator between them.
std::optional<DateMatch> ReadNumericDate(QStringView text, qsizetype i, DateOrder order,
                                         bool allowBareYear) {
    const qsizetype start = i;
    NumberPart parts[3];
    int count = 0;
    QChar separator;
    while (count < 3) {
        // `i` moves only once a separator and the part after it have both been read, so a
        // separator that leads nowhere stays outside the match: "1977-05.sbd" ends after "05",
        // because the second separator differs from the first.
        qsizetype next = i;
        if (count > 0) {
            if (next >= text.size() || !IsSeparator(text[next]) ||
                (count == 2 && text[next] != separator))
                break;
            ++next;
        }
        const std::optional<NumberPart> part = ReadNumberPart(text, next, count == 0);
        if (!part)
            break;
        // `i` still stands on the separator just accepted; the third part has to follow the same
        // one.
        if (count == 1)
            separator = text[i];
        parts[count++] = *part;
        i = next;
    }
    // A run of digits takes every digit, so one left over here follows unknown marks, as in
    // "1977-05-?8", and the text is no date.
    if (count == 0 || (i < text.size() && IsDigit(text[i])))
        return std::nullopt;
    const std::optional<PartialDate> date = InterpretNumbers(parts, count, order, allowBareYear);
    if (!date)
        return std::nullopt;
    return DateMatch{*date, start, i};
}

// The month a word names (full English name or its first three letters, "Sept" too);
// 0 for any other word.
int MonthOfName(QStringView word) {
    static const char* const names[] = {"january",   "february", "march",    "april",
                                        "may",       "june",     "july",     "august",
                                        "september", "october",  "november", "december"};
    const QString lower = word.toString().toLower();
    for (int m = 0; m < 12; ++m) {
        const QLatin1String name(names[m]);
        // The first three letters are different for all twelve months, so the first hit is the
        // right one. "Sept" has four letters and is checked after the loop.
        if (lower == name || (lower.size() == 3 && name.startsWith(lower)))
            return m + 1;
    }
    return lower == QLatin1String("sept") ? 9 : 0;
}

qsizetype SkipBlanks(QStringView text, qsizetype i) {
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    return i;
}

// A month name at `i`, with an optional full stop; 0 when there is none.
int ReadMonthName(QStringView text, qsizetype& i) {
    qsizetype end = i;
    while (end < text.size() && text[end].isLetter())
        ++end;
    // The whole run of letters is looked up, so "Mayor" is not taken for May. `i` stays put when
    // the word is no month.
    const int month = MonthOfName(text.mid(i, end - i));
    if (month == 0)
        return 0;
    i = end;
    if (i < text.size() && text[i] == QLatin1Char('.'))
        ++i;
    return month;
}

// A number of at most `maxWidth` digits at `i`, not followed by another digit.
std::optional<int> ReadNumber(QStringView text, qsizetype& i, int minWidth, int maxWidth) {
    qsizetype end = i;
    int value = 0;
    while (end < text.size() && IsDigit(text[end]) && end - i < maxWidth) {
        value = value * 10 + (text[end].unicode() - '0');
        ++end;
    }
    // The loop stops at maxWidth, so a further digit means a longer number: "19775" is not read as
    // the year 1977. `i` is left alone on failure.
    if (end - i < minWidth || (end < text.size() && IsDigit(text[end])))
        return std::nullopt;
    i = end;
    return value;
}

// A day number with its optional ordinal ending ("8th").
std::optional<int> ReadDay(QStringView text, qsizetype& i) {
    std::optional<int> day = ReadNumber(text, i, 1, 2);
    if (!day)
        return std::nullopt;
    static const char* const endings[] = {"st", "nd", "rd", "th"};
    for (const char* ending : endings) {
        // The ending counts only when no letter follows it, so the "th" of "8the" stays unread. It
        // is not matched against the number.
        if (text.mid(i, 2).compare(QLatin1String(ending), Qt::CaseInsensitive) == 0 &&
            !(i + 2 < text.size() && text[i + 2].isLetter())) {
            i += 2;
            break;
        }
    }
    return day;
}

// Blanks, with at most one comma or hyphen among them; true when anything was skipped.
bool SkipWordGap(QStringView text, qsizetype& i) {
    const qsizetype start = i;
    i = SkipBlanks(text, i);
    if (i < text.size() && (text[i] == QLatin1Char(',') || text[i] == QLatin1Char('-')))
        i = SkipBlanks(text, i + 1);
    return i > start;
}

// "May 8, 1977", "May 1977", "8 May 1977" at `i`.
std::optional<DateMatch> ReadWrittenDate(QStringView text, qsizetype i) {
    // text[i] is read without a bounds check; ReadDateAt has made sure that `i` is inside the
    // text.
    const qsizetype start = i;
    PartialDate date;
    if (IsDigit(text[i])) {
        const std::optional<int> day = ReadDay(text, i);
        if (!day || !SkipWordGap(text, i))
            return std::nullopt;
        date.day = *day;
        date.month = ReadMonthName(text, i);
        if (date.month == 0 || !SkipWordGap(text, i))
            return std::nullopt;
    } else {
        date.month = ReadMonthName(text, i);
        if (date.month == 0 || !SkipWordGap(text, i))
            return std::nullopt;
        // The number after the month may be a day or already the year, so it is tried on a copy.
        // In "May 1977" ReadDay fails, since more digits follow "19", and `i` stays before the
        // year. In "May 8, 1977" a four-digit year follows the 8, so the day is kept and `i` moves
        // past it; the year itself is read below for both forms.
        qsizetype afterDay = i;
        const std::optional<int> day = ReadDay(text, afterDay);
        if (day && SkipWordGap(text, afterDay)) {
            qsizetype afterYear = afterDay;
            if (ReadNumber(text, afterYear, 4, 4)) {
                date.day = *day;
                i = afterDay;
            }
        }
    }
    const std::optional<int> year = ReadNumber(text, i, 4, 4);
    if (!year)
        return std::nullopt;
    date.year = *year;
    // ReadDay takes any one or two digits; a day such as 30 February is refused only here.
    if (!IsValid(date))
        return std::nullopt;
    return DateMatch{date, start, i};
}

std::optional<DateMatch> ReadDateAt(QStringView text, qsizetype i, DateOrder order,
                                    bool allowBareYear) {
    if (i >= text.size())
        return std::nullopt;
    if (IsDigit(text[i]) || text[i] == QLatin1Char('?')) {
        // A failed numeric reading is not the end for a digit: "8 May 1977" gives a lone part "8",
        // which is no numeric date, and is then read as a written one. No written date starts with
        // a question mark.
        if (std::optional<DateMatch> numeric = ReadNumericDate(text, i, order, allowBareYear))
            return numeric;
        if (text[i] == QLatin1Char('?'))
            return std::nullopt;
    } else if (!text[i].isLetter()) {
        return std::nullopt;
    }
    return ReadWrittenDate(text, i);
}

void AppendPart(QString& out, int value, int width) {
    if (value == 0)
        out += QString(width, QLatin1Char('?'));
    else
        out += QString::number(value).rightJustified(width, QLatin1Char('0'));
}

}  // namespace

QString PartialDate::toString() const {
    if (isEmpty())
        return QString();
    QString out;
    AppendPart(out, year, 4);
    out += QLatin1Char('-');
    AppendPart(out, month, 2);
    out += QLatin1Char('-');
    AppendPart(out, day, 2);
    return out;
}

std::optional<PartialDate> ReadDate(QStringView text, DateOrder order) {
    const QStringView trimmed = text.trimmed();
    const std::optional<DateMatch> match = ReadDateAt(trimmed, 0, order, true);
    // The match must reach the end of the trimmed text, so "1977-05-08 Venue" is refused here,
    // though ReadLeadingDate accepts it.
    if (!match || match->end != trimmed.size())
        return std::nullopt;
    return match->date;
}

std::optional<DateMatch> ReadLeadingDate(QStringView text, DateOrder order) {
    // The blanks are skipped by index rather than trimmed away, so the match's start and end count
    // from the beginning of the caller's text.
    return ReadDateAt(text, SkipBlanks(text, 0), order, true);
}

std::optional<DateMatch> FindDate(QStringView text, DateOrder order) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The null character at the text's start is neither digit nor letter, so a date may begin
        // there.
        const QChar before = i > 0 ? text[i - 1] : QChar();
        if (IsDigit(text[i]) || text[i] == QLatin1Char('?')) {
            // Starting inside a number would read its tail as a date. A letter before a digit is
            // fine: in "gd1977-05-08" the match is [2, 12).
            if (IsDigit(before))
                continue;
        } else if (!text[i].isLetter() || before.isLetterOrNumber()) {
            continue;
        }
        if (std::optional<DateMatch> match = ReadDateAt(text, i, order, false))
            return match;
    }
    return std::nullopt;
}
