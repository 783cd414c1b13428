/*
 * Checks the reading of md5, ffp and st5 checksum files and the verification of a folder of audio
 * files against them. The tests write small generated FLAC files into a temporary folder, take
 * their hashes, write checksum files from these and compare the status VerifyFolder gives each
 * file. Two kinds of hash are kept apart throughout: the MD5 of a whole file, and the fingerprint
 * of the audio stored inside a FLAC file. Where damage is tested, the checksums are taken before
 * the files are altered.
 */
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "FlacFixtures.h"
#include "scan/ChecksumFile.h"
#include "scan/ChecksumVerifier.h"
#include "scan/FlacStream.h"

namespace {

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    // A file that cannot be opened gives the same result as an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Missing folders on the way are created. A failed check in here is recorded as a test failure but
// returns only from this helper, so the calling test runs on.
void WriteBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray Md5Hex(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}

void FlipByte(const QString& path, qint64 offset) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek(offset));
    char c = 0;
    QVERIFY(file.getChar(&c));
    // Reading the byte moved the position on by one, so it must be set back or the next byte would
    // be overwritten.
    QVERIFY(file.seek(offset));
    // XOR with a value other than zero guarantees a different byte, and the file keeps its length.
    QVERIFY(file.putChar(char(c ^ 0x5a)));
}

// Keyed by the path relative to the checked folder. Looking up a file that was not reported with
// value() gives the status numbered zero, not an error, so the size is worth checking too.
QMap<QString, FileCheckStatus> Statuses(const FolderVerification& result) {
    QMap<QString, FileCheckStatus> statuses;
    for (const FileCheck& file : result.files)
        statuses[file.file] = file.status;
    return statuses;
}

}  // namespace

// Lets the kind be stored in a test data column; the macro has to stand outside any namespace.
Q_DECLARE_METATYPE(ChecksumKind)

