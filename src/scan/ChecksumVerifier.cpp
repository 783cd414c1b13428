/*
 * Checks a folder's audio files against the checksum files found with them, and can write a new
 * .ffp from the fingerprints the FLAC files store. VerifyFolder first follows the checksum files
 * line by line, then goes over the audio files to decode them if asked and to mark those that no
 * list named. Both passes report to one FileOutcomes, which merges several checks of a file into
 * one status with all their details. The cancel flag is read between files and also handed to the
 * whole-file reads and the decoding, which can take long.
 */
#include "scan/ChecksumVerifier.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <optional>

#include "scan/ChecksumFile.h"
#include "scan/FlacStream.h"
#include "scan/ShowFiles.h"
#include "support/modGlobal.h"

QString FileCheckStatusText(FileCheckStatus status) {
    switch (status) {
        case FileCheckStatus::Ok:
            return QStringLiteral("OK");
        case FileCheckStatus::Mismatch:
            return QStringLiteral("mismatch");
        case FileCheckStatus::Missing:
            return QStringLiteral("missing");
        case FileCheckStatus::NotListed:
            return QStringLiteral("not listed");
        case FileCheckStatus::NoChecksumFile:
            return QStringLiteral("no checksum file");
        case FileCheckStatus::NotCheckable:
            return QStringLiteral("not checkable");
    }
    // Reached by a value that none of the cases names.
    return QString();
}

bool FolderVerification::passed() const {
    // A folder where nothing was checked does not pass, and neither does a cancelled run. Below,
    // every status other than Ok fails it, NotCheckable included.
    if (cancelled || files.isEmpty())
        return false;
    for (const FileCheck& file : files)
        if (file.status != FileCheckStatus::Ok)
            return false;
    return true;
}

int FolderVerification::count(FileCheckStatus status) const {
    int n = 0;
    for (const FileCheck& file : files)
        n += file.status == status ? 1 : 0;
    return n;
}

namespace {

bool IsFlacName(const QString& name) {
    return name.endsWith(QLatin1String(".flac"), Qt::CaseInsensitive);
}

// The per-file outcome is made of the outcomes of its checks: a failure of any check wins;
// then a file that no checksum file names (decoding alone does not vouch for a copy); then
// one check that matched makes the file OK; otherwise the file stays unchecked.
class FileOutcomes {
  public:
    void add(const QString& file, FileCheckStatus status, const QString& detail) {
        auto found = index_.constFind(file);
        if (found == index_.constEnd()) {
            // The index maps a name to its position in files_, so the results keep the order in
            // which files were first reported.
            found = index_.insert(file, files_.size());
            files_.append({file, status, {}});
        }
        FileCheck& check = files_[*found];
        check.details << detail;
        // The detail was appended just before, so a size of 1 marks the file's first check, whose
        // status is taken as it is.
        check.status = Combined(check.status, status, check.details.size() == 1);
    }
    bool contains(const QString& file) const { return index_.contains(file); }
    // Moves the results out while the index stays behind, so this must be the last call on the
    // object.
    QVector<FileCheck> take() { return std::move(files_); }

  private:
    // The larger number wins when two checks of one file disagree.
    static int Rank(FileCheckStatus status) {
        switch (status) {
            case FileCheckStatus::Mismatch:
                return 5;
            case FileCheckStatus::Missing:
                return 4;
            case FileCheckStatus::NotListed:
                return 3;
            case FileCheckStatus::NoChecksumFile:
                return 2;
            case FileCheckStatus::Ok:
                return 1;
            case FileCheckStatus::NotCheckable:
                return 0;
        }
        return 0;
    }
    static FileCheckStatus Combined(FileCheckStatus was, FileCheckStatus now, bool first) {
        if (first)
            return now;
        // A tie keeps the earlier status. For example, NotCheckable (0) followed by Ok (1) gives
        // Ok, and a later NotListed (3) replaces that.
        return Rank(now) > Rank(was) ? now : was;
    }

