#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

#include "TestHelpers.h"
#include "support/FileReplace.h"

namespace {

int syncCalls = 0;
int FailingSync(int) {
    ++syncCalls;
    errno = EIO;
    return -1;
}
// Fails the syncs of the background thread only, as a write-back failure that the kernel
// reports once: the commit's own sync on the calling thread then succeeds.
std::thread::id callingThread;
std::atomic<int> backgroundSyncs{0};
int BackgroundSyncFails(int fd) {
    if (std::this_thread::get_id() != callingThread) {
        ++backgroundSyncs;
        errno = EIO;
        return -1;
    }
    return fdatasync(fd);
}
// Past the first megabytes the writer waits for the background sync to have run, as a slow
// disk would make it.
qint64 writtenSoFar = 0;
ssize_t WriteAwaitingTheBackground(int fd, const void* data, size_t size) {
    writtenSoFar += qint64(size);
    if (writtenSoFar > (6 << 20))
        for (int waited = 0; backgroundSyncs == 0 && waited < 5000; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return write(fd, data, size);
}

qint64 bytesUntilFull = 0;
ssize_t FillingDisk(int fd, const void* data, size_t size) {
    if (qint64(size) > bytesUntilFull) {
        errno = ENOSPC;
        return -1;
    }
    bytesUntilFull -= qint64(size);
    return write(fd, data, size);
}

// Puts the system's own calls back however the test ends.
struct CallsRestored {
    FileWriteCalls saved = ReplaceFileCalls();
    ~CallsRestored() { ReplaceFileCalls() = saved; }
};

QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

}  // namespace

// The one routine through which every file is written: the old file stays whole whatever
// fails, a link stays a link, the file keeps who may read it and whose it is, and a failure
// says what happened in the system's words.
class FileReplaceTest : public QObject {
    Q_OBJECT

  private slots:
    void linkModeOwnerAndGroupAreKept() {
        ProgramFolder folder;
        QDir().mkpath(folder.file(QStringLiteral("real")));
        const QString target = folder.write(QStringLiteral("real/Shows.xml"), "old");
        const QString link = folder.file(QStringLiteral("Shows.xml"));
        QVERIFY(QFile::link(QStringLiteral("real/Shows.xml"), link));
        const QString hardLink = folder.file(QStringLiteral("real/Second name.xml"));
        QVERIFY(::link(QFile::encodeName(target).constData(),
                       QFile::encodeName(hardLink).constData()) == 0);
        QVERIFY(::chmod(QFile::encodeName(target).constData(), 0640) == 0);
        const bool root = geteuid() == 0;
        if (root)
            QVERIFY(::chown(QFile::encodeName(target).constData(), 65534, 65534) == 0);

        QString error;
        QVERIFY2(WriteTextFile(link, QStringLiteral("new"), &error), qPrintable(error));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(ReadFileBytes(target), QByteArray("new"));
        struct stat info;
        QVERIFY(::stat(QFile::encodeName(target).constData(), &info) == 0);
        QCOMPARE(info.st_mode & 07777, mode_t(0640));
        if (root) {
            QCOMPARE(info.st_uid, uid_t(65534));
            QCOMPARE(info.st_gid, gid_t(65534));
        }
        // Replacing by rename makes a new file: another name of the old one keeps the old.
        QCOMPARE(ReadFileBytes(hardLink), QByteArray("old"));
        QCOMPARE(Entries(folder.file(QStringLiteral("real"))),
                 (QStringList{"Second name.xml", "Shows.xml"}));
    }

    // The file may be written but its folder may not: the new file cannot be made beside
    // it, and the message names the folder.
    void unwritableFolderIsNamed() {
        ProgramFolder folder;
        const QString path = folder.write(QStringLiteral("Shows.xml"), "old");
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ReadOther | QFileDevice::WriteOther);
        MakeFolderReadOnly(folder.path());
        const QString expected =
            QStringLiteral(
                "The folder %1 cannot be written, so the catalog could not be saved "
                "safely (Permission denied).")
                .arg(QDir::toNativeSeparators(folder.path()));
        const int result = RunInChildProcess(
            [&] {
                WriteFailure failure;
                if (WriteTextFile(path, QStringLiteral("new"), &failure))
                    return 1;
                if (FailureReason(failure, QStringLiteral("catalog")) != expected) {
                    std::fprintf(stderr, "reason: %s\n",
                                 qPrintable(FailureReason(failure, QStringLiteral("catalog"))));
                    return 2;
                }
                return 0;
            },
            ChildLimits{-1, true});
        MakeFolderWritable(folder.path());
        QCOMPARE(result, 0);
        QCOMPARE(ReadFileBytes(path), QByteArray("old"));
    }

