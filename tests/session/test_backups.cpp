/*
 * Exercises BackupStore and BackUpBeforeSave on real files in temporary folders. A test writes a
 * catalog, has it backed up under a given time, then overwrites it and compares names, contents
 * and counts. The number of listings written serves as a mark that tells which save a backup came
 * from. Each test makes its own program and catalog folders, so no files are shared between them.
 * The backup must come before the overwrite, as it keeps the file that is about to be replaced.
 */
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "TestHelpers.h"
#include "session/BackupStore.h"
#include "support/FileRemover.h"
#include "support/modGlobal.h"

// The backups Save keeps of the file it replaces.
class BackupsTest : public QObject {
    Q_OBJECT

    static QString Write(const QString& path, const QByteArray& bytes) {
        // Some tests write into subfolders that do not exist yet, such as a/ and b/.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QString error;
        // The callback reports a short write as a failure. An error is only logged, and the path
        // is returned in either case, so a failed write shows up in the checks of the calling
        // test.
        if (!ReplaceFile(
                path, [&](QIODevice& file) { return file.write(bytes) == bytes.size(); }, &error))
            qWarning("%s", qPrintable(error));
        return path;
    }
    // The Type element is there to be left out of the count: Catalog(3) has four child elements
    // but three listings.
    static QByteArray Catalog(int listings) {
        QByteArray bytes = "<?xml version=\"1.0\"?>\n<Catalog>";
        for (int i = 1; i <= listings; ++i)
            bytes += "<Item ID=\"" + QByteArray::number(i) + "\" Venue=\"V\"/>";
        return bytes + "<Type Name=\"Radio\"/></Catalog>\n";
    }
    static QStringList Names(const QVector<BackupStore::Backup>& backups) {
        QStringList names;
        for (const BackupStore::Backup& backup : backups)
            names << QFileInfo(backup.path).fileName();
        return names;
    }
    // Two paths on one file system with the same inode are the same file, which is how a hard link
    // is told from a copy. The result is 0 if the file cannot be examined.
    static ino_t Inode(const QString& path) {
        struct stat status {};
        return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
    }

    // A fixed time makes the file names predictable: 19:30:05 appears in them as 19.30.05.
    const QDateTime at_{QDate(2026, 12, 18), QTime(19, 30, 5)};

  private slots:
    void eachSaveKeepsTheOldFileUnderItsOwnName() {
        ProgramFolder program;
        QTemporaryDir catalogs;
        const QString catalog = Write(catalogs.filePath(QStringLiteral("Shows.xml")), Catalog(1));
        const BackupStore store(program.path());
        const QString folder = store.folderFor(catalog);
        // The folder lies directly under Backups. Its name starts with the catalog's name but goes
        // on after it, which leaves room to tell catalogs of the same name apart.
        QCOMPARE(QFileInfo(folder).dir().path(), program.file(QStringLiteral("Backups")));
        QVERIFY(QFileInfo(folder).fileName().startsWith(QStringLiteral("Shows ")));

        // The backup is the old file itself (a hard link), not a second write of it.
        const ino_t oldFile = Inode(catalog);
        QString first;
        QVERIFY(store.backUp(catalog, at_, &first));
        QCOMPARE(first, folder + QStringLiteral("/Shows 2026-12-18 19.30.05.xml"));
        QCOMPARE(Inode(first), oldFile);
        // The backup shares its inode with the catalog at this point. It keeps its contents only
        // because the write puts a new file under the catalog's name and does not change the old
        // one in place.
        Write(catalog, Catalog(2));
        QCOMPARE(ReadFileBytes(first), Catalog(1));

        // Two more saves in the same second: numbered names, nothing overwritten.
        QString second, third;
        QVERIFY(store.backUp(catalog, at_, &second));
        Write(catalog, Catalog(3));
        // 400 milliseconds later is still second 05, and the name goes no finer than seconds, so
        // this one needs the number 3.
        QVERIFY(store.backUp(catalog, at_.addMSecs(400), &third));
        QCOMPARE(QFileInfo(second).fileName(), QStringLiteral("Shows 2026-12-18 19.30.05 (2).xml"));
        QCOMPARE(QFileInfo(third).fileName(), QStringLiteral("Shows 2026-12-18 19.30.05 (3).xml"));
        QCOMPARE(ReadFileBytes(first), Catalog(1));
        QCOMPARE(ReadFileBytes(second), Catalog(2));
        QCOMPARE(ReadFileBytes(third), Catalog(3));

        // Newest first, with size and listing count; files that are no backups are left out.
        Write(folder + QStringLiteral("/Shows recovery.xml"), Catalog(9));
        Write(folder + QStringLiteral("/notes.txt"), "x");
        // The name has the form of a backup, so the file is listed although its contents cannot be
        // read as a catalog. Its count is then -1, which keeps it apart from a catalog with 0
        // listings.
        Write(folder + QStringLiteral("/Shows 2026-12-18 19.31.00.xml"), "not a catalog");
        const QVector<BackupStore::Backup> backups = store.list(catalog, true);
        QCOMPARE(Names(backups), QStringList({QStringLiteral("Shows 2026-12-18 19.31.00.xml"),
                                              QStringLiteral("Shows 2026-12-18 19.30.05 (3).xml"),
                                              QStringLiteral("Shows 2026-12-18 19.30.05 (2).xml"),
                                              QStringLiteral("Shows 2026-12-18 19.30.05.xml")}));
        QCOMPARE(backups[0].listings, -1);
        QCOMPARE(backups[1].listings, 3);
        QCOMPARE(backups[3].listings, 1);
        QCOMPARE(backups[3].size, qint64(Catalog(1).size()));
        // This backup was made at 400 milliseconds past the second, but the time in the list has
        // whole seconds only.
        QCOMPARE(backups[1].taken, at_);

        // A catalog not yet on disk has nothing to keep.
        QString none = QStringLiteral("unset");
        QVERIFY(store.backUp(catalogs.filePath(QStringLiteral("New.xml")), at_, &none));
        QVERIFY(none.isEmpty());
    }

