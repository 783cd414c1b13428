/*
 * Checks three ways to get a date from text: a text that must be a date from end to end, a text
 * that begins with one, and a name that holds one somewhere. Qt Test runs each _data slot first
 * and then the slot of the same name once for each row, so a new case needs just a new row.
 * Results are compared as text, with "none" for an empty optional, which keeps a refused text
 * apart from an accepted date with unknown parts. The two searching calls also give positions, and
 * the tests cut the original text with them.
 */
#include <QTest>

#include "catalog/DateReader.h"

// Lets the enum travel in a QVariant, which is how the table hands a column's value to QFETCH. It
// must stand at global scope, before the enum is first used as a column type.
Q_DECLARE_METATYPE(DateOrder)

// The date reader shared by the CSV import, the folder scan and the trade-list compare.
class DatesTest : public QObject {
    Q_OBJECT

  private slots:
    void wholeTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<DateOrder>("order");
        // The date read as "yyyy-mm-dd" with "??" for missing parts; "none" when no date.
        QTest::addColumn<QString>("expected");
        const DateOrder m = DateOrder::MonthFirst, d = DateOrder::DayFirst,
                        y = DateOrder::YearFirst;
        QTest::newRow("iso") << "1977-05-08" << m << "1977-05-08";
        QTest::newRow("slashes") << "1977/05/08" << m << "1977-05-08";
        QTest::newRow("dots") << "1977.05.08" << m << "1977-05-08";
        QTest::newRow("one digit parts") << "1977-5-8" << m << "1977-05-08";
        QTest::newRow("eight digits") << "19770508" << m << "1977-05-08";
        QTest::newRow("month first, short year") << "05/08/77" << m << "1977-05-08";
        QTest::newRow("month first, long year") << "5/8/1977" << m << "1977-05-08";
        // The same text as two rows above, so the order alone decides: month first gives May 8,
        // day first gives August 5.
        QTest::newRow("day first, short year") << "05/08/77" << d << "1977-08-05";
        QTest::newRow("day first, dots") << "8.5.1977" << d << "1977-05-08";
        QTest::newRow("year first, short year") << "77-05-08" << y << "1977-05-08";
        // A four-digit part at the end can only be the year, and the two parts before it are then
        // read month first.
        QTest::newRow("year first keeps a long year last") << "5/8/1977" << y << "1977-05-08";
        // Short years turn at 50: 00 to 49 belong to 2000, 50 to 99 to 1900. So 49 gives 2049 and
        // 50 gives 1950.
        QTest::newRow("short year below 50") << "1/2/49" << m << "2049-01-02";
        QTest::newRow("short year 50") << "1/2/50" << m << "1950-01-02";
        QTest::newRow("short year 00") << "1/2/00" << m << "2000-01-02";
        QTest::newRow("year and month") << "1977-05" << m << "1977-05-?\?";
        QTest::newRow("month and year") << "05/1977" << m << "1977-05-?\?";
        QTest::newRow("year") << "1977" << m << "1977-?\?-?\?";
        QTest::newRow("unknown day") << "1977-05-?\?" << m << "1977-05-?\?";
        QTest::newRow("unknown month and day") << "1977-?\?-?\?" << m << "1977-?\?-?\?";
        QTest::newRow("unknown marks x") << "1977-05-xx" << m << "1977-05-?\?";
        // Zero means unknown, while 13 as a month or 32 as a day makes the whole text no date.
        QTest::newRow("zero parts") << "1977-00-00" << m << "1977-?\?-?\?";
        QTest::newRow("day without month") << "1994-?\?-07" << m << "1994-?\?-07";
        // Accepted as a date with no part known, whose text is empty. An empty input is refused
        // instead.
        QTest::newRow("nothing known") << "????" << m << "";
        QTest::newRow("written") << "May 8, 1977" << m << "1977-05-08";
        QTest::newRow("written, no comma") << "May 8 1977" << m << "1977-05-08";
        QTest::newRow("written, ordinal") << "May 8th, 1977" << m << "1977-05-08";
        QTest::newRow("written, short name") << "Sep. 3, 1977" << m << "1977-09-03";
        QTest::newRow("written, case") << "DECEMBER 31, 1999" << m << "1999-12-31";
        QTest::newRow("written, day first") << "8 May 1977" << m << "1977-05-08";
        QTest::newRow("written, hyphens") << "8-May-1977" << m << "1977-05-08";
        QTest::newRow("written, month and year") << "May 1977" << m << "1977-05-?\?";
        QTest::newRow("blanks around") << "  1977-05-08 " << m << "1977-05-08";
        QTest::newRow("leap day") << "2000-02-29" << m << "2000-02-29";
        QTest::newRow("leap day of a leap year only") << "1977-02-29" << m << "none";
        QTest::newRow("month 13") << "1977-13-01" << m << "none";
        QTest::newRow("day 32") << "1977-01-32" << m << "none";
        // Read month first here, so 13 is the month and the text is refused. The reader does not
        // try the other order to rescue it.
        QTest::newRow("day first month 13") << "13/05/77" << m << "none";
        QTest::newRow("mixed separators") << "1977-05/08" << m << "none";
        QTest::newRow("empty") << "" << m << "none";
        QTest::newRow("word") << "tomorrow" << m << "none";
        // A month name must end where the word ends: "Sep." passes as a short form, but the "May"
        // in "Mayday" does not count.
        QTest::newRow("not a month name") << "Mayday 8, 1977" << m << "none";
        QTest::newRow("trailing text") << "1977-05-08 live" << m << "none";
        QTest::newRow("too many digits") << "197705081" << m << "none";
        QTest::newRow("six digits") << "770508" << m << "none";
        QTest::newRow("three-digit year") << "5/8/977" << m << "none";
    }
    void wholeTexts() {
        QFETCH(QString, text);
        QFETCH(DateOrder, order);
        QFETCH(QString, expected);
        const std::optional<PartialDate> date = ReadDate(text, order);
        QCOMPARE(date ? date->toString() : QStringLiteral("none"), expected);
    }

    void leadingDates_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("rest");
        QTest::newRow("iso and venue") << "1977-05-08 Barton Hall"
                                       << "1977-05-08"
                                       << " Barton Hall";
        QTest::newRow("separator kept in the rest") << "05/08/77 - Hall; Ithaca"
                                                    << "1977-05-08"
                                                    << " - Hall; Ithaca";
        QTest::newRow("written") << "May 8, 1977\tHall"
                                 << "1977-05-08"
                                 << "\tHall";
        QTest::newRow("year only") << "1977 Winterland"
                                   << "1977-?\?-?\?"
                                   << " Winterland";
        // The end counts from the start of the text as given, skipped blanks included: 3 blanks
        // and 7 characters give 10, and the rest from there is " x".
        QTest::newRow("after blanks") << "   1977-05 x"
                                      << "1977-05-?\?"
                                      << " x";
        // The extra digit refuses the whole text. Neither the day 08 nor the shorter "1977-05" may
        // be taken from it.
        QTest::newRow("followed by a digit") << "1977-05-081 Hall"
                                             << "none"
                                             << "";
        QTest::newRow("no date first") << "Hall 1977-05-08"
                                       << "none"
                                       << "";
    }
    void leadingDates() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QFETCH(QString, rest);
        // No order is passed, and the row "05/08/77" expects May 8, so this call reads month
        // first.
        const std::optional<DateMatch> match = ReadLeadingDate(text);
        QCOMPARE(match ? match->date.toString() : QStringLiteral("none"), expected);
        if (match)
            QCOMPARE(text.mid(match->end), rest);
    }

    void datesInNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("found");
        QTest::newRow("etree name") << "gd1977-05-08.sbd.miller.12345.sbeok.flac16"
                                    << "1977-05-08"
                                    << "1977-05-08";
        // Letters may touch the front of the date. The caller asks for year first, so 95 is the
        // year.
        QTest::newRow("short year") << "ph95-12-31.aud.flac24"
                                    << "1995-12-31"
                                    << "95-12-31";
        QTest::newRow("free form") << "Artist 1977-05-08 Venue"
                                   << "1977-05-08"
                                   << "1977-05-08";
        QTest::newRow("dots") << "gd1977.05.08"
                              << "1977-05-08"
                              << "1977.05.08";
        QTest::newRow("eight digits") << "gd19770508.flac"
                                      << "1977-05-08"
                                      << "19770508";
        QTest::newRow("written") << "Dead - May 8, 1977"
                                 << "1977-05-08"
                                 << "May 8, 1977";
        // A lone number is no date inside a name, although ReadLeadingDate takes "1977 Winterland"
        // as a year.
        QTest::newRow("no bare year") << "Show 12345 flac1644"
                                      << "none"
                                      << "";
        // A digit in front blocks the match, and the search must not restart inside the number and
        // find "77-05-08" either.
        QTest::newRow("not inside a number") << "x51977-05-08"
                                             << "none"
                                             << "";
        // "Summary" contains "mar", a short month name, but with letters on both sides.
        QTest::newRow("month name inside a word") << "Summary 8 1977"
                                                  << "none"
                                                  << "";
        QTest::newRow("first of two") << "1977-05-08 and 1977-05-09"
                                      << "1977-05-08"
                                      << "1977-05-08";
    }
    void datesInNames() {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QFETCH(QString, found);
        const std::optional<DateMatch> match = FindDate(name, DateOrder::YearFirst);
        QCOMPARE(match ? match->date.toString() : QStringLiteral("none"), expected);
        // The end lies one past the last character, so the difference is the length: in
        // "gd1977-05-08" start 2 and end 12 give 10 characters.
        if (match)
            QCOMPARE(name.mid(match->start, match->end - match->start), found);
    }
};

QTEST_GUILESS_MAIN(DatesTest)
#include "test_dates.moc"
