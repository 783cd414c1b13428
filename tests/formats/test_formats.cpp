/*
 * Loads format registries from small folders of bitmaps and formats.ini text, then checks the
 * order of the entries, their classes, the questions asked and the filter rule built on them. A
 * registry is filled by LoadFormats() and can grow later, when a lookup meets an unknown format
 * and asks for its class. The class flag is 1 for lossless, 2 for lossy and 0 for neither. Answers
 * are queued before the call that asks, and the tests count the questions to show when the
 * registry stays silent.
 */
#include <QDir>
#include <QImage>
#include <QTest>

#include "ScriptedDialogs.h"
#include "TestHelpers.h"
#include "formats/FormatRegistry.h"
#include "support/AppError.h"
#include "support/clsINI.h"

// The format registry in a temporary program folder, answering its question by script.
class FormatsTest : public QObject {
    Q_OBJECT

    static void WriteBitmap(const ProgramFolder& folder, const QString& fileName) {
        // mkpath() also succeeds when the folder exists, so a test can call this once for each
        // bitmap.
        QDir().mkpath(folder.file(QStringLiteral("Formats")));
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(QColor(192, 192, 192));
        QVERIFY(image.save(folder.file(QStringLiteral("Formats/") + fileName), "BMP"));
    }

    static QStringList Names(const FormatRegistry& formats) {
        QStringList names;
        for (const FormatEntry& entry : formats.Entries())
            names << entry.Name;
        return names;
    }

    // Opens the file with its own clsINI, so the result shows what the registry has written to
    // disk and not what it holds in memory.
    static QString StoredValue(ScriptedDialogs& dialogs, const ProgramFolder& folder,
                               const QString& name) {
        clsINI ini(dialogs);
        ini.LoadINI(folder.file(QStringLiteral("formats.ini")));
        return ini.ReadString(QStringLiteral("Formats"), name);
    }

    // A failed check returns from this helper only. The calling test is marked as failed but runs
    // on.
    static void ExpectQuestion(const ScriptedDialogs::Question& q, const QString& name) {
        QCOMPARE(q.kind, ScriptedDialogs::Kind::Message);
        QCOMPARE(q.title, QStringLiteral("Unknown format"));
        QCOMPARE(q.text, QStringLiteral("Detected a new format type: ") + name +
                             QStringLiteral("\r\nIs this a lossless format?"));
        QCOMPARE(q.buttons, MsgButtons::YesNo);
        QCOMPARE(q.icon, MsgIcon::None);
    }

