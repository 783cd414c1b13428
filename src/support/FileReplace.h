#pragma once

#include <sys/types.h>
#include <QByteArray>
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

// ReplaceFile in two steps, for a file that is filled on a worker thread while the user may
// still cancel: the new file is made beside the old one at once, write() fills it and syncs it
// to the disk (on any one thread), and commit() puts it in the old one's place. Destroyed
// without a commit, it leaves the old file as it was and nothing of the new one behind. Links,
// mode, owner and group are kept as by ReplaceFile. Made on the window's thread, where the
// program makes its files.
class FileReplacement {
  public:
    explicit FileReplacement(const QString& path);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Puts what `write` writes into the new file (false from `write` when a write failed) and
    // syncs it; once only. False on failure, also when the new file could not be made.
    bool write(const std::function<bool(QIODevice&)>& write);
    // The written new file takes the old one's place. False on failure, also when write()
    // failed or was not called.
    bool commit();
    // Why the last step failed.
    const WriteFailure& failure() const { return failure_; }

  private:
    bool failed(int error);
    bool outOfTurn();
    bool writeAndSync(const std::function<bool(QIODevice&)>& write);

    enum class Step { Made, Written, Committed, Failed };
    Step step_ = Step::Failed;
    WriteFailure failure_;
    QByteArray target_;
    int fd_ = -1;
    QByteArray name_;  // empty while the new file has no name
};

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
