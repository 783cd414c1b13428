/*
 * Opens a catalog with a user file beside it and checks what each answer to the conversion
 * question leaves in the window and on disk. Opened lays out a new folder for each test. The
 * answer is queued before start(), because the question comes up while the catalog is being
 * opened, and the checks then look at the window and at the files, using the bytes read
 * beforehand.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include "tree/CatalogTree.h"

#include "MainWindowFixture.h"
#include "catalog/CatalogDocument.h"
#include "export/modConvertTo12.h"
#include "session/CatalogSession.h"

// Opening a catalog that has a user file of the earlier layout beside it.
class ExportConversionTest : public QObject {
    Q_OBJECT

    struct Opened {
        MainWindowFixture f;
        QString catalog, user;
        QByteArray catalogBytes, userBytes;
        Opened() {
            catalog = f.folder.copyFixture(QStringLiteral("conversion/Shows.xml"));
            user = f.folder.copyFixture(QStringLiteral("conversion/Shows User.xml"));
            // Both files are read before the window starts: an accepted conversion removes the
            // user file, so its backup can only be compared with these bytes.
            catalogBytes = ReadFileBytes(catalog);
            userBytes = ReadFileBytes(user);
            // The formats of the fixture are known, so opening the catalog asks nothing more.
            f.folder.write(
                QStringLiteral("formats.ini"),
                "[Formats]\r\nCD=Lossless\r\nFLAC=Lossless\r\nLP=Lossy\r\nMP3=Lossy\r\n");
        }
    };

  private slots:
    void acceptedConversionOpensTheMergedCatalog() {
        Opened o;
        o.f.dialogs.answerMessage(MsgAnswer::Yes);
        frmMain& w = o.f.start(o.catalog);
        QCOMPARE(o.f.dialogs.last().title, QStringLiteral("Confirm conversion"));
        QCOMPARE(w.session().path(), o.catalog);
        QVERIFY(Tree(w)->isEnabled());
        QCOMPARE(w.session().document().selectNodes(QStringLiteral("/Catalog/Item")).size(),
                 size_t(6));
        QCOMPARE(AttributeText(w.session().document().findItem(QStringLiteral("3")), "Format"),
                 QStringLiteral("FLAC"));
        QVERIFY(!QFile::exists(o.user));
        const QDir backups(ConversionBackupFolder(o.f.folder.path(), o.catalog));
        const QStringList userCopies = backups.entryList({QStringLiteral("Shows User *.xml")});
        // The size is checked before first() is used: a failed QCOMPARE leaves the test, so
        // first() is not reached on an empty list.
        QCOMPARE(userCopies.size(), 1);
        QCOMPARE(ReadFileBytes(backups.filePath(userCopies.first())), o.userBytes);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QCOMPARE(o.f.dialogs.failures(), QStringList());
    }

    void declinedConversionOpensNothing() {
        Opened o;
        o.f.dialogs.answerMessage(MsgAnswer::No);
        frmMain& w = o.f.start(o.catalog);
        // After No the window is up but holds no catalog, both files keep their bytes and no
        // backup folder has been made.
        QVERIFY(w.session().path().isEmpty());
        QVERIFY(!Tree(w)->isEnabled());
        QCOMPARE(ReadFileBytes(o.catalog), o.catalogBytes);
        QCOMPARE(ReadFileBytes(o.user), o.userBytes);
        QVERIFY(!QDir(o.f.folder.file(QStringLiteral("Conversion Backup"))).exists());
        QCOMPARE(o.f.dialogs.pending(), 0);
    }
};

QTEST_MAIN(ExportConversionTest)
#include "test_export_conversion.moc"