    QVector<FileCheck> files_;
    QHash<QString, int> index_;
};

// A listed name found on disk: exactly, or (for lists made on systems that ignore letter
// case) the one file of that folder whose name differs only in case.
std::optional<QString> FindListedFile(const QString& showFolder, const QString& relative) {
    const QString exact = showFolder + u'/' + relative;
    if (QFileInfo(exact).isFile())
        return relative;
    // Only the last part of the path is matched without regard to case; the folders before it must
    // exist as written.
    const QFileInfo wanted(exact);
    const QDir folder = wanted.dir();
    if (!folder.exists())
        return std::nullopt;
    const QStringList candidates = folder.entryList(QDir::Files);
    // Returns the spelling found on disk, relative to the show folder. If the list says
    // "CD1/T01.FLAC" and the disk has "CD1/t01.flac", the result is "CD1/t01.flac", which can then
    // match the folder's own list of audio files.
    for (const QString& name : candidates)
        if (name.compare(wanted.fileName(), Qt::CaseInsensitive) == 0)
            return QDir(showFolder).relativeFilePath(folder.filePath(name));
    return std::nullopt;
}

// The found text is either a digest or a short phrase saying why there is none; Detail tells them
// apart.
struct CheckResult {
    FileCheckStatus status;
    QString found;  // what the check found, for the detail text
};

CheckResult CheckLine(ChecksumKind kind, const QString& path, const QString& expected,
                      const std::atomic_bool* cancel) {
    if (kind == ChecksumKind::Md5) {
        // Hashes every byte of the file, so a change to its tags fails this check too, unlike the
        // audio fingerprints below.
        const std::optional<QString> md5 = FileMd5Hex(path, cancel);
        if (!md5)
            return {FileCheckStatus::Mismatch, QStringLiteral("could not be read")};
        return {*md5 == expected ? FileCheckStatus::Ok : FileCheckStatus::Mismatch, *md5};
    }
    // .ffp and .st5 hold the MD5 of the decoded audio, which FLAC keeps in its header;
    // shntool's agrees with FLAC's only for 16-bit audio.
    if (!IsFlacName(path))
        return {FileCheckStatus::NotCheckable, QStringLiteral("not a FLAC file")};
    // Uses the fingerprint stored in the file and does not decode the audio; that is left to
    // CheckDecoding.
    const std::optional<FlacStreamInfo> info = ReadFlacStreamInfo(path);
    if (!info)
        return {FileCheckStatus::Mismatch, QStringLiteral("not a readable FLAC file")};
    // A 24-bit file named in an .st5 therefore ends as not checkable with the detail "24-bit
    // audio", not as a mismatch.
    if (kind == ChecksumKind::St5 && info->bitsPerSample != 16)
        return {FileCheckStatus::NotCheckable,
                QStringLiteral("%1-bit audio").arg(info->bitsPerSample)};
    // With no stored digest there is nothing to compare, which says nothing against the file.
    if (!info->hasMd5())
        return {FileCheckStatus::NotCheckable, QStringLiteral("no fingerprint stored")};
    const QString md5 = info->md5Hex();
    return {md5 == expected ? FileCheckStatus::Ok : FileCheckStatus::Mismatch, md5};
}

QString Detail(const QString& source, const CheckResult& result, const QString& expected) {
    if (result.status == FileCheckStatus::Ok)
        return source + QStringLiteral(": OK");
    // A digest has 32 characters, while the phrases CheckLine returns with a mismatch are shorter
    // ("not a readable FLAC file" has 24). The length therefore decides whether two digests can be
    // shown side by side.
    if (result.status == FileCheckStatus::Mismatch && result.found.size() == 32)
        return source + QStringLiteral(": expected %1, found %2").arg(expected, result.found);
    return source + QStringLiteral(": ") + result.found;
}

void CheckDecoding(const QString& folder, const QString& file, FileOutcomes& outcomes,
                   const std::atomic_bool* cancel) {
    // The result joins the file's other checks, so a successful decoding cannot cover up a
    // mismatch found through a checksum file.
    const FlacDecodeResult decoded = DecodeFlacCheckingMd5(folder + u'/' + file, cancel);
    const QString source = QStringLiteral("decoding");
    switch (decoded) {
        case FlacDecodeResult::Ok:
            outcomes.add(file, FileCheckStatus::Ok, source + QStringLiteral(": OK"));
            break;
        case FlacDecodeResult::Md5Mismatch:
            outcomes.add(file, FileCheckStatus::Mismatch,
                         source + QStringLiteral(": the audio differs from its fingerprint"));
            break;
        case FlacDecodeResult::Damaged:
            outcomes.add(file, FileCheckStatus::Mismatch,
                         source + QStringLiteral(": damaged frames"));
            break;
        case FlacDecodeResult::NotFlac:
            outcomes.add(file, FileCheckStatus::Mismatch,
                         source + QStringLiteral(": not a readable FLAC file"));
            break;
        // A decoding that was broken off says nothing about the file, so no outcome is added.
        case FlacDecodeResult::Cancelled:
            break;
    }
}

bool Cancelled(const std::atomic_bool* cancel) {
    // Relaxed order is enough because the flag is only a request to stop and no other data is read
    // on the strength of it.
    return cancel && cancel->load(std::memory_order_relaxed);
}

}  // namespace