    void catalogsOfOneNameKeepApart() {
        ProgramFolder program;
        QTemporaryDir catalogs;
        const QString a = Write(catalogs.filePath(QStringLiteral("a/Shows.xml")), Catalog(1));
        const QString b = Write(catalogs.filePath(QStringLiteral("b/Shows.xml")), Catalog(2));
        const BackupStore store(program.path());
        QVERIFY(store.folderFor(a) != store.folderFor(b));
        // The same file by another spelling of its path is the same catalog.
        QCOMPARE(store.folderFor(catalogs.filePath(QStringLiteral("a/../a/Shows.xml"))),
                 store.folderFor(a));
        // Both backups get the same time and the same file name. They can exist side by side only
        // because the folders differ.
        QVERIFY(store.backUp(a, at_));
        QVERIFY(store.backUp(b, at_));
        QCOMPARE(store.list(a).size(), 1);
        QCOMPARE(store.list(b).size(), 1);
        QCOMPARE(ReadFileBytes(store.list(a)[0].path), Catalog(1));
        QCOMPARE(ReadFileBytes(store.list(b)[0].path), Catalog(2));
    }

    void onlyTheNewestAreKept() {
        ProgramFolder program;
        QTemporaryDir catalogs;
        const QString catalog = Write(catalogs.filePath(QStringLiteral("Shows.xml")), Catalog(0));
        const BackupStore store(program.path());
        ScriptedQuestions dialogs;
        for (int i = 0; i < 12; ++i) {
            // Pass i saves a catalog of i listings at hour i, so time and count identify the same
            // backup in the checks below.
            Write(catalog, Catalog(i));
            QVERIFY(BackUpBeforeSave(store, catalog, 10, at_.addSecs(i * 3600), dialogs));
        }
        // A question is asked only when a backup fails, so twelve good ones ask nothing.
        QCOMPARE(dialogs.asked().size(), 0);
        Write(store.folderFor(catalog) + QStringLiteral("/Shows recovery.xml"), Catalog(1));
        store.prune(catalog, 10);
        const QVector<BackupStore::Backup> kept = store.list(catalog, true);
        QCOMPARE(kept.size(), 10);
        // Hours 0 to 11 were saved and ten are kept, so the newest is hour 11 and the oldest is
        // hour 2. The recovery file neither takes one of the ten places nor is removed.
        QCOMPARE(kept.first().taken, at_.addSecs(11 * 3600));
        QCOMPARE(kept.first().listings, 11);
        QCOMPARE(kept.last().taken, at_.addSecs(2 * 3600));
        QVERIFY(
            QFileInfo::exists(store.folderFor(catalog) + QStringLiteral("/Shows recovery.xml")));

        // A smaller limit takes effect at the next save; the newest always stays.
        store.prune(catalog, 0);
        QCOMPARE(store.list(catalog).size(), 1);
    }