// Checksum files of every kind read line by line, and a show's files checked against them.
class ChecksumsTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    // All tests share one temporary folder, so each needs a name of its own. The folder is deleted
    // with the test object.
    QString show(const QString& name) { return dir_.filePath(name); }

    // A show of three FLAC files, the third in a disc subfolder.
    QString makeShow(const QString& name) {
        const QString folder = show(name);
        // Creates the show's folder along with the disc folder inside it.
        QDir().mkpath(folder + "/d2");
        // Only the first pair spells out its type; the other two are converted to it. Each track
        // gets its own seed.
        for (const auto& [file, seed] :
             {std::pair{"t01.flac", 1u}, {"t02.flac", 2u}, {"d2/t03.flac", 3u}}) {
            TestFlac flac;
            flac.seed = seed;
            // An empty path tells the caller that a file could not be written.
            if (!WriteTestFlac(folder + "/" + file, flac))
                return QString();
        }
        return folder;
    }

  private slots:
    void checksumLinesAreRead_data() {
        QTest::addColumn<ChecksumKind>("kind");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("unread");
        const QByteArray a(32, 'a');
        const QByteArray upper = "0123456789ABCDEF0123456789ABCDEF";
        // A star before the name marks the binary form, two blanks the text form. The name runs to
        // the end of the line, so it may contain blanks, and the carriage return is not part of
        // it.
        QTest::newRow("md5 binary and text forms, CR LF")
            << ChecksumKind::Md5
            << QByteArray(a + " *one.flac\r\n" + upper + "  two three.flac\r\n")
            << QStringList{"one.flac", "two three.flac"} << 0;
        // The byte-order mark has to be dropped before the first line is looked at, or its
        // semicolon would not be recognized as the start of a comment. Comments and blank lines do
        // not count as unread.
        QTest::newRow("md5 with comments, blank lines and a byte-order mark")
            << ChecksumKind::Md5
            << QByteArray("\xEF\xBB\xBF; made by a tool\n\n# another\n" + a + "  x.flac\n")
            << QStringList{"x.flac"} << 0;
        // A backslash at the start of a line says that the name is escaped: the doubled one in the
        // second name is first reduced to one and then turned into a slash. The first line has no
        // such mark, so its single backslash is just a path separator.
        QTest::newRow("md5 with backslashes and an escaped name")
            << ChecksumKind::Md5
            << QByteArray(a + " *d1\\t01.flac\n\\" + a + "  odd\\\\name.flac\n")
            << QStringList{"d1/t01.flac", "odd/name.flac"} << 0;
        // The second line has 31 digits where 32 are needed, so both lines count as unread.
        QTest::newRow("md5 garbage counted")
            << ChecksumKind::Md5 << QByteArray("not a line\n" + a.left(31) + "  x\n")
            << QStringList{} << 2;
        // The hash follows the last colon, which leaves "b:c.flac" whole.
        QTest::newRow("ffp, a colon in a name")
            << ChecksumKind::Ffp << QByteArray("a.flac:" + upper + "\r\nb:c.flac:" + a + "\r\n")
            << QStringList{"a.flac", "b:c.flac"} << 0;
        // One or two blanks around the tool's mark are both accepted.
        QTest::newRow("st5") << ChecksumKind::St5
                             << QByteArray(upper + "  [shntool]  d1t01.shn\n" + a +
                                           " [shntool] x.wav\n")
                             << QStringList{"d1t01.shn", "x.wav"} << 0;
        // Without the mark the line has the form of an md5 entry, and in an st5 file that is not
        // accepted.
        QTest::newRow("st5 without the tool's mark")
            << ChecksumKind::St5 << QByteArray(a + "  x.wav\n") << QStringList{} << 1;
    }
    void checksumLinesAreRead() {
        QFETCH(ChecksumKind, kind);
        QFETCH(QByteArray, text);
        QFETCH(QStringList, names);
        QFETCH(int, unread);
        const ChecksumList list = ParseChecksumFile(text, kind);
        QStringList read;
        for (const ChecksumLine& line : list.lines) {
            read << line.fileName;
            // The digits come out in lower case however the file wrote them, so they can be
            // compared directly with computed hashes.
            QCOMPARE(line.hex, line.hex.toLower());
            QCOMPARE(line.hex.size(), 32);
        }
        QCOMPARE(read, names);
        QCOMPARE(list.unreadLines, unread);
    }

    void kindsByExtension() {
        QCOMPARE(ChecksumKindOf("x.MD5"), ChecksumKind::Md5);
        QCOMPARE(ChecksumKindOf("x.ffp"), ChecksumKind::Ffp);
        QCOMPARE(ChecksumKindOf("x.St5"), ChecksumKind::St5);
        // Only the last extension counts, and its letter case does not.
        QVERIFY(!ChecksumKindOf("x.md5.txt"));
    }

    void streamInfoHoldsTheAudioFingerprint() {
        TestFlac flac;
        flac.frames = 12000;
        flac.seed = 7;
        const QString path = show("single.flac");
        QVERIFY(WriteTestFlac(path, flac));
        const auto info = ReadFlacStreamInfo(path);
        QVERIFY(info);
        QCOMPARE(info->sampleRate, 8000u);
        QCOMPARE(info->bitsPerSample, 16u);
        QCOMPARE(info->totalSamples, 12000ull);
        // 12000 samples at 8000 per second last 1.5 seconds.
        QCOMPARE(info->seconds(), 1.5);
        // The stored fingerprint is the MD5 of the unencoded audio, so it is compared with a hash
        // of the samples and not of the file.
        QCOMPARE(info->md5Hex(), TestFlacAudioMd5(flac));
        QCOMPARE(DecodeFlacCheckingMd5(path), FlacDecodeResult::Ok);

        WriteBytes(show("not.flac"), "RIFF and nothing more");
        QVERIFY(!ReadFlacStreamInfo(show("not.flac")));
        // Reading the header just gives nothing for such a file, while decoding has a result of
        // its own for it, distinct from damaged audio.
        QCOMPARE(DecodeFlacCheckingMd5(show("not.flac")), FlacDecodeResult::NotFlac);
        QVERIFY(!ReadFlacStreamInfo(show("absent.flac")));
    }

    void fileMd5MatchesQtsAndIsReadInBlocks() {
        // The extra 17 bytes keep the length from being a multiple of any usual block size, so the
        // last block is a short one.
        QByteArray bytes(3 * (1 << 20) + 17, '\0');
        // The first term alone repeats every 256 bytes and would make large blocks identical. The
        // second shifts the pattern, so a block skipped, repeated or swapped changes the hash.
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i * 31 + i / 1000);
        WriteBytes(show("big.bin"), bytes);
        QCOMPARE(FileMd5Hex(show("big.bin")), QString::fromLatin1(Md5Hex(bytes)));
        // A missing file gives no hash at all, rather than the hash of no data.
        QVERIFY(!FileMd5Hex(show("absent.bin")));
    }

    void everyKindOfChecksumFileIsChecked() {
        const QString folder = makeShow("all kinds");
        QVERIFY(!folder.isEmpty());
        const QByteArray t01 = FileBytes(folder + "/t01.flac");
        const QByteArray t02 = FileBytes(folder + "/t02.flac");
        const QString fp1 = ReadFlacStreamInfo(folder + "/t01.flac")->md5Hex();
        const QString fp3 = ReadFlacStreamInfo(folder + "/d2/t03.flac")->md5Hex();
        // Upper-case hex, both md5sum forms, a Windows path; an .st5 in the disc folder.
        WriteBytes(folder + "/show.md5",
                   Md5Hex(t01).toUpper() + " *t01.flac\r\n" + Md5Hex(t02) + "  t02.flac\r\n");
        // Names in a list are relative to the folder the list lies in: here the third track needs
        // its disc folder, while the list inside that folder names it directly.
        WriteBytes(folder + "/show.ffp", "t01.flac:" + fp1.toUpper().toLatin1() +
                                             "\r\nd2\\t03.flac:" + fp3.toLatin1() + "\r\n");
        WriteBytes(folder + "/d2/disc.st5", fp3.toLatin1() + "  [shntool]  t03.flac\n");
        const FolderVerification result = VerifyFolder(folder);
        // Results are gathered by file. The first and third tracks are each named in two lists but
        // are reported once.
        QCOMPARE(result.files.size(), 3);
        for (const FileCheck& file : result.files)
            QVERIFY2(file.status == FileCheckStatus::Ok, qPrintable(file.details.join("; ")));
        QVERIFY(result.passed());
        const auto first = std::find_if(result.files.begin(), result.files.end(),
                                        [](const FileCheck& f) { return f.file == "t01.flac"; });
        // One line for each list that names the file, the ffp ahead of the md5.
        QCOMPARE(first->details, QStringList({"show.ffp: OK", "show.md5: OK"}));
    }

    void damageMissingAndUnlistedFilesAreReported() {
        const QString folder = makeShow("damaged");
        QVERIFY(!folder.isEmpty());
        const QString fp2 = ReadFlacStreamInfo(folder + "/t02.flac")->md5Hex();
        // t04 is listed but does not exist, and the track in the disc folder exists but is in
        // neither list.
        WriteBytes(folder + "/show.md5", Md5Hex(FileBytes(folder + "/t01.flac")) + " *t01.flac\n" +
                                             QByteArray(32, '0') + " *t04.flac\n");
        WriteBytes(folder + "/show.ffp", "t02.flac:" + fp2.toLatin1() + "\n");
        // A flipped byte in the audio frames: the whole-file MD5 sees it, the stored
        // fingerprint of t02 does not change, but decoding it does.
        FlipByte(folder + "/t01.flac", FileBytes(folder + "/t01.flac").size() - 100);
        FlipByte(folder + "/t02.flac", FileBytes(folder + "/t02.flac").size() - 100);

        FolderVerification result = VerifyFolder(folder);
        QMap<QString, FileCheckStatus> statuses = Statuses(result);
        QCOMPARE(statuses.value("t01.flac"), FileCheckStatus::Mismatch);
        // Without the deep option only the stored fingerprint is compared, and the damage lies
        // outside it.
        QCOMPARE(statuses.value("t02.flac"), FileCheckStatus::Ok);
        QCOMPARE(statuses.value("t04.flac"), FileCheckStatus::Missing);
        QCOMPARE(statuses.value("d2/t03.flac"), FileCheckStatus::NotListed);
        QVERIFY(!result.passed());

        VerifyOptions deep;
        // The deep check decodes the audio and compares the result with the fingerprint, which
        // brings out the damage in t02.
        deep.deep = true;
        result = VerifyFolder(folder, deep);
        statuses = Statuses(result);
        QCOMPARE(statuses.value("t02.flac"), FileCheckStatus::Mismatch);
        // Decoding does not make up for a missing entry: an intact file that no list names is
        // still reported as not listed.
        QCOMPARE(statuses.value("d2/t03.flac"), FileCheckStatus::NotListed);
    }

    void uncheckableAndUnlistedCases() {
        const QString folder = show("uncheckable");
        QDir().mkpath(folder);
        TestFlac wide;
        // With 24 bits per sample the st5 entry cannot be checked, which is reported as such and
        // not as a mismatch.
        wide.bitsPerSample = 24;
        QVERIFY(WriteTestFlac(folder + "/t01.flac", wide));
        WriteBytes(folder + "/t02.shn", "ajkg not really shorten");
        WriteBytes(folder + "/show.st5", QByteArray(32, 'a') + "  [shntool]  t01.flac\n" +
                                             QByteArray(32, 'b') + "  [shntool]  T02.SHN\n");
        const QMap<QString, FileCheckStatus> statuses = Statuses(VerifyFolder(folder));
        QCOMPARE(statuses.value("t01.flac"), FileCheckStatus::NotCheckable);
        // Found by its name in another letter case.
        QCOMPARE(statuses.value("t02.shn"), FileCheckStatus::NotCheckable);
        // The entry "T02.SHN" and the file t02.shn are one result under the name on disk, not a
        // missing file beside an unlisted one.
        QCOMPARE(statuses.size(), 2);

        const QString bare = makeShow("no lists");
        const FolderVerification none = VerifyFolder(bare);
        // With no checksum file anywhere, the three tracks get a status of their own instead of
        // being called not listed, and the folder does not pass.
        QCOMPARE(none.count(FileCheckStatus::NoChecksumFile), 3);
        QVERIFY(!none.passed());
    }

    void ffpIsWrittenButNeverReplaced() {
        const QString folder = makeShow("fingerprints");
        QString written, error;
        QVERIFY2(WriteFfpForFolder(folder, &written, &error), qPrintable(error));
        // The file is named after its folder and placed inside it.
        QCOMPARE(written, folder + "/fingerprints.ffp");
        const QByteArray text = FileBytes(written);
        QVERIFY(text.startsWith("t01.flac:"));
        // Lines end in CR LF, and paths use forward slashes on every platform.
        QVERIFY(text.contains("\r\nd2/t03.flac:"));
        // The written list must be readable by the verifier and cover all three tracks, or the
        // folder would not pass.
        QVERIFY(VerifyFolder(folder).passed());

        QVERIFY(!WriteFfpForFolder(folder, &written, &error));
        QVERIFY(error.contains("already there"));
        // The second attempt fails and leaves the first file as it was, byte for byte.
        QCOMPARE(FileBytes(folder + "/fingerprints.ffp"), text);

        const QString empty = show("nothing");
        QDir().mkpath(empty);
        // A folder without FLAC files is a failure, and no empty list is left behind.
        QVERIFY(!WriteFfpForFolder(empty, &written, &error));
        QVERIFY(!QFile::exists(empty + "/nothing.ffp"));
    }

    void cancelStopsTheChecks() {
        const QString folder = makeShow("cancelled");
        WriteBytes(folder + "/show.md5", QByteArray(32, 'a') + " *t01.flac\n");
        // The flag is set before the check begins, so the outcome does not depend on timing.
        std::atomic_bool cancel{true};
        const FolderVerification result = VerifyFolder(folder, {}, &cancel);
        QVERIFY(result.cancelled);
        // A check that was cut short does not count as passed, whatever it had found until then.
        QVERIFY(!result.passed());
    }
};

// The tests need no window, so a core application without the GUI is enough.
QTEST_GUILESS_MAIN(ChecksumsTest)
#include "test_checksums.moc"