  private slots:
    void bitmapsFirstThenKeysOfFormatsIni() {
        ProgramFolder folder;
        for (const char* file : {"FLAC.bmp", "DVD.r.bmp", "MP3.bmp"})
            WriteBitmap(folder, QString::fromLatin1(file));
        folder.write(QStringLiteral("formats.ini"),
                     "[Formats]\r\nTape=Lossy\r\nMP3=Lossy\r\nFLAC=Lossless\r\nDVD.r=Lossless\r\n"
                     "CD=Lossless\r\nOdd=lossless\r\n");
        ScriptedDialogs dialogs;
        FormatRegistry formats(dialogs);
        QStringList loaded;
        // Both callbacks are set before LoadFormats() because they are called while it runs.
        formats.setIconLoader([&](const QString& name, const QString&) { loaded << name; });
        QList<bool> icons;
        formats.setAddedHandler([&](int, bool hasIcon) { icons << hasIcon; });
        formats.LoadFormats(folder.path());

        // The bitmaps in the order the file system lists them, then the other keys in file
        // order (the file's keys are kept sorted).
        QStringList expected;
        // Uses the same unsorted listing as a reference, since file system order cannot be written
        // down in advance. completeBaseName() drops just the last suffix, so "DVD.r.bmp" gives
        // "DVD.r", where baseName() would give "DVD".
        for (const QString& file :
             QDir(folder.file(QStringLiteral("Formats")))
                 .entryList({QStringLiteral("*.bmp")}, QDir::Files, QDir::Unsorted))
            expected << QFileInfo(file).completeBaseName();
        QCOMPARE(loaded, expected);
        // FLAC, MP3 and DVD.r are also keys in the file but are not added again, as their bitmaps
        // have already registered them.
        expected << QStringLiteral("CD") << QStringLiteral("Odd") << QStringLiteral("Tape");
        QCOMPARE(Names(formats), expected);
        QCOMPARE(icons, (QList<bool>{true, true, true, false, false, false}));
        // Nothing is asked, because each bitmap has its class in the file. "Odd" has a value that
        // is not recognised, but having a key is enough to keep the registry silent.
        QCOMPARE(dialogs.asked().size(), 0);

        QCOMPARE(formats.GetLosslessFlag(QStringLiteral("DVD.r")), 1);
        QCOMPARE(formats.GetLosslessFlag(QStringLiteral("MP3")), 2);
        QCOMPARE(formats.GetLosslessFlag(QStringLiteral("Tape")), 2);
        // Positions count from 0. The three bitmaps fill 0 to 2 in whatever order, so CD is at 3.
        // Names are matched with their case, and -1 means not found.
        QCOMPARE(formats.FindFormat(QStringLiteral("CD")), 3);
        QCOMPARE(formats.FindFormat(QStringLiteral("cd")), -1);
    }

    void lowerCaseLosslessIsNotClassifiedAndNeverAsked() {
        ProgramFolder folder;
        folder.write(QStringLiteral("formats.ini"), "[Formats]\r\nWAV=lossless\r\n");
        ScriptedDialogs dialogs;
        FormatRegistry formats(dialogs);
        formats.LoadFormats(folder.path());
        // The stored word must match "Lossless" exactly. Any attempt to ignore case here would
        // turn this 0 into 1 and change the filters below.
        QCOMPARE(formats.GetLosslessFlag(QStringLiteral("WAV")), 0);
        QCOMPARE(formats.GetListingImageKey(QStringLiteral("WAV"), false),
                 QStringLiteral("FormatWAV"));
        QCOMPARE(dialogs.asked().size(), 0);
        // It counts neither as lossless nor as lossy.
        auto passes = [&](ViewFilter filter) {
            // Wrong dates are shown and the date field is empty, so the class alone decides the
            // result.
            return ListingPassesFilter(formats, filter, true, QStringLiteral("WAV"), QString());
        };
        QVERIFY(!passes(ViewFilter::LosslessOnly));
        QVERIFY(!passes(ViewFilter::LossyOnly));
        // NeedLossless lets through what is not flagged 1, and DoNotHave lets through flag 0, so
        // an unclassified format passes both.
        QVERIFY(passes(ViewFilter::NeedLossless));
        QVERIFY(passes(ViewFilter::DoNotHave));
    }

    void lettersOfTwoCasesAreTwoFormatsAskedTwice() {
        ProgramFolder folder;
        ScriptedDialogs dialogs;
        FormatRegistry formats(dialogs);
        formats.LoadFormats(folder.path());
        // Answers are used in the order in which the names are first met: "flac" gets Yes and flag
        // 1, "FLAC" gets No and flag 2. The second lookup of "flac" finds it registered, so the
        // count stays at two questions.
        dialogs.answerMessage(MsgAnswer::Yes).answerMessage(MsgAnswer::No);
        QCOMPARE(formats.GetListingImageKey(QStringLiteral("flac"), false),
                 QStringLiteral("Formatflac"));
        QCOMPARE(formats.GetLosslessFlag(QStringLiteral("FLAC")), 2);
        QCOMPARE(formats.GetLosslessFlag(QStringLiteral("flac")), 1);
        QCOMPARE(dialogs.asked().size(), 2);
        ExpectQuestion(dialogs.asked()[0], QStringLiteral("flac"));
        ExpectQuestion(dialogs.asked()[1], QStringLiteral("FLAC"));
        QCOMPARE(Names(formats), (QStringList{"flac", "FLAC"}));
        // The answers are on disk at once.
        QCOMPARE(StoredValue(dialogs, folder, QStringLiteral("flac")), QStringLiteral("Lossless"));
        QCOMPARE(StoredValue(dialogs, folder, QStringLiteral("FLAC")), QStringLiteral("Lossy"));
    }

