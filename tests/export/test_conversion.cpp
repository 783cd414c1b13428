#include <sys/resource.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <algorithm>
#include <csignal>

#include "TestHelpers.h"
#include "catalog/CatalogDocument.h"
#include "export/modConvertTo12.h"
#include "support/clsStack.h"

// The conversion of a catalog of the earlier two-file layout, over the fixture pair in
// tests/fixtures/conversion.
class ConversionTest : public QObject {
    Q_OBJECT

    // A program folder with the pair in its own "Music" folder.
    struct Pair {
        ProgramFolder folder;
        QString catalog, user;
        QByteArray catalogBytes, userBytes;
        QList<bool> busy;  // the pointer switches, in order
        Pair() {
            QDir(folder.path()).mkdir(QStringLiteral("Music"));
            catalog = folder.copyFixture(QStringLiteral("conversion/Shows.xml"),
                                         QStringLiteral("Music/Shows.xml"));
            user = folder.copyFixture(QStringLiteral("conversion/Shows User.xml"),
                                      QStringLiteral("Music/Shows User.xml"));
            catalogBytes = ReadFileBytes(catalog);
            userBytes = ReadFileBytes(user);
        }
        QString backup(const QString& name = {}) const {
            return folder.file(QStringLiteral("Conversion Backup") +
                               (name.isEmpty() ? QString() : QLatin1Char('/') + name));
        }
        bool convert(ScriptedQuestions& dialogs, const QString& userPath) {
            return ConvertFileTo12(catalog, userPath, dialogs, folder.path(),
                                   [this](bool on) { busy << on; });
        }
        bool convert(ScriptedQuestions& dialogs) { return convert(dialogs, user); }
        bool untouched() const {
            return ReadFileBytes(catalog) == catalogBytes && ReadFileBytes(user) == userBytes &&
                   !QFile::exists(ConversionStagingPath(catalog));
        }
    };

    // An item's attributes as "name=value", sorted, and its children's names in order.
    static QStringList Attributes(pugi::xml_node item) {
        QStringList list;
        for (pugi::xml_attribute a = item.first_attribute(); a; a = a.next_attribute())
            list << QString::fromUtf8(a.name()) + QLatin1Char('=') + QString::fromUtf8(a.value());
        list.sort();
        return list;
    }
    static QStringList Children(pugi::xml_node item) {
        QStringList list;
        for (pugi::xml_node c = item.first_child(); c; c = c.next_sibling())
            list << QString::fromUtf8(c.name()) + QLatin1Char('=') + ElementText(c);
        return list;
    }

  private slots:
    void init() {
        dialogs_.clear();
        SetErrorStack(&stack_);
    }
    void cleanup() {
        SetErrorStack(nullptr);
        QCOMPARE(dialogs_.pending(), 0);
    }

