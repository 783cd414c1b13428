#include <sys/resource.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <algorithm>
#include <cerrno>
#include <csignal>

#include "TestHelpers.h"
#include "catalog/CatalogDocument.h"
#include "export/modConvertTo12.h"
#include "support/FileReplace.h"
#include "support/clsStack.h"

namespace {
// The write calls of the replace routine, counted: the one numbered `failAtWrite` finds the
// disk full.
int writes = 0;
int failAtWrite = 0;
ssize_t CountedWrite(int fd, const void* data, size_t size) {
    if (++writes == failAtWrite) {
        errno = ENOSPC;
        return -1;
    }
    return write(fd, data, size);
}
}  // namespace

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
        ConversionBackups made;
        // The backup folder of the pair's folder.
        QString backups() const { return ConversionBackupFolder(folder.path(), catalog); }
        QStringList backupFiles() const { return QDir(backups()).entryList(QDir::Files); }
        bool convert(ScriptedQuestions& dialogs, const QString& userPath) {
            return ConvertFileTo12(
                catalog, userPath, dialogs, folder.path(), [this](bool on) { busy << on; }, &made);
        }
        // The pair as it was before any conversion.
        void restore() const {
            folder.write(QStringLiteral("Music/Shows.xml"), catalogBytes);
            folder.write(QStringLiteral("Music/Shows User.xml"), userBytes);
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
        QCOMPARE(ReadFileBytes(pair.made.catalog), pair.catalogBytes);
        QCOMPARE(ReadFileBytes(pair.made.user), pair.userBytes);
        QCOMPARE(QFileInfo(pair.made.catalog).path(), pair.backups());
        QVERIFY(QFileInfo(pair.made.catalog).fileName().startsWith(QStringLiteral("Shows 2")));
        QVERIFY(QFileInfo(pair.made.user).fileName().startsWith(QStringLiteral("Shows User 2")));
        QVERIFY(!QFile::exists(pair.user));
        QVERIFY(!QFile::exists(ConversionStagingPath(pair.catalog)));
        QCOMPARE(dialogs_.failures(), QStringList());
        // The merged catalog carries the mark of the user file that went into it.
        QVERIFY(AttributeText(merged.catalog(), "ConvertedUserFile").startsWith("sha256:"));
    }

    // Every conversion keeps copies under names never used before, also within one second;
    // a catalog of the same name in another folder keeps its copies apart.
    void backupsAreNeverOverwritten() {
        Pair pair;
        dialogs_.answerMessage(MsgAnswer::Yes);
        QVERIFY(pair.convert(dialogs_));
        const ConversionBackups first = pair.made;
        pair.restore();
        pair.folder.write(QStringLiteral("Music/Shows.xml"), pair.catalogBytes + "\n");
        dialogs_.answerMessage(MsgAnswer::Yes);
        QVERIFY(pair.convert(dialogs_));
        QVERIFY(pair.made.catalog != first.catalog && pair.made.user != first.user);
        QCOMPARE(ReadFileBytes(first.catalog), pair.catalogBytes);
        QCOMPARE(ReadFileBytes(pair.made.catalog), pair.catalogBytes + "\n");
        QCOMPARE(pair.backupFiles().size(), 4);

        QDir(pair.folder.path()).mkdir(QStringLiteral("Other"));
        const QString other = pair.folder.copyFixture(QStringLiteral("conversion/Shows.xml"),
                                                      QStringLiteral("Other/Shows.xml"));
        const QString otherUser = pair.folder.copyFixture(
            QStringLiteral("conversion/Shows User.xml"), QStringLiteral("Other/Shows User.xml"));
        ConversionBackups made;
        dialogs_.answerMessage(MsgAnswer::Yes);
        QVERIFY(ConvertFileTo12(other, otherUser, dialogs_, pair.folder.path(), {}, &made));
        QVERIFY(QFileInfo(made.catalog).path() != pair.backups());
        QCOMPARE(QFileInfo(made.catalog).path(), ConversionBackupFolder(pair.folder.path(), other));
        QCOMPARE(pair.backupFiles().size(), 4);
    }

    // The program died after the merged catalog took the old one's place but before the
    // user file was removed: the next open recognises the conversion by its mark, converts
    // nothing again (the added listings are not doubled) and only offers to remove the user
    // file. A killed conversion's merged file beside the catalog goes too.
    void convertedCatalogIsNotConvertedAgain_data() {
        QTest::addColumn<bool>("remove");
        QTest::newRow("leftover removed") << true;
        QTest::newRow("leftover kept") << false;
    }
    void convertedCatalogIsNotConvertedAgain() {
        QFETCH(bool, remove);
        Pair pair;
        dialogs_.answerMessage(MsgAnswer::Yes);
        QVERIFY(pair.convert(dialogs_));
        const QByteArray converted = ReadFileBytes(pair.catalog);
        pair.folder.write(QStringLiteral("Music/Shows User.xml"), pair.userBytes);
        pair.folder.write(QStringLiteral("Music/Shows.xml.converted"), "<Catalog>");
        dialogs_.clear();
        dialogs_.answerMessage(remove ? MsgAnswer::Yes : MsgAnswer::No);
        QVERIFY(pair.convert(dialogs_));
        QCOMPARE(dialogs_.asked().size(), 1);
        QCOMPARE(dialogs_.last().text,
                 QStringLiteral("The selected catalog has already been converted to the version "
                                "1.2 format, and the old user file %1 beside it is left over "
                                "from that conversion (its listings are in the catalog).  Would "
                                "you like to remove it now?")
                     .arg(QDir::toNativeSeparators(pair.user)));
        QCOMPARE(dialogs_.last().title, QStringLiteral("Conversion"));
        QCOMPARE(dialogs_.last().buttons, MsgButtons::YesNo);
        QCOMPARE(dialogs_.last().icon, MsgIcon::Question);
        QCOMPARE(ReadFileBytes(pair.catalog), converted);
        QCOMPARE(QFile::exists(pair.user), !remove);
        QVERIFY(!QFile::exists(ConversionStagingPath(pair.catalog)));
        QCOMPARE(pair.backupFiles().size(), 2);
    }

    // A catalog of the earlier program in its 8-bit text: the conversion reads it as
    // windows-1252, says so once, and the merged catalog is UTF-8.
    void eightBitCatalogIsConvertedAndSaidSo() {
        Pair pair;
        pair.folder.write(QStringLiteral("Music/Shows.xml"),
                          "<Catalog><Item ID=\"99\" Venue=\"Z\xFCrich\"/></Catalog>");
        dialogs_.answerMessage(MsgAnswer::Yes).answerMessage(MsgAnswer::OK);
        QVERIFY(pair.convert(dialogs_));
        QCOMPARE(dialogs_.asked().size(), 2);
        QVERIFY(dialogs_.last().text.contains(QStringLiteral("read as windows-1252")));
        QCOMPARE(dialogs_.last().icon, MsgIcon::Information);
        CatalogDocument merged;
        QVERIFY(merged.load(pair.catalog));
        QVERIFY(!merged.loadReport().contentDiffersFromFile());
        QCOMPARE(AttributeText(merged.findItem(QStringLiteral("99")), "Venue"),
                 QStringLiteral("Z\u00FCrich"));
    }

    // The conversion replaces the catalog through the program's one replace routine: a
    // catalog reached through a link stays a link, and a private catalog stays private.
    void linkAndModeAreKept() {
        Pair pair;
        const QString real = pair.folder.file(QStringLiteral("Music/Real Shows.xml"));
        QVERIFY(QFile::rename(pair.catalog, real));
        QVERIFY(QFile::link(QStringLiteral("Real Shows.xml"), pair.catalog));
        const QFileDevice::Permissions privateFile = QFileDevice::ReadOwner |
                                                     QFileDevice::WriteOwner |
                                                     QFileDevice::ReadUser | QFileDevice::WriteUser;
        QVERIFY(QFile::setPermissions(real, privateFile));
        dialogs_.answerMessage(MsgAnswer::Yes);
        QVERIFY(pair.convert(dialogs_));
        QVERIFY(QFileInfo(pair.catalog).isSymLink());
        QVERIFY(ReadFileBytes(real).contains("ConvertedUserFile"));
        QCOMPARE(QFile::permissions(real), privateFile);
    }

    void declinedLeavesBothFiles() {
        Pair pair;
        dialogs_.answerMessage(MsgAnswer::No);
        QVERIFY(!pair.convert(dialogs_));
        QVERIFY(pair.untouched());
        QVERIFY(!QFile::exists(pair.backups()));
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
        QVERIFY(!QFile::exists(pair.backups()));
        QCOMPARE(pair.busy, (QList<bool>{true, false}));
    }

    // One step of storing the conversion fails: creating the backup folder, the second
    // backup copy after the first was made, or writing the merged catalog after both.
    void failedStepKeepsTheOldCatalog_data() {
        QTest::addColumn<bool>("backupFolderIsAFile");
        QTest::addColumn<int>("failingWrite");
        QTest::newRow("backup folder cannot be made") << true << 0;
        QTest::newRow("second backup copy fails") << false << 2;
        QTest::newRow("merged catalog cannot be written") << false << 3;
    }
    void failedStepKeepsTheOldCatalog() {
        QFETCH(bool, backupFolderIsAFile);
        QFETCH(int, failingWrite);
        Pair pair;
        if (backupFolderIsAFile)
            pair.folder.write(QStringLiteral("Conversion Backup"), "a file");
        const FileWriteCalls saved = ReplaceFileCalls();
        writes = 0;
        failAtWrite = failingWrite;
        ReplaceFileCalls().write = CountedWrite;
        dialogs_.answerMessage(MsgAnswer::Yes).expectErrorReport();
        const bool converted = pair.convert(dialogs_);
        ReplaceFileCalls() = saved;
        QVERIFY(!converted);
        QVERIFY(dialogs_.last().information.startsWith(QStringLiteral("Error #")));
        QVERIFY(dialogs_.last().information.endsWith(
            QStringLiteral("\r\nModule: modConvertTo12\r\nProcedure: ConvertFileTo12\r\n")));
        QVERIFY2(dialogs_.last().text.contains(
                     QStringLiteral("The catalog was not converted; its files are unchanged.")),
                 qPrintable(dialogs_.last().text));
        if (failingWrite > 0)
            QVERIFY2(dialogs_.last().text.contains(QStringLiteral("No space left on device")),
                     qPrintable(dialogs_.last().text));
        QCOMPARE(ReadFileBytes(pair.catalog), pair.catalogBytes);
        QCOMPARE(ReadFileBytes(pair.user), pair.userBytes);
        QCOMPARE(pair.backupFiles(), QStringList());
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
        QVERIFY2(
            dialogs_.last().text.contains(
                QStringLiteral("The converted catalog could not be written.\r\n\r\n") +
                QDir::toNativeSeparators(pair.catalog) + QStringLiteral("\r\n\r\nFile too large")),
            qPrintable(dialogs_.last().text));
        QVERIFY(pair.untouched());
        QCOMPARE(pair.backupFiles(), QStringList());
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
        QCOMPARE(ReadFileBytes(pair.made.catalog), pair.catalogBytes);
    }

  private:
    ScriptedQuestions dialogs_;
    clsStack stack_;
};

QTEST_GUILESS_MAIN(ConversionTest)
#include "test_conversion.moc"