    void noFolderAndNoFileAskAtTheFirstFormat() {
        ProgramFolder folder;
        ScriptedDialogs dialogs;
        FormatRegistry formats(dialogs);
        formats.LoadFormats(folder.path());
        QCOMPARE(formats.Count(), 0);
        // Loading from an empty folder must not create the file. It appears with the first answer,
        // further down.
        QVERIFY(!QFileInfo::exists(folder.file(QStringLiteral("formats.ini"))));

        // Listings without a format, or with a wrong date, register nothing and ask nothing.
        QCOMPARE(formats.GetListingImageKey(QString(), false), QStringLiteral("Unchecked"));
        QCOMPARE(formats.GetLosslessFlag(QString()), 0);
        // The wrong date settles the image before the format is looked up. No answer is queued
        // here, and the counts below confirm that DAT was neither registered nor asked about.
        QCOMPARE(formats.GetListingImageKey(QStringLiteral("DAT"), true),
                 QStringLiteral("WrongDate"));
        // Also without a format: ticking Wrong Date changes the icon of any listing.
        QCOMPARE(formats.GetListingImageKey(QString(), true), QStringLiteral("WrongDate"));
        // The filter follows the same order: a listing with a wrong date fails LosslessOnly
        // without its format being looked up.
        QVERIFY(!ListingPassesFilter(formats, ViewFilter::LosslessOnly, true, QStringLiteral("DAT"),
                                     QStringLiteral("1")));
        QCOMPARE(formats.Count(), 0);
        QCOMPARE(dialogs.asked().size(), 0);

        // The same DAT with a correct date now reaches the registry, so this time an answer is
        // needed.
        dialogs.answerMessage(MsgAnswer::Yes);
        QCOMPARE(formats.GetListingImageKey(QStringLiteral("DAT"), false),
                 QStringLiteral("FormatDAT"));
        ExpectQuestion(dialogs.last(), QStringLiteral("DAT"));
        QCOMPARE(StoredValue(dialogs, folder, QStringLiteral("DAT")), QStringLiteral("Lossless"));
        QVERIFY(
            ReadFileBytes(folder.file(QStringLiteral("formats.ini"))).startsWith("[Formats]\r\n"));
    }

    void bitmapWithoutClassIsAskedAtLoad() {
        ProgramFolder folder;
        WriteBitmap(folder, QStringLiteral("x.bmp"));
        WriteBitmap(folder, QStringLiteral("SHN.bmp"));
        folder.write(QStringLiteral("formats.ini"), "[Formats]\r\nx=Lossy\r\n");
        ScriptedDialogs dialogs;
        // One answer is enough for two bitmaps: x has its class in the file, and only SHN has to
        // be asked about.
        dialogs.answerMessage(MsgAnswer::Yes);
        // No icon loader or added handler is set, so this also shows that loading works without
        // them.
        FormatRegistry formats(dialogs);
        formats.LoadFormats(folder.path());
        QCOMPARE(dialogs.asked().size(), 1);
        ExpectQuestion(dialogs.last(), QStringLiteral("SHN"));
        QCOMPARE(formats.Count(), 2);
        QCOMPARE(formats.GetLosslessFlag(QStringLiteral("x")), 2);
        QCOMPARE(formats.GetLosslessFlag(QStringLiteral("SHN")), 1);
    }