    // Save sets the backups beyond those kept aside, with those a program that ended
    // meanwhile had left: they leave the list at once, and the disk through a remover.
    void backupsBeyondTheKeptLeaveTheListAtOnce() {
        ProgramFolder program;
        QTemporaryDir catalogs;
        const QString catalog = Write(catalogs.filePath(QStringLiteral("Shows.xml")), Catalog(0));
        const BackupStore store(program.path());
        for (int i = 0; i < 6; ++i) {
            Write(catalog, Catalog(i));
            QVERIFY(store.backUp(catalog, at_.addSecs(i * 3600)));
        }
        const QString folder = store.folderFor(catalog);
        Write(folder + QStringLiteral("/Shows recovery.xml"), Catalog(1));
        // Stands for a file that an earlier run had set aside and not yet deleted.
        Write(folder + QStringLiteral("/.Shows 2026-12-17 10.00.00.xml.removing"), Catalog(1));
        const QStringList newest = Names(store.list(catalog)).mid(0, 2);
        ScriptedQuestions dialogs;
        QStringList setAside;
        // This makes a seventh backup, for hour 6. With three kept, hours 6, 5 and 4 remain. Hours
        // 0 to 3 are set aside, and with the leftover above that makes five paths.
        QVERIFY(BackUpBeforeSave(store, catalog, 3, at_.addSecs(6 * 3600), dialogs, &setAside));
        QCOMPARE(Names(store.list(catalog)).mid(1), newest);
        QCOMPARE(setAside.size(), 5);
        // Setting aside does not delete: the files are gone from the list but still on disk until
        // the remover gets them.
        for (const QString& path : setAside)
            QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        {
            // The block ends the remover's life before the folder is read, so its deletions have
            // to be finished when its destructor returns.
            FileRemover remover;
            remover.remove(setAside);
        }
        // Hidden files are included because names set aside can start with a dot, and one still
        // there would otherwise go unnoticed.
        QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        left.sort();
        QStringList expected = Names(store.list(catalog)) << QStringLiteral("Shows recovery.xml");
        expected.sort();
        QCOMPARE(left, expected);
        // The catalog was not written again after the loop, so the newest backup holds the same
        // five listings as the one before it.
        QCOMPARE(ReadFileBytes(store.list(catalog).first().path), Catalog(5));
    }

    void aBackupThatCannotBeMadeIsReported_data() {
        QTest::addColumn<MsgAnswer>("answer");
        QTest::newRow("save anyway") << MsgAnswer::Yes;
        QTest::newRow("do not save") << MsgAnswer::No;
    }
    void aBackupThatCannotBeMadeIsReported() {
        QFETCH(MsgAnswer, answer);
        ProgramFolder program;
        QTemporaryDir catalogs;
        const QString catalog = Write(catalogs.filePath(QStringLiteral("Shows.xml")), Catalog(1));
        // A file where the backup folder should be: no folder can be made there.
        program.write(QStringLiteral("Backups"), "in the way");
        const BackupStore store(program.path());
        QString error;
        QVERIFY(!store.backUp(catalog, at_, nullptr, &error));
        QVERIFY(!error.isEmpty());

        ScriptedQuestions dialogs;
        // The answer has to be in place before BackUpBeforeSave asks for it.
        dialogs.answerMessage(answer);
        // The result says whether the save may go on: true after Yes, although there is no backup,
        // and false after No.
        QCOMPARE(BackUpBeforeSave(store, catalog, 10, at_, dialogs), answer == MsgAnswer::Yes);
        QCOMPARE(dialogs.failures(), QStringList());
        const ScriptedQuestions::Question& asked = dialogs.last();
        QCOMPARE(asked.title, QStringLiteral("Save"));
        QCOMPARE(asked.buttons, MsgButtons::YesNo);
        QCOMPARE(asked.icon, MsgIcon::Exclamation);
        QVERIFY(asked.text.startsWith(QStringLiteral("No backup of ") +
                                      QDir::toNativeSeparators(catalog) +
                                      QStringLiteral(" could be made in ")));
        QVERIFY(asked.text.contains(error));
        QVERIFY(asked.text.endsWith(
            QStringLiteral("Save anyway, without keeping the file it replaces?")));
        QCOMPARE(ReadFileBytes(catalog), Catalog(1));
    }

    void aFolderTheUserMayNotWriteIsReported() {
        ProgramFolder program;
        QTemporaryDir catalogs;
        const QString catalog = Write(catalogs.filePath(QStringLiteral("Shows.xml")), Catalog(1));
        QFile(catalog).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ReadGroup | QFileDevice::ReadOther);
        // Everything but the backup folder is open to the user the child process runs as.
        MakeFolderWritable(catalogs.path());
        MakeFolderWritable(program.path());
        const BackupStore store(program.path());
        // The folder has to exist before its rights are changed. Its parent is then opened and
        // only the folder itself closed, so the failure can come from nowhere else.
        QVERIFY(QDir().mkpath(store.folderFor(catalog)));
        MakeFolderWritable(store.rootFolder());
        MakeFolderReadOnly(store.folderFor(catalog));
        // The child has its own memory, so its outcome comes back as an exit code: 0 for a failure
        // with a message, which is expected, 1 if a backup was made, 2 for a failure without a
        // message.
        const int exit = RunInChildProcess(
            [&] {
                QString error;
                return store.backUp(catalog, at_, nullptr, &error) ? 1 : error.isEmpty() ? 2 : 0;
            },
            ChildLimits{-1, true});
        // Undone before the first check, because a failing QCOMPARE leaves the function at once
        // and the temporary folder could then not be cleared away.
        MakeFolderWritable(store.folderFor(catalog));
        QCOMPARE(exit, 0);
        QCOMPARE(store.list(catalog).size(), 0);
    }
};

QTEST_GUILESS_MAIN(BackupsTest)
#include "test_backups.moc"
