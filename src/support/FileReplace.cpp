#include "support/FileReplace.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

ssize_t PlainWrite(int fd, const void* data, size_t size) {
    return ::write(fd, data, size);
}

int PlainSync(int fd) {
#ifdef __APPLE__
    return ::fsync(fd);
#else
    return ::fdatasync(fd);
#endif
}

int SyncRetrying(int fd) {
    int result;
    do
        result = ReplaceFileCalls().sync(fd);
    while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

QString SystemWords(int errorNumber) {
    return qt_error_string(errorNumber);
}

// While a large file is being written, a second thread keeps syncing what is in it so far,
// so that the disk takes the data in while the rest is still being made; the commit's own
// sync then finds little left to wait for. A failure of one of these syncs is kept: the
// kernel reports a failed write-back only once, so it could be missing from the commit's
// sync.
class WriteBehind {
  public:
    explicit WriteBehind(int fd) : fd_(fd) {}
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;
    ~WriteBehind() { stop(); }

    // The writer has put `total` bytes into the file.
    void written(qint64 total) {
        if (total < kStep)
            return;  // small files are synced once by the commit
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            written_ = total;
        }
        if (!thread_.joinable() && !unavailable_) {
            try {
                thread_ = std::thread([this] { run(); });
            } catch (const std::system_error&) {
                unavailable_ = true;  // no thread to spare: the commit syncs it all
            }
        }
        more_.notify_one();
    }
    // Waits for the thread; the errno of a sync that failed, 0 when none did.
    int stop() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        more_.notify_one();
        if (thread_.joinable())
            thread_.join();
        return failure_;
    }

  private:
    static constexpr qint64 kStep = 2 << 20;
    void run() {
        std::unique_lock<std::mutex> lock(mutex_);
        qint64 synced = 0;
        for (;;) {
            more_.wait(lock, [&] { return stopping_ || written_ >= synced + kStep; });
            if (stopping_)
                return;
            const qint64 upTo = written_;
            lock.unlock();
            const int failure = SyncRetrying(fd_);
            lock.lock();
            if (failure_ == 0)
                failure_ = failure;
            synced = upTo;
        }
    }
    const int fd_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable more_;
    qint64 written_ = 0;
    bool stopping_ = false;
    bool unavailable_ = false;
    int failure_ = 0;
};