    void oldFormatCodes_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("format");
        QTest::newRow("1") << "1"
                           << "FLAC";
        QTest::newRow("3.0 by its value") << "3.0"
                                          << "SHN";
        QTest::newRow("3.5 matches no row") << "3.5"
                                            << "3.5";
        QTest::newRow("leading number") << "6 tapes"
                                        << "Tape";
        QTest::newRow("10") << "10"
                            << "Quicktime";
        QTest::newRow("11") << "11"
                            << "11";
        QTest::newRow("0 exactly") << "0"
                                   << "";
        QTest::newRow("00 stays") << "00"
                                  << "00";
        QTest::newRow("text stays") << "Reel"
                                    << "Reel";
    }
    void oldFormatCodes() {
        QFETCH(QString, code);
        QFETCH(QString, format);
        QCOMPARE(OldFormatName(code), format);
    }

    void mergesUserFileIntoCatalog() {
        Pair pair;
        dialogs_.answerMessage(MsgAnswer::Yes);
        QVERIFY(pair.convert(dialogs_));
        QCOMPARE(dialogs_.asked().size(), 1);
        QCOMPARE(dialogs_.last().text,
                 QStringLiteral("The selected catalog needs to be updated to the version 1.2 "
                                "format.  Would you like to do that now?"));
        QCOMPARE(dialogs_.last().title, QStringLiteral("Confirm conversion"));
        QCOMPARE(dialogs_.last().buttons, MsgButtons::YesNo);
        QCOMPARE(dialogs_.last().icon, MsgIcon::Question);
        QCOMPARE(pair.busy, (QList<bool>{true, false}));

        CatalogDocument merged;
        QVERIFY(merged.load(pair.catalog));
        QVector<pugi::xml_node> items;
        for (pugi::xml_node item : merged.catalog().children("Item"))
            items << item;
        QCOMPARE(items.size(), 6);
        // "D" gives FLAC; the empty user Venue wins and is cleaned away; the user's set list
        // replaces the catalog's, the catalog's notes stay.
        QCOMPARE(Attributes(items[0]),
                 (QStringList{"DateAdded=12/03/2002", "Day=17", "Format=FLAC", "Grade=A", "ID=3",
                              "Length=90", "Month=5", "Seeder=Joe", "Source=AUD", "Stored=Box 4",
                              "Type=Concert", "Year=1994"}));
        QCOMPARE(Children(items[0]),
                 (QStringList{"Notes=Catalog notes", "SetList=Intro\\nSong B"}));
        // "007" is matched with the user item "7"; "M" gives MP3; no Type means Concert.
        QCOMPARE(Attributes(items[1]), (QStringList{"Format=MP3", "Grade=B", "ID=007", "Source=SBD",
                                                    "Type=Concert", "Venue=Arena", "Year=1995"}));
        // Without a user item a listing keeps its own values.
        QCOMPARE(Attributes(items[2]),
                 (QStringList{"DateAdded=2001-01-01", "Format=LP", "ID=5", "Seeder=Ann",
                              "Stored=Shelf", "Type=Album", "Venue=Studio", "Year=1996"}));
        // "0" gives no Format at all; the user's empty WrongDate clears the catalog's.
        QCOMPARE(Attributes(items[3]), (QStringList{"ID=2", "Type=Bootleg", "Venue=Club"}));
        // The added listings follow the highest ID 7 in user-file order, keeping FileType
        // and Date; "DAT" holds a "D" and gives FLAC.
        QCOMPARE(Attributes(items[4]),
                 (QStringList{"Date=2003-04-05", "FileType=4", "Format=CD", "ID=8",
                              "Type=Interview", "Venue=Radio", "Year=1999"}));
        QCOMPARE(Children(items[4]), QStringList{"Comment=Added by me"});
        QCOMPARE(Attributes(items[5]), (QStringList{"FileType=1", "Format=FLAC", "ID=9",
                                                    QString::fromUtf8("Venue=Café")}));
        QCOMPARE(ElementText(merged.catalog().child("Type")), QStringLiteral("Soundboard"));

        // Both old files are kept whole in the backup folder; the user file is gone.
        QCOMPARE(ReadFileBytes(pair.backup(QStringLiteral("Shows.xml"))), pair.catalogBytes);
        QCOMPARE(ReadFileBytes(pair.backup(QStringLiteral("Shows User.xml"))), pair.userBytes);
        QVERIFY(!QFile::exists(pair.user));
        QVERIFY(!QFile::exists(ConversionStagingPath(pair.catalog)));
        QCOMPARE(dialogs_.failures(), QStringList());
    }

    void backupReplacesEarlierCopies() {
        Pair pair;
        pair.folder.write(QStringLiteral("Conversion Backup/Shows.xml"), "older");
        pair.folder.write(QStringLiteral("Conversion Backup/Shows User.xml"), "older");
        dialogs_.answerMessage(MsgAnswer::Yes);
        QVERIFY(pair.convert(dialogs_));
        QCOMPARE(ReadFileBytes(pair.backup(QStringLiteral("Shows.xml"))), pair.catalogBytes);
        QCOMPARE(ReadFileBytes(pair.backup(QStringLiteral("Shows User.xml"))), pair.userBytes);
    }

    void declinedLeavesBothFiles() {
        Pair pair;
        dialogs_.answerMessage(MsgAnswer::No);
        QVERIFY(!pair.convert(dialogs_));
        QVERIFY(pair.untouched());
        QVERIFY(!QFile::exists(pair.backup()));
        QVERIFY(pair.busy.isEmpty());
    }

    void unreadableFilesAreRefused_data() {
        QTest::addColumn<QByteArray>("catalog");
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<bool>("noUserPath");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("icon");
        const QString error = QStringLiteral("Error during conversion");
        const int critical = int(MsgIcon::Critical);
        QTest::newRow("catalog not XML") << QByteArray("<Catalog>") << QByteArray() << false
                                         << "Error reading catalog file." << error << critical;
        QTest::newRow("catalog of another kind")
            << QByteArray("<catalog/>") << QByteArray() << false
            << "File does not appear to be a valid catalog file." << error << critical;
        QTest::newRow("no user file")
            << QByteArray() << QByteArray() << true << "File is already compatible."
            << "Conversion" << int(MsgIcon::Information);
        QTest::newRow("user file not XML")
            << QByteArray() << QByteArray("<User><Item></User>") << false
            << "Error reading user file." << error << critical;
        QTest::newRow("user file of another kind")
            << QByteArray() << QByteArray("<Catalog/>") << false
            << "File does not appear to be a valid user catalog file." << error << critical;
    }
    void unreadableFilesAreRefused() {
        QFETCH(QByteArray, catalog);
        QFETCH(QByteArray, user);
        QFETCH(bool, noUserPath);
        QFETCH(QString, text);
        QFETCH(QString, title);
        QFETCH(int, icon);
        Pair pair;
        if (!catalog.isEmpty())
            pair.catalogBytes =
                ReadFileBytes(pair.folder.write(QStringLiteral("Music/Shows.xml"), catalog));
        if (!user.isEmpty())
            pair.userBytes =
                ReadFileBytes(pair.folder.write(QStringLiteral("Music/Shows User.xml"), user));
        dialogs_.answerMessage(MsgAnswer::Yes).answerMessage(MsgAnswer::OK);
        QVERIFY(!pair.convert(dialogs_, noUserPath ? QString() : pair.user));
        QCOMPARE(dialogs_.asked().size(), 2);
        QCOMPARE(dialogs_.last().text, text);
        QCOMPARE(dialogs_.last().title, title);
        QCOMPARE(dialogs_.last().buttons, MsgButtons::OK);
        QCOMPARE(int(dialogs_.last().icon), icon);
        QVERIFY(pair.untouched());
        QVERIFY(!QFile::exists(pair.backup()));
        QCOMPARE(pair.busy, (QList<bool>{true, false}));
    }

    // Each obstacle makes one step of storing the conversion fail: writing the merged catalog,
    // creating the backup folder, or the second backup copy after the first was made.
    void failedStepKeepsTheOldCatalog_data() {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<bool>("asFolder");
        QTest::newRow("merged catalog cannot be written") << "Music/Shows.xml.converted" << true;
        QTest::newRow("backup folder cannot be made") << "Conversion Backup" << false;
        QTest::newRow("second backup copy fails") << "Conversion Backup/Shows User.xml" << true;
    }
    void failedStepKeepsTheOldCatalog() {
        QFETCH(QString, obstacle);
        QFETCH(bool, asFolder);
        Pair pair;
        if (asFolder)
            QVERIFY(QDir().mkpath(pair.folder.file(obstacle) + QStringLiteral("/inside")));
        else
            pair.folder.write(obstacle, "a file");
        dialogs_.answerMessage(MsgAnswer::Yes).expectErrorReport();
        QVERIFY(!pair.convert(dialogs_));
        QVERIFY(dialogs_.last().information.startsWith(QStringLiteral("Error #")));
        QVERIFY(dialogs_.last().information.endsWith(
            QStringLiteral("\r\nModule: modConvertTo12\r\nProcedure: ConvertFileTo12\r\n")));
        QVERIFY2(dialogs_.last().text.contains(
                     QStringLiteral("The catalog was not converted; its files are unchanged.")),
                 qPrintable(dialogs_.last().text));
        QCOMPARE(ReadFileBytes(pair.catalog), pair.catalogBytes);
        QCOMPARE(ReadFileBytes(pair.user), pair.userBytes);
        QVERIFY(!QFileInfo(ConversionStagingPath(pair.catalog)).isFile());
        QCOMPARE(pair.busy, (QList<bool>{true, false}));
        QCOMPARE(dialogs_.failures(), QStringList());
    }

    // The file size limit stops the merged catalog in the middle of its writing, after the
    // first bytes have gone out: the old pair stays as it was, and nothing is left beside it.
    void mergedWriteFailingHalfWayKeepsTheOldCatalog() {
        qint64 mergedSize = 0;
        {
            Pair trial;
            dialogs_.answerMessage(MsgAnswer::Yes);
            QVERIFY(trial.convert(dialogs_));
            mergedSize = ReadFileBytes(trial.catalog).size();
        }
        dialogs_.clear();
        Pair pair;
        const qint64 limit = std::max(pair.catalogBytes.size(), pair.userBytes.size()) + 1;
        QVERIFY(mergedSize > limit);
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = rlim_t(limit);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        dialogs_.answerMessage(MsgAnswer::Yes).expectErrorReport();
        const bool converted = pair.convert(dialogs_);
        setrlimit(RLIMIT_FSIZE, &saved);
        QVERIFY(!converted);
        QVERIFY(
            dialogs_.last().text.contains(QStringLiteral("Could not write the converted catalog")));
        QVERIFY(pair.untouched());
        QVERIFY(!QFile::exists(pair.backup()));
        QCOMPARE(QDir(QFileInfo(pair.catalog).path()).entryList(QDir::Files),
                 (QStringList{"Shows User.xml", "Shows.xml"}));
    }

    // A user file that cannot be removed would have the catalog converted again on the next
    // open, its added listings doubled: the old catalog is put back instead.
    void userFileThatStaysBringsTheOldCatalogBack() {
        Pair pair;
        const auto immutable = [&](bool on) {
            return QProcess::execute(QStringLiteral("chattr"),
                                     {on ? QStringLiteral("+i") : QStringLiteral("-i"), pair.user});
        };
        if (immutable(true) != 0)
            QSKIP("chattr cannot keep a file from being removed here");
        dialogs_.answerMessage(MsgAnswer::Yes).expectErrorReport();
        const bool converted = pair.convert(dialogs_);
        immutable(false);
        QVERIFY(!converted);
        QVERIFY(
            dialogs_.last().text.contains(QStringLiteral("Could not remove the old user file")));
        QVERIFY(dialogs_.last().text.contains(QStringLiteral("its files are unchanged")));
        QVERIFY(pair.untouched());
        QCOMPARE(ReadFileBytes(pair.backup(QStringLiteral("Shows.xml"))), pair.catalogBytes);
    }

  private:
    ScriptedQuestions dialogs_;
    clsStack stack_;
};

QTEST_GUILESS_MAIN(ConversionTest)
#include "test_conversion.moc"
