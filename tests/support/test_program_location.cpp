/*
 * Runs ResolveProgramLocation on temporary folders that stand for the executable's folder, the
 * installed defaults and the user's data folder. The executable's folder decides the result: with
 * a formats.ini in it and write access the program stays there, otherwise the data folder is used.
 * Write lays out the files before the call, and the returned folder and flags are then compared,
 * along with what is on disk.
 */
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "TestHelpers.h"
#include "support/ProgramLocation.h"

// Where the program keeps its files: beside a portable executable, or in the user's folder
// seeded from the installed defaults.
class ProgramLocationTest : public QObject {
    Q_OBJECT

    static void Write(const QString& path, const QByteArray& bytes) {
        // QFile creates a file but not its folders, so a path such as Formats/FLAC.bmp needs its
        // parent made first.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

  private slots:
    void portableCopyKeepsEverythingBesideTheExecutable() {
        QTemporaryDir exe, installed, user;
        Write(exe.filePath(QStringLiteral("formats.ini")), "[Formats]\r\n");
        const ProgramLocation location = ResolveProgramLocation(
            exe.path(), installed.path(), user.filePath(QStringLiteral("data")));
        QCOMPARE(location.folder, exe.path());
        QVERIFY(location.portable);
        // A portable start must leave the user's side alone: not even an empty data folder may
        // appear.
        QVERIFY(!QFileInfo::exists(user.filePath(QStringLiteral("data"))));
    }

    void installedCopySeedsTheUserFolderOnce() {
        QTemporaryDir exe, installed, user;
        Write(installed.filePath(QStringLiteral("formats.ini")), "[Formats]\r\nFLAC=Lossless\r\n");
        Write(installed.filePath(QStringLiteral("Sample.xml")), "<Catalog/>");
        Write(installed.filePath(QStringLiteral("Formats/FLAC.bmp")), "BM");
        // Only named here, not created, so the first call finds no data folder and has to make it.
        const QString data = user.filePath(QStringLiteral("data"));

        const ProgramLocation first = ResolveProgramLocation(exe.path(), installed.path(), data);
        QCOMPARE(first.folder, data);
        QVERIFY(!first.portable);
        QVERIFY(first.firstStart);
        QCOMPARE(ReadFileBytes(data + QStringLiteral("/Formats/FLAC.bmp")), QByteArray("BM"));
        QCOMPARE(ReadFileBytes(data + QStringLiteral("/Sample.xml")), QByteArray("<Catalog/>"));

        // The user's own files are never replaced by the installed ones.
        Write(data + QStringLiteral("/formats.ini"), "[Formats]\r\nFLAC=Lossy\r\n");
        const ProgramLocation second = ResolveProgramLocation(exe.path(), installed.path(), data);
        // The data folder is there from the first call, so this no longer counts as a first start.
        QVERIFY(!second.firstStart);
        QCOMPARE(ReadFileBytes(data + QStringLiteral("/formats.ini")),
                 QByteArray("[Formats]\r\nFLAC=Lossy\r\n"));
    }

    void readOnlyExecutableFolderIsNotUsed() {
        // Permission bits don't hold root back, so the folder would still be writable and the case
        // couldn't arise.
        if (geteuid() == 0)
            QSKIP("root writes into read-only folders");
        QTemporaryDir exe, installed, user;
        Write(exe.filePath(QStringLiteral("formats.ini")), "[Formats]\r\n");
        // Without the write bit formats.ini can still be found and read, so it is the lack of
        // write access alone that turns the choice to the user's folder.
        QFile(exe.path()).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const ProgramLocation location = ResolveProgramLocation(exe.path(), installed.path(),
                                                                user.filePath(QStringLiteral("d")));
        // Write access comes back before the comparison, because a failed QCOMPARE leaves the
        // function at once and QTemporaryDir couldn't then delete the file inside.
        QFile(exe.path())
            .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                            QFileDevice::ExeOwner);
        QCOMPARE(location.folder, user.filePath(QStringLiteral("d")));
    }
};

QTEST_GUILESS_MAIN(ProgramLocationTest)
#include "test_program_location.moc"