// Hands everything written straight to the new file and tells WriteBehind how far it got;
// keeps the errno of the first write that failed.
class NewFileDevice : public QIODevice {
  public:
    explicit NewFileDevice(int fd) : fd_(fd), behind_(fd) {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    int failure() const { return failure_; }
    // The errno of a background sync that failed, 0 when none did; ends the background work.
    int stop() { return behind_.stop(); }

  protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        if (failure_ != 0)
            return -1;
        qint64 done = 0;
        while (done < size) {
            const ssize_t n = ReplaceFileCalls().write(fd_, data + done, size_t(size - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                failure_ = n < 0 ? errno : ENOSPC;
                return -1;
            }
            done += n;
        }
        total_ += done;
        if (total_ >= nextReport_) {
            behind_.written(total_);
            nextReport_ = total_ + kReportEvery;
        }
        return done;
    }

  private:
    static constexpr qint64 kReportEvery = 1 << 20;
    const int fd_;
    WriteBehind behind_;
    qint64 total_ = 0;
    qint64 nextReport_ = kReportEvery;
    int failure_ = 0;
};

QByteArray FolderOf(const QByteArray& path) {
    const int slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArray(".");
    return slash == 0 ? QByteArray("/") : path.left(slash);
}

// The file a path names in the end: symbolic links are followed (also one that leads to
// no file yet), so that the link itself stays.
bool FinalTarget(const QByteArray& path, QByteArray* target) {
    QByteArray current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info;
        if (lstat(current.constData(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            *target = current;
            return true;
        }
        QByteArray link(qsizetype(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
        const ssize_t length = readlink(current.constData(), link.data(), size_t(link.size()));
        if (length < 0)
            return false;
        link.truncate(qsizetype(length));
        current = link.startsWith('/') ? link : FolderOf(current) + '/' + link;
    }
    errno = ELOOP;
    return false;
}

mode_t CurrentUmask() {
    // Reading the mask means setting it; the new files of other threads are not made in
    // this moment's gap, as the program makes files only on this one.
    const mode_t mask = umask(022);
    umask(mask);
    return mask;
}

// The new file, made in the target's folder. Without a name where the system allows it
// (nothing is left behind when the program dies before the commit), otherwise under a
// hidden name of its own, which goes into `name`.
int CreateNewFile(const QByteArray& folder, const QByteArray& target, QByteArray* name) {
#ifdef O_TMPFILE
    const int unnamed = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (unnamed >= 0)
        return unnamed;
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT)
        return -1;
#endif
    QByteArray hidden =
        FolderOf(target) + "/." + target.mid(target.lastIndexOf('/') + 1) + ".new-XXXXXX";
    const int fd = mkostemp(hidden.data(), O_CLOEXEC);
    if (fd < 0)
        return -1;
    *name = hidden;
    fchmod(fd, 0666 & ~CurrentUmask());
    return fd;
}

// Gives a new file without a name a hidden name beside the target, for the rename.
bool NameNewFile(int fd, const QByteArray& target, QByteArray* name) {
    if (!name->isEmpty())
        return true;
    const QByteArray procPath = "/proc/self/fd/" + QByteArray::number(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray hidden = FolderOf(target) + "/." +
                                  target.mid(target.lastIndexOf('/') + 1) + ".new-" +
                                  QByteArray::number(QRandomGenerator::global()->generate(), 36);
        if (linkat(AT_FDCWD, procPath.constData(), AT_FDCWD, hidden.constData(),
                   AT_SYMLINK_FOLLOW) == 0) {
            *name = hidden;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// The old file's owner, group and mode go to the new one. Setting the owner may clear the
// set-user and set-group bits, so the mode comes after it.
void TakeOverOwnerAndMode(int fd, const struct stat& old) {
    if (old.st_uid != geteuid() || old.st_gid != getegid()) {
        // Only the superuser may give a file away; a member of the group may set the group.
        if (fchown(fd, old.st_uid, old.st_gid) != 0)
            (void)fchown(fd, uid_t(-1), old.st_gid);
    }
    fchmod(fd, old.st_mode & 07777);
}

}  // namespace

FileWriteCalls& ReplaceFileCalls() {
    static FileWriteCalls calls{PlainWrite, PlainSync};
    return calls;
}

FileReplacement::FileReplacement(const QString& path) {
    if (!FinalTarget(QFile::encodeName(path), &target_)) {
        failed(errno);
        return;
    }
    struct stat old;
    const bool exists = ::stat(target_.constData(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) {
        failed(EISDIR);
        return;
    }
    const QByteArray folder = FolderOf(target_);
    fd_ = CreateNewFile(folder, target_, &name_);
    if (fd_ < 0) {
        const int error = errno;
        if (error == EACCES || error == EPERM || error == EROFS)
            failure_.unwritableFolder = QDir::toNativeSeparators(QFile::decodeName(folder));
        failed(error);
        return;
    }
    if (exists)
        TakeOverOwnerAndMode(fd_, old);
    step_ = Step::Made;
}

FileReplacement::~FileReplacement() {
    if (fd_ >= 0)
        ::close(fd_);
    if (!name_.isEmpty() && step_ != Step::Committed)
        ::unlink(name_.constData());
}

bool FileReplacement::failed(int error) {
    step_ = Step::Failed;
    failure_.reason = SystemWords(error);
    return false;
}

// A step taken out of turn changes nothing; a failure before it keeps its reason.
bool FileReplacement::outOfTurn() {
    if (step_ != Step::Failed)
        failure_.reason = SystemWords(EINVAL);
    return false;
}

bool FileReplacement::write(const std::function<bool(QIODevice&)>& write) {
    if (step_ != Step::Made)
        return outOfTurn();
    if (!writeAndSync(write))
        return false;
    step_ = Step::Written;
    return true;
}

bool FileReplacement::writeAndSync(const std::function<bool(QIODevice&)>& write) {
    NewFileDevice device(fd_);
    const bool written = write(device);
    const int writeError = device.failure();
    const int behindError = device.stop();
    if (writeError != 0 || !written)
        return failed(writeError != 0 ? writeError : EIO);
    if (behindError != 0)
        return failed(behindError);
    if (const int syncError = SyncRetrying(fd_); syncError != 0)
        return failed(syncError);
    return true;
}

bool FileReplacement::commit() {
    if (step_ != Step::Written)
        return outOfTurn();
    if (!NameNewFile(fd_, target_, &name_))
        return failed(errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        return failed(errno);
    if (::rename(name_.constData(), target_.constData()) != 0)
        return failed(errno);
    step_ = Step::Committed;
    return true;
}

bool ReplaceFile(const QString& path, const std::function<bool(QIODevice&)>& write,
                 WriteFailure* failure) {
    FileReplacement replacement(path);
    const bool replaced = replacement.write(write) && replacement.commit();
    if (failure)
        *failure = replaced ? WriteFailure() : replacement.failure();
    return replaced;
}

bool ReplaceFile(const QString& path, const std::function<bool(QIODevice&)>& write,
                 QString* error) {
    WriteFailure failure;
    if (ReplaceFile(path, write, &failure))
        return true;
    if (error)
        *error = FailureReason(failure, QStringLiteral("file"));
    return false;
}

bool WriteTextFile(const QString& path, const QString& text, WriteFailure* failure) {
    const QByteArray bytes = text.toUtf8();
    return ReplaceFile(
        path, [&](QIODevice& file) { return file.write(bytes) == bytes.size(); }, failure);
}

bool WriteTextFile(const QString& path, const QString& text, QString* error) {
    WriteFailure failure;
    if (WriteTextFile(path, text, &failure))
        return true;
    if (error)
        *error = FailureReason(failure, QStringLiteral("file"));
    return false;
}

QString FailureReason(const WriteFailure& failure, const QString& subject) {
    if (failure.unwritableFolder.isEmpty())
        return failure.reason;
    return QStringLiteral(
               "The folder %1 cannot be written, so the %2 could not be saved safely "
               "(%3).")
        .arg(failure.unwritableFolder, subject, failure.reason);
}

QString FailedWriteMessage(const QString& whatWasNotWritten, const QString& path,
                           const QString& reason, const QString& consequence) {
    const QString paragraph = QStringLiteral("\r\n\r\n");
    QString text = whatWasNotWritten;
    if (!path.isEmpty())
        text += paragraph + QDir::toNativeSeparators(path);
    text += paragraph + reason;
    if (!consequence.isEmpty())
        text += paragraph + consequence;
    return text;
}