    void aBitmapThatFailsEndsTheLoad() {
        ProgramFolder folder;
        WriteBitmap(folder, QStringLiteral("A.bmp"));
        WriteBitmap(folder, QStringLiteral("B.bmp"));
        folder.write(QStringLiteral("formats.ini"),
                     "[Formats]\r\nA=Lossy\r\nB=Lossy\r\nC=Lossy\r\n");
        ScriptedDialogs dialogs;
        FormatRegistry formats(dialogs);
        int calls = 0;
        // Counts calls instead of checking names, because either bitmap may come first. The second
        // call throws, whichever file it is for.
        formats.setIconLoader([&](const QString&, const QString&) {
            if (++calls == 2)
                throw AppError(481, QStringLiteral("Invalid picture"));
        });
        QVERIFY_THROWS_EXCEPTION(AppError, formats.LoadFormats(folder.path()));
        // The first bitmap stays registered, the failing one is not kept, and C from formats.ini
        // is never reached.
        QCOMPARE(formats.Count(), 1);
    }

    void filterRule_data() {
        // The filter column holds ViewFilter values as numbers: 0 shows all, 1 lossless only, 2
        // lossy only, 3 need lossless and 4 do not have. In the wrongDate column "1" and "2" mark
        // a wrong date, while "0" and an empty text do not.
        QTest::addColumn<int>("filter");
        QTest::addColumn<bool>("showWrongDate");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("wrongDate");
        QTest::addColumn<bool>("passes");
        const QString flac = QStringLiteral("FLAC"), mp3 = QStringLiteral("MP3");
        QTest::newRow("all, wrong date hidden") << 0 << false << flac << "1" << false;
        QTest::newRow("all, wrong date shown") << 0 << true << flac << "1" << true;
        QTest::newRow("lossless only, lossless") << 1 << true << flac << "" << true;
        QTest::newRow("lossless only, no format") << 1 << true << ""
                                                  << "" << false;
        // Showing wrong dates does not help here: a recording with a wrong date does not count as
        // a lossless one, although FLAC is.
        QTest::newRow("lossless only, wrong date") << 1 << true << flac << "1" << false;
        QTest::newRow("lossy only, lossy") << 2 << true << mp3 << "" << true;
        QTest::newRow("lossy only, lossless") << 2 << true << flac << "" << false;
        QTest::newRow("need lossless, lossy") << 3 << true << mp3 << "0" << true;
        QTest::newRow("need lossless, lossless") << 3 << true << flac << "" << false;
        QTest::newRow("do not have, no format") << 4 << true << ""
                                                << "" << true;
        // A listing with a wrong date counts as one the user does not have, even with a format.
        // The next row hides it again, because showWrongDate is checked as well.
        QTest::newRow("do not have, wrong date shown") << 4 << true << flac << "2" << true;
        QTest::newRow("do not have, wrong date hidden") << 4 << false << flac << "2" << false;
        QTest::newRow("do not have, lossy") << 4 << true << mp3 << "" << false;
    }
    void filterRule() {
        QFETCH(int, filter);
        QFETCH(bool, showWrongDate);
        QFETCH(QString, format);
        QFETCH(QString, wrongDate);
        QFETCH(bool, passes);
        ProgramFolder folder;
        // Both formats get their class from the file, so no row raises a question and no answers
        // are scripted.
        folder.write(QStringLiteral("formats.ini"), "[Formats]\r\nFLAC=Lossless\r\nMP3=Lossy\r\n");
        ScriptedDialogs dialogs;
        FormatRegistry formats(dialogs);
        formats.LoadFormats(folder.path());
        // The number from the table is cast to the enum, so reordering the values of ViewFilter
        // would change what the rows test.
        QCOMPARE(ListingPassesFilter(formats, ViewFilter(filter), showWrongDate, format, wrongDate),
                 passes);
    }
};

QTEST_MAIN(FormatsTest)
#include "test_formats.moc"
