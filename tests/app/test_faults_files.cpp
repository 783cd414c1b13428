#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <cstdio>
#include "tree/CatalogTree.h"

#include "MainWindowFixture.h"
#include "catalog/CatalogDocument.h"
#include "session/CatalogSession.h"

// Files the program cannot write: each failure is told to the user once, in plain words,
// the program goes on, and the file that was on disk stays byte for byte as it was.
class FaultsFilesTest : public QObject {
    Q_OBJECT

    static QByteArray Catalog() {
        return "<?xml version=\"1.0\"?>\r\n<Catalog><Item ID=\"1\" Venue=\"Hall\"/></Catalog>\r\n";
    }

    // What the scripted dialogs were asked, one line per message: its first line of text,
    // up to a colon.
    static QString Asked(const ScriptedDialogs& dialogs) {
        QString lines;
        for (const ScriptedDialogs::Question& q : dialogs.asked())
            lines += QString::fromLatin1(KindName(q.kind)) + QLatin1Char('|') + q.title +
                     QLatin1Char('|') +
                     q.text.section(QLatin1Char(':'), 0, 0).section(QStringLiteral("\r\n"), 0, 0) +
                     QLatin1Char('|') + QString::number(int(q.buttons)) + QLatin1Char('|') +
                     QString::number(int(q.icon)) + QLatin1Char('\n');
        return lines;
    }

    // In the child: false (with what happened on stderr) unless `actual` is `expected`.
    static bool Same(const QString& actual, const QString& expected) {
        if (actual == expected)
            return true;
        std::fprintf(stderr, "asked:\n%s\nexpected:\n%s\n", qPrintable(actual),
                     qPrintable(expected));
        return false;
    }

    // A catalog well beyond a few blocks, so that a full disk stops the write half way.
    static QByteArray LargeCatalog() {
        QByteArray items;
        for (int i = 1; i <= 400; ++i)
            items += "<Item ID=\"" + QByteArray::number(i) +
                     "\" Type=\"Concert\" Year=\"1977\" Venue=\"Hall number " +
                     QByteArray::number(i) + "\"/>\r\n";
        return "<?xml version=\"1.0\"?>\r\n<Catalog>\r\n" + items + "</Catalog>\r\n";
    }

  private slots:
    // Save cannot complete: the folder may not be written (as a user, not the superuser),
    // the disk fills up half way, or the catalog's path has become a folder. The user is
    // told where and that the file is unchanged; what was typed stays in memory and is
    // written by the next Save that can be.
    void saveThatCannotComplete_data() {
        QTest::addColumn<bool>("readOnlyFolder");
        QTest::addColumn<qint64>("fileSizeLimit");
        QTest::addColumn<bool>("pathIsAFolder");
        QTest::newRow("read-only folder") << true << qint64(-1) << false;
        QTest::newRow("disk full half way") << false << qint64(8192) << false;
        QTest::newRow("path is a folder") << false << qint64(-1) << true;
    }
    void saveThatCannotComplete() {
        QFETCH(bool, readOnlyFolder);
        QFETCH(qint64, fileSizeLimit);
        QFETCH(bool, pathIsAFolder);
        MainWindowFixture f;
        f.folder.write(QStringLiteral("formats.ini"), "[Formats]\r\n");
        const QByteArray before = LargeCatalog();
        QVERIFY(before.size() > 2 * fileSizeLimit);
        const QString path = f.folder.write(QStringLiteral("Shows.xml"), before);
        frmMain& w = f.start(path);
        w.show();
        Tree(w)->setCurrentNode(FindNode(w, QStringLiteral("s7")));
        QTest::keyClicks(Find<QLineEdit>(w, "txtVenue"), QStringLiteral(" (late show)"));
        QVERIFY(w.session().isModified());

        if (pathIsAFolder) {
            QVERIFY(QFile::remove(path));
            QVERIFY(QDir().mkpath(path + QStringLiteral("/inside")));
        }
        const QStringList filesBefore = QDir(f.folder.path()).entryList(QDir::AllEntries);
        if (readOnlyFolder)
            MakeFolderReadOnly(f.folder.path());
        const QString expected = QStringLiteral("The catalog could not be saved.\r\n\r\n") +
                                 QDir::toNativeSeparators(path) + QStringLiteral("\r\n\r\n");
        const int result = RunInChildProcess(
            [&] {
                // A folder that may not be written takes no backup either: the user is asked
                // first whether to save without one.
                if (readOnlyFolder)
                    f.dialogs.answerMessage(MsgAnswer::Yes);
                f.dialogs.answerMessage(MsgAnswer::OK);
                if (w.session().save())
                    return 1;
                const ScriptedDialogs::Question& q = f.dialogs.last();
                const bool askedForBackup =
                    !readOnlyFolder ||
                    f.dialogs.asked().first().text.startsWith(QStringLiteral("No backup of "));
                const bool clear =
                    askedForBackup && f.dialogs.asked().size() == (readOnlyFolder ? 2 : 1) &&
                    q.title == QStringLiteral("Save") && q.buttons == MsgButtons::OK &&
                    q.icon == MsgIcon::Critical && q.text.startsWith(expected) &&
                    q.text.size() > expected.size() + 40 &&
                    q.text.endsWith(QStringLiteral("The file on disk has not been changed."));
                if (!clear)
                    std::fprintf(stderr, "asked: %s\n", qPrintable(q.text));
                return clear && w.session().isModified() ? 0 : 2;
            },
            ChildLimits{fileSizeLimit, readOnlyFolder});
        MakeFolderWritable(f.folder.path());
        QCOMPARE(result, 0);
        // Nothing is left behind but the backup of the old file.
        QStringList filesAfter = QDir(f.folder.path()).entryList(QDir::AllEntries);
        filesAfter.removeOne(QStringLiteral("Backups"));
        QCOMPARE(filesAfter, filesBefore);
        if (pathIsAFolder) {
            QVERIFY(QFileInfo(path + QStringLiteral("/inside")).isDir());
            QVERIFY(QDir(path).removeRecursively());
        } else {
            QCOMPARE(ReadFileBytes(path), before);
        }

        QVERIFY(w.session().save());
        CatalogDocument saved;
        QVERIFY(saved.load(path));
        QCOMPARE(AttributeText(saved.findItem(QStringLiteral("7")), "Venue"),
                 QStringLiteral("Hall number 7 (late show)"));
        QCOMPARE(saved.selectNodes(QStringLiteral("/Catalog/Item")).size(), size_t(400));
    }

