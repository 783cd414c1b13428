#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <atomic>

// The outcome for one file of a show, from every checksum file that names it.
enum class FileCheckStatus {
    Ok,              // every check that could be made matched
    Mismatch,        // a checksum or fingerprint differs, or the audio is damaged
    Missing,         // a checksum file names it, but it is not there
    NotListed,       // an audio file no checksum file names
    NoChecksumFile,  // an audio file of a show that has no checksum file at all
    NotCheckable     // named only in ways that cannot be checked (an .st5 of SHN or WAV)
};

// "OK", "mismatch", "missing", "not listed", "no checksum file", "not checkable".
QString FileCheckStatusText(FileCheckStatus status);
// Mismatch and Missing: the file is damaged or gone.
inline bool IsFailure(FileCheckStatus status) {
    return status == FileCheckStatus::Mismatch || status == FileCheckStatus::Missing;
}

struct FileCheck {
    QString file;  // relative to the show's folder, "/" between folders
    FileCheckStatus status = FileCheckStatus::Ok;
    QStringList details;  // what each check found, "show.md5: OK", ...
};

struct FolderVerification {
    QString folder;
    QVector<FileCheck> files;  // in the order the checks named them
    bool cancelled = false;
    // Every file checked and OK.
    bool passed() const;
    int count(FileCheckStatus status) const;
};

struct VerifyOptions {
    // Also decodes every FLAC file with libFLAC's MD5 check.
    bool deep = false;
};

// Checks every line of every checksum file of the show in `folder` (its disc subfolders
// included), reading the files one after the other.
FolderVerification VerifyFolder(const QString& folder, const VerifyOptions& options = {},
                                const std::atomic_bool* cancel = nullptr);

// Writes "<folder name>.ffp" into the folder with the fingerprints of its FLAC files (disc
// subfolders included). Never replaces a file: false with `error` when one of that name is
// there, when a FLAC file has no fingerprint, or when the folder has no FLAC file.
bool WriteFfpForFolder(const QString& folder, QString* writtenPath, QString* error);