FolderVerification VerifyFolder(const QString& folder, const VerifyOptions& options,
                                const std::atomic_bool* cancel) {
    const ShowFiles show = ListShowFiles(folder);
    FolderVerification result;
    result.folder = show.folder;
    FileOutcomes outcomes;
    // Holds paths relative to the show folder in the form FindListedFile returns, to be compared
    // with show.audio.
    QSet<QString> listed;
    for (const QString& checksumFile : show.checksums) {
        QFile file(show.folder + u'/' + checksumFile);
        // A checksum file that cannot be opened names no files, so its files end as not listed
        // unless another one names them.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // The dereference relies on show.checksums holding only names with an extension that
        // ChecksumKindOf knows.
        const ChecksumList list = ParseChecksumFile(file.readAll(), *ChecksumKindOf(checksumFile));
        const QString listFolder = QFileInfo(checksumFile).path();
        const QString source = QFileInfo(checksumFile).fileName();
        for (const ChecksumLine& line : list.lines) {
            if (Cancelled(cancel)) {
                result.cancelled = true;
                // Leaves here without taking the outcomes, so a run cancelled in this pass returns
                // no files.
                return result;
            }
            // Names are relative to the checksum file's own folder; path() gives "." for one
            // directly in the show folder. In "CD1/cd1.md5" the name "../t01.flac" becomes
            // "CD1/../t01.flac" and is cleaned to "t01.flac", so a file has one key however the
            // lists spell its path.
            const QString name = QDir::cleanPath(
                listFolder == u'.' ? line.fileName : listFolder + u'/' + line.fileName);
            const std::optional<QString> found = FindListedFile(show.folder, name);
            if (!found) {
                // There is no file on disk to take a name from, so the listed name is the key.
                outcomes.add(name, FileCheckStatus::Missing, source + QStringLiteral(": missing"));
                continue;
            }
            // Done before the check and whatever its result: listed means that a checksum file
            // names the file, not that it matched.
            listed.insert(*found);
            const CheckResult checked =
                CheckLine(list.kind, show.folder + u'/' + *found, line.hex, cancel);
            outcomes.add(*found, checked.status, Detail(source, checked, line.hex));
        }
    }
    for (const QString& audio : show.audio) {
        if (Cancelled(cancel))
            break;
        // Runs for listed files as well, so it has to come before the test that skips them.
        if (options.deep && IsFlacName(audio))
            CheckDecoding(show.folder, audio, outcomes, cancel);
        // Decoding alone does not make a file listed: its copy cannot be compared with
        // what was traded.
        if (listed.contains(audio))
            continue;
        // The two statuses separate a folder with no checksum file at all from one whose checksum
        // files leave this file out.
        if (show.checksums.isEmpty())
            outcomes.add(audio, FileCheckStatus::NoChecksumFile,
                         QStringLiteral("the folder has no checksum file"));
        else
            outcomes.add(audio, FileCheckStatus::NotListed,
                         QStringLiteral("no checksum file names it"));
    }
    // Read once more after the loops, so a cancel during the last file still marks the result.
    result.cancelled = Cancelled(cancel);
    result.files = outcomes.take();
    return result;
}

bool WriteFfpForFolder(const QString& folder, QString* writtenPath, QString* error) {
    const ShowFiles show = ListShowFiles(folder);
    // The file is named after its folder: the folder "show1" gets "show1/show1.ffp".
    const QString path =
        show.folder + u'/' + QFileInfo(show.folder).fileName() + QStringLiteral(".ffp");
    // Stores the reason if the caller wants one and returns false, so each failing step can end
    // with a single return.
    const auto failed = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // An existing list is left alone, since it may be the one the recording was traded with.
    if (QFileInfo::exists(path))
        return failed(QStringLiteral("%1 is already there.").arg(QDir::toNativeSeparators(path)));
    QVector<ChecksumLine> lines;
    for (const QString& audio : show.audio) {
        if (!IsFlacName(audio))
            continue;
        const std::optional<FlacStreamInfo> info = ReadFlacStreamInfo(show.folder + u'/' + audio);
        // One FLAC file without a fingerprint stops the whole job. Nothing has been written by
        // then, so no partial list is left behind.
        if (!info || !info->hasMd5())
            return failed(QStringLiteral("%1 has no fingerprint.").arg(audio));
        lines.append({audio, info->md5Hex()});
    }
    // Other audio files were passed over above, so a folder holding only those ends here.
    if (lines.isEmpty())
        return failed(QStringLiteral("The folder holds no FLAC file."));
    const QByteArray text = FfpFileText(lines);
    QString writeError;
    // The callback compares the number of bytes written with the text's size, so a short write
    // counts as a failure too.
    if (!ReplaceFile(
            path, [&](QIODevice& file) { return file.write(text) == text.size(); }, &writeError))
        return failed(writeError);
    if (writtenPath)
        *writtenPath = path;
    return true;
}