    // The settings file cannot be replaced (a folder the user may not write, or a full disk):
    // opening a catalog and ticking an option each tell so once; the catalog opens and the
    // option takes effect all the same.
    void settingsFileThatCannotBeWritten_data() {
        QTest::addColumn<bool>("readOnlyFolder");
        QTest::addColumn<qint64>("fileSizeLimit");
        QTest::newRow("folder not writable") << true << qint64(-1);
        QTest::newRow("disk full") << false << qint64(64);
    }
    void settingsFileThatCannotBeWritten() {
        QFETCH(bool, readOnlyFolder);
        QFETCH(qint64, fileSizeLimit);
        MainWindowFixture f;
        const QString catalog = f.folder.write(QStringLiteral("Shows.xml"), Catalog());
        const QByteArray settings =
            "[Settings]\r\nWrongDate=True\r\n\r\n[MRU]\r\n0=/music/A.xml\r\n1=/music/B.xml\r\n"
            "2=/music/C.xml\r\n";
        const QString settingsPath = f.folder.write(QStringLiteral("tapeshelf.ini"), settings);
        if (readOnlyFolder)
            MakeFolderReadOnly(f.folder.path());
        const QString expected =
            QStringLiteral(
                "message|Could not save INI file.|The settings could not be saved.|%1|%2\n")
                .arg(int(MsgButtons::OK))
                .arg(int(MsgIcon::Critical));
        const int result = RunInChildProcess(
            [&] {
                for (int i = 0; i < 10; ++i)
                    f.dialogs.answerMessage(MsgAnswer::OK);
                frmMain& w = f.start(catalog);
                if (!Same(Asked(f.dialogs), expected) || w.session().path() != catalog ||
                    w.session().recentFiles().first() != catalog || w.shownCount() != 1)
                    return 1;
                f.dialogs.clear();
                for (int i = 0; i < 10; ++i)
                    f.dialogs.answerMessage(MsgAnswer::OK);
                Find<QAction>(w, "mnuEditShowWrongDate")->trigger();
                if (!Same(Asked(f.dialogs), expected) ||
                    Find<QAction>(w, "mnuEditShowWrongDate")->isChecked())
                    return 2;
                return 0;
            },
            ChildLimits{fileSizeLimit, readOnlyFolder});
        MakeFolderWritable(f.folder.path());
        QCOMPARE(result, 0);
        QCOMPARE(ReadFileBytes(settingsPath), settings);
        QCOMPARE(ReadFileBytes(catalog), Catalog());
        QCOMPARE(QDir(f.folder.path()).entryList(QDir::Files),
                 (QStringList{"Shows.xml", "tapeshelf.html", "tapeshelf.ini"}));
    }
};

QTEST_MAIN(FaultsFilesTest)
#include "test_faults_files.moc"
