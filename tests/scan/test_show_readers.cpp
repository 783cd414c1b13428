/*
 * Runs three readers, mostly against tables of sample input: one takes a folder name apart, one
 * takes an info file's text apart, and one picks the info file from a list of file names. A slot
 * ending in _data fills the table for the slot of the same name without that ending, which Qt Test
 * then runs once per row. A row holds the input first and the expected results after it. The
 * readers are called as plain functions and the slots share no state, so a row can be run alone
 * when a reader changes.
 */
#include <QTest>

#include "scan/FolderNameReader.h"
#include "scan/InfoFileReader.h"

// The folder names and info file layouts traders use, and what is read from each. What a
// reader is not sure of must stay empty.
class ShowReadersTest : public QObject {
    Q_OBJECT

  private slots:
    // A row streams its values in the order in which the columns are added here, and with the same
    // types. An empty string in a row is a result too: the reader must leave that field empty.
    void folderNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("venue");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("seeder");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("format");
        // The word sbeok must not count as a taper. If it did, there would be two candidates and
        // the seeder would come out empty, as in the row with two of them further down. The format
        // loses its bit depth, so flac16 gives FLAC.
        QTest::newRow("community form, all tokens") << "gd1977-05-08.sbd.miller.12345.sbeok.flac16"
                                                    << "1977-05-08"
                                                    << ""
                                                    << "SBD"
                                                    << "miller"
                                                    << "12345"
                                                    << "FLAC";
        QTest::newRow("audience, 24-bit") << "ph1995-12-31.aud.flac24"
                                          << "1995-12-31"
                                          << ""
                                          << "AUD"
                                          << ""
                                          << ""
                                          << "FLAC";
        // The year 77 is completed to 1977. The tokens mtx and shnf show that source and format
        // are translated to fixed names, not just put in capitals.
        QTest::newRow("two-digit year") << "gd77-05-08.mtx.shnf"
                                        << "1977-05-08"
                                        << ""
                                        << "Matrix"
                                        << ""
                                        << ""
                                        << "SHN";
        // The dot separates both the tokens and the parts of the date here, so a reader that first
        // split the name at its dots would lose the date.
        QTest::newRow("dotted date") << "jg1990.11.10.fm.mp3"
                                     << "1990-11-10"
                                     << ""
                                     << "FM"
                                     << ""
                                     << ""
                                     << "MP3";
        // Two source tokens in a row are joined to one source, and the dash inside pre-fm does not
        // split it. The date needs neither separators nor letters before it.
        QTest::newRow("compact date, no abbreviation") << "19820806.pre-fm.dat.hanno.flac"
                                                       << "1982-08-06"
                                                       << ""
                                                       << "Pre-FM DAT"
                                                       << "hanno"
                                                       << ""
                                                       << "FLAC";
        // A dash can also tie two sources into one token; both are kept, in their order, with a
        // blank between them.
        QTest::newRow("underscores and a dash pair") << "gd1972-08-27_sbd-matrix_flac"
                                                     << "1972-08-27"
                                                     << ""
                                                     << "SBD Matrix"
                                                     << ""
                                                     << ""
                                                     << "FLAC";
        // Either unknown word could be the taper, so the seeder stays empty while the date, source
        // and format are still read.
        QTest::newRow("two taper candidates: neither") << "gd1977-05-08.sbd.miller.seamons.flac"
                                                       << "1977-05-08"
                                                       << ""
                                                       << "SBD"
                                                       << ""
                                                       << ""
                                                       << "FLAC";
        QTest::newRow("two numbers: neither") << "gd1977-05-08.sbd.12345.67890"
                                              << "1977-05-08"
                                              << ""
                                              << "SBD"
                                              << ""
                                              << ""
                                              << "";
        // With blanks between the words, the text after the date is the venue. The artist before
        // the date is not returned in a field.
        QTest::newRow("free form") << "Grateful Dead 1977-05-08 Barton Hall"
                                   << "1977-05-08"
                                   << "Barton Hall"
                                   << ""
                                   << ""
                                   << ""
                                   << "";
        // The bracketed words name a source and a format, so they go to those fields and are cut
        // from the venue. The dashes around the date are dropped as well, but the comma inside the
        // venue stays.
        QTest::newRow("free form with dashes and brackets")
            << "Grateful Dead - 1977-05-08 - Barton Hall, Ithaca NY (SBD) [FLAC]"
            << "1977-05-08"
            << "Barton Hall, Ithaca NY"
            << "SBD"
            << ""
            << ""
            << "FLAC";
        // Late Show is neither a source nor a format, so the brackets remain part of the venue.
        QTest::newRow("free form keeps other brackets") << "Artist 1990-01-02 The Club (Late Show)"
                                                        << "1990-01-02"
                                                        << "The Club (Late Show)"
                                                        << ""
                                                        << ""
                                                        << ""
                                                        << "";
        // The date is the condition for reading the rest: without one even the plain sbd is not
        // reported as a source.
        QTest::newRow("no date: nothing") << "Misc Soundboards sbd"
                                          << ""
                                          << ""
                                          << ""
                                          << ""
                                          << ""
                                          << "";
        // The digits 12345 after the abbreviation must not be cut up into a year and more. As no
        // date is found, the source stays empty too.
        QTest::newRow("a show number is no year") << "gd12345.sbd"
                                                  << ""
                                                  << ""
                                                  << ""
                                                  << ""
                                                  << ""
                                                  << "";
        // A day of 38 makes the whole date invalid. It is not shortened to day 3, and the name
        // then counts as one without a date.
        QTest::newRow("invalid day") << "gd1977-05-38.sbd"
                                     << ""
                                     << ""
                                     << ""
                                     << ""
                                     << ""
                                     << "";
    }
    // QTEST compares a value with the named column of the current row. A mismatch leaves the slot
    // at once, so the fields after the first wrong one are not compared for that row.
    void folderNames() {
        QFETCH(QString, name);
        const FolderNameFields fields = ReadFolderName(name);
        QTEST(fields.date.toString(), "date");
        QTEST(fields.venue, "venue");
        QTEST(fields.source, "source");
        QTEST(fields.seeder, "seeder");
        QTEST(fields.showNumber, "number");
        QTEST(fields.format, "format");
    }

    // The set list and the notes are expected as lists with one entry per line, which makes a
    // missing or extra line easy to see.
    void infoFiles_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("venue");
        QTest::addColumn<QStringList>("setList");
        QTest::addColumn<QStringList>("notes");
        // The lines from the date to the next blank line are joined with a comma to form the
        // venue. Disc headings and prefixes such as d1t01 are dropped, while the mark > after a
        // title and the encore heading are kept. The jump from d1t02 to d3t05 does not stop the
        // last line from being a track.
        QTest::newRow("etree layout, CR LF")
            << "Grateful Dead\r\n1977-05-08\r\nBarton Hall, Cornell University\r\nIthaca, NY\r\n"
               "\r\nSource: SBD > Reel > DAT\r\nLineage: DAT > CD > EAC > FLAC\r\n\r\n"
               "Disc 1\r\nd1t01 - New Minglewood Blues\r\nd1t02 - Loser >\r\n"
               "Disc 3\r\nEncore:\r\nd3t05 One More Saturday Night\r\n"
            << "1977-05-08"
            << "Barton Hall, Cornell University, Ithaca, NY"
            << QStringList{"New Minglewood Blues", "Loser >", "Encore:", "One More Saturday Night"}
            << QStringList{"Source: SBD > Reel > DAT", "Lineage: DAT > CD > EAC > FLAC"};
        // The heading Set 1: loses its colon, and the line starting with E: becomes two entries,
        // the heading Encore: and the title. Track numbers run on from 03 to 04 across the set
        // heading. A line starting with > belongs to the notes.
        QTest::newRow("written date, times in brackets, numbered sets")
            << "Phish\nSunday, December 31, 1995\nMadison Square Garden\nNew York, NY\n\n"
               "Set 1:\n01 [05:16] Runaway Jim\n02 [09:40] Foam ->\n03 [07:02] Sample\n"
               "Set 2\n04 [12:00] Tweezer\nE: Tweezer Reprise\n\n"
               "Taper: someone\nMics: Schoeps\n> DAT\n"
            << "1995-12-31"
            << "Madison Square Garden, New York, NY"
            << QStringList{"Set 1", "Runaway Jim", "Foam ->", "Sample",
                           "Set 2", "Tweezer",     "Encore:", "Tweezer Reprise"}
            << QStringList{"Taper: someone", "Mics: Schoeps", "> DAT"};
        // What follows the date on its own line begins the venue, and the next line is added to
        // it. The last line also starts with a number, but 16 does not follow track 2, so it is
        // neither a track nor a note.
        QTest::newRow("venue on the date's line, dotted track numbers, trailing times")
            << "Jerry Garcia Band\n11/10/1990 Warfield Theatre\nSan Francisco, CA\n\n"
               "SBD > DAT > CDR > EAC > FLAC\n\n1. How Sweet It Is (6:02)\n2. Cats Under "
               "the Stars 7:45\n16 bit 44.1 kHz\n"
            << "1990-11-10"
            << "Warfield Theatre, San Francisco, CA"
            << QStringList{"How Sweet It Is", "Cats Under the Stars"}
            << QStringList{"SBD > DAT > CDR > EAC > FLAC"};
        // The date line is what marks where the venue begins, so without it the two lines under
        // the band are left unread. The tracks do not depend on it.
        QTest::newRow("no date line: no venue")
            << "Some Band\nThe Club\nSomewhere\n\n01 Intro\n02 Song\n"
            << ""
            << "" << QStringList{"Intro", "Song"} << QStringList{};
        // The numbers are read month first, giving 8 May. The doubt about that reading is reported
        // apart from the date, as infoDateCertainty checks.
        QTest::newRow("ambiguous numeric date is kept but not certain")
            << "Band\n05/08/77\nHall\n"
            << "1977-05-08"
            << "Hall" << QStringList{} << QStringList{};
        // A source line directly under the date ends the venue before it has begun and goes to the
        // notes.
        QTest::newRow("date then source at once: no venue")
            << "Band\n1980-01-01\nSource: AUD\n"
            << "1980-01-01"
            << "" << QStringList{} << QStringList{"Source: AUD"};
        // The 5 is followed by 1, so that line is dropped; 1 and 2 form a run and are taken as
        // tracks.
        QTest::newRow("numbers out of order are not tracks")
            << "Band\n1980-01-01\n\n5 Star Hotel\n1 Opener\n2 Second\n"
            << "1980-01-01"
            << "" << QStringList{"Opener", "Second"} << QStringList{};
    }
    void infoFiles() {
        QFETCH(QString, text);
        const InfoFileFields fields = ReadInfoFile(text);
        QTEST(fields.date.toString(), "date");
        QTEST(fields.venue, "venue");
        // The reader separates lines with CR LF even when the input had LF alone. Splitting an
        // empty string would give a list with one empty entry, which would not equal the empty
        // list of a row, hence the test for empty first.
        QTEST(fields.setList.isEmpty() ? QStringList() : fields.setList.split("\r\n"), "setList");
        QTEST(fields.notes.isEmpty() ? QStringList() : fields.notes.split("\r\n"), "notes");
    }

    // A numeric date is in doubt only when swapping day and month gives another date: 05/08 could
    // be 8 May or 5 August, but 05/05 is the same day both ways. A month written as a word or the
    // year in front leaves no such doubt.
    void infoDateCertainty() {
        QVERIFY(ReadInfoFile("Band\n1977-05-08\n").dateIsCertain);
        QVERIFY(ReadInfoFile("Band\nMay 8, 1977\n").dateIsCertain);
        QVERIFY(!ReadInfoFile("Band\n05/08/77\n").dateIsCertain);
        QVERIFY(ReadInfoFile("Band\n05/05/77\n").dateIsCertain);
    }

    // An empty string in the chosen column means that no file may be picked.
    void infoFileChoice_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("the only one") << QStringList{"notes.txt"} << "notes.txt";
        // The ffp and md5 files are set aside first. One file is left, and it is taken although
        // its name has nothing in common with the folder's.
        QTest::newRow("the only one besides fingerprints")
            << QStringList{"gd77-05-08.ffp.txt", "info.txt", "md5.txt"} << "info.txt";
        // The second and third names differ only in the day, so the match has to reach to the end
        // of the date.
        QTest::newRow("best matching name")
            << QStringList{"artwork.txt", "gd1977-05-08.txt", "gd1977-05-09.txt"}
            << "gd1977-05-08.txt";
        QTest::newRow("none matches") << QStringList{"a.txt", "b.txt"} << "";
        QTest::newRow("a shared abbreviation is not enough")
            << QStringList{"gd-readme.txt", "other.txt"} << "";
        // Both names fit the folder equally well, and a tie must give no file instead of the first
        // one listed.
        QTest::newRow("two alike") << QStringList{"gd1977-05-08a.txt", "gd1977-05-08b.txt"} << "";
        // This is the sole file and its name fits, yet the folder in its path rules it out before
        // either of those counts.
        QTest::newRow("in a disc folder: not the show's")
            << QStringList{"d1/gd1977-05-08.txt"} << "";
        QTest::newRow("none") << QStringList{} << "";
    }
    // The folder name is the same for the whole table; rows differ only in the files offered.
    void infoFileChoice() {
        QFETCH(QStringList, files);
        QTEST(ChooseInfoFile("gd1977-05-08.sbd.miller.12345.sbeok.flac16", files), "chosen");
    }
};

// The readers need no windows, so a core application is enough. The moc file has to be included
// because the class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(ShowReadersTest)
#include "test_show_readers.moc"