    // A sync that fails, in the background while a large file is written or at the commit,
    // leaves the old file as it was: the new one never takes its place.
    void failedSyncIsNotCommitted_data() {
        QTest::addColumn<int>("megabytes");
        QTest::addColumn<bool>("onlyInTheBackground");
        QTest::newRow("the commit's sync") << 0 << false;
        QTest::newRow("a background sync of a large file") << 12 << true;
    }
    void failedSyncIsNotCommitted() {
        QFETCH(int, megabytes);
        QFETCH(bool, onlyInTheBackground);
        ProgramFolder folder;
        const QString path = folder.write(QStringLiteral("Shows.xml"), "old");
        const CallsRestored restored;
        syncCalls = 0;
        backgroundSyncs = 0;
        writtenSoFar = 0;
        callingThread = std::this_thread::get_id();
        ReplaceFileCalls().sync = onlyInTheBackground ? BackgroundSyncFails : FailingSync;
        if (onlyInTheBackground)
            ReplaceFileCalls().write = WriteAwaitingTheBackground;
        const QByteArray block(1 << 20, 'x');
        QString error;
        const bool saved = ReplaceFile(
            path,
            [&](QIODevice& file) {
                for (int i = 0; i < megabytes; ++i)
                    if (file.write(block) != block.size())
                        return false;
                return file.write("end") == 3;
            },
            &error);
        QVERIFY(!saved);
        QCOMPARE(error, QStringLiteral("Input/output error"));
        QCOMPARE(onlyInTheBackground ? backgroundSyncs > 0 : syncCalls > 0, true);
        QCOMPARE(ReadFileBytes(path), QByteArray("old"));
        QCOMPARE(Entries(folder.path()), QStringList{"Shows.xml"});
    }

    // In two steps: the new file is written on another thread and takes the old one's place
    // only at the commit, with the old one's mode; without the commit nothing of it is left.
    void replacementInTwoSteps() {
        ProgramFolder folder;
        const QString path = folder.write(QStringLiteral("Shows.csv"), "old");
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0640) == 0);
        const auto writeNew = [](QIODevice& file) { return file.write("new") == 3; };
        {
            FileReplacement dropped(path);
            bool written = false;
            std::thread([&] { written = dropped.write(writeNew); }).join();
            QVERIFY(written);
        }
        QCOMPARE(ReadFileBytes(path), QByteArray("old"));
        QCOMPARE(Entries(folder.path()), QStringList{"Shows.csv"});

        FileReplacement kept(path);
        bool written = false;
        std::thread([&] { written = kept.write(writeNew); }).join();
        QVERIFY(written);
        QCOMPARE(ReadFileBytes(path), QByteArray("old"));
        QVERIFY2(kept.commit(), qPrintable(kept.failure().reason));
        QCOMPARE(ReadFileBytes(path), QByteArray("new"));
        struct stat info;
        QVERIFY(::stat(QFile::encodeName(path).constData(), &info) == 0);
        QCOMPARE(info.st_mode & 07777, mode_t(0640));
        QCOMPARE(Entries(folder.path()), QStringList{"Shows.csv"});
    }

    // A commit after a write that failed, or with no write at all, keeps the old file and
    // says why.
    void uncompletedReplacementIsNotCommitted() {
        ProgramFolder folder;
        const QString path = folder.write(QStringLiteral("Shows.csv"), "old");
        FileReplacement unwritten(path);
        QVERIFY(!unwritten.commit());
        QCOMPARE(unwritten.failure().reason, QStringLiteral("Invalid argument"));

        const CallsRestored restored;
        ReplaceFileCalls().write = FillingDisk;
        bytesUntilFull = 0;
        FileReplacement full(path);
        QVERIFY(!full.write([](QIODevice& file) { return file.write("new") == 3; }));
        QVERIFY(!full.commit());
        QCOMPARE(full.failure().reason, QStringLiteral("No space left on device"));
        QCOMPARE(ReadFileBytes(path), QByteArray("old"));
    }

    // A full disk is named in the system's words, in the one form of every message about a
    // file that was not written.
    void fullDiskIsSaidInTheSystemsWords() {
        ProgramFolder folder;
        const QString path = folder.write(QStringLiteral("tapeshelf.ini"), "[S]\r\na=1\r\n");
        const CallsRestored restored;
        ReplaceFileCalls().write = FillingDisk;
        bytesUntilFull = 4;
        WriteFailure failure;
        QVERIFY(!WriteTextFile(path, QStringLiteral("[S]\r\na=2\r\n"), &failure));
        QCOMPARE(failure.reason, QStringLiteral("No space left on device"));
        QVERIFY(failure.unwritableFolder.isEmpty());
        QCOMPARE(ReadFileBytes(path), QByteArray("[S]\r\na=1\r\n"));
        QCOMPARE(Entries(folder.path()), QStringList{"tapeshelf.ini"});
        QCOMPARE(FailedWriteMessage(QStringLiteral("The settings could not be saved."), path,
                                    FailureReason(failure, QStringLiteral("settings file"))),
                 QStringLiteral("The settings could not be saved.\r\n\r\n") +
                     QDir::toNativeSeparators(path) +
                     QStringLiteral("\r\n\r\nNo space left on device"));
    }
};

QTEST_GUILESS_MAIN(FileReplaceTest)
#include "test_file_replace.moc"
