#pragma once

#include <sys/types.h>
#include <QString>
#include <cstddef>
#include <functional>

class QIODevice;

// Every file the program writes (catalogs, settings, exports, logs) is written through
// ReplaceFile: the new content goes into a new file beside the old one, is synced to the
// disk, and only then takes the old one's place in one rename. A failure at any point
// leaves the old file as it was.

// Why a file could not be written.
struct WriteFailure {
    // In the system's own words ("No space left on device").
    QString reason;
    // Set when the new file could not be made in the file's folder: the folder may not be
    // written (even though the file itself may be).
    QString unwritableFolder;
};

// Replaces the file at `path` with what `write` puts into the device (returning false when
// a write failed). A path that is a symbolic link keeps the link: the file it leads to is
// replaced. The new file gets the old one's mode and, where the process may set them, its
// owner and group. Another hard link to the old file keeps the old content.
bool ReplaceFile(const QString& path, const std::function<bool(QIODevice&)>& write,
                 WriteFailure* failure);
// The same with the reason in one text (see FailureReason, naming a "file").
bool ReplaceFile(const QString& path, const std::function<bool(QIODevice&)>& write,
                 QString* error = nullptr);

// Writes a text file whole, as UTF-8, through ReplaceFile.
bool WriteTextFile(const QString& path, const QString& text, QString* error = nullptr);
bool WriteTextFile(const QString& path, const QString& text, WriteFailure* failure);

// The reason of a failure for the user; `subject` names what was being written ("catalog",
// "settings file") where the folder is to blame.
QString FailureReason(const WriteFailure& failure, const QString& subject);

// The one form of every message about a file that was not written: a first line saying what
// was not written ("The catalog could not be saved."), the file's path, the reason, and an
// optional last line on what that means for the user.
QString FailedWriteMessage(const QString& whatWasNotWritten, const QString& path,
                           const QString& reason, const QString& consequence = QString());

// The system calls that put the data on the disk. Tests replace them to make a disk that
// fills up or fails to take the data in; the program never changes them.
struct FileWriteCalls {
    ssize_t (*write)(int fd, const void* data, size_t size);
    int (*sync)(int fd);
};
FileWriteCalls& ReplaceFileCalls();
