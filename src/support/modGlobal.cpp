#include "support/modGlobal.h"

#include <QDir>
#include <QSaveFile>
#include <limits>

#ifdef __linux__
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#endif

#include "support/Shell.h"

QString FileTitle(const QString& path, bool keepExtension) {
    const int slash =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    QString title = slash >= 0 ? path.mid(slash + 1) : path;
    if (!keepExtension) {
        const int dot = title.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0)
            title.truncate(dot);
    }
    return title;
}

QString ZeroPad(qint64 number, int width) {
    QString text = QString::number(number);
    if (text.size() < width)
        text.prepend(QString(width - text.size(), QLatin1Char('0')));
    return text;
}

qint64 LeadingNumber(QStringView text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    qint64 value = 0;
    const qint64 limit = std::numeric_limits<qint64>::max() / 10;
    for (; i < n && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
        const int digit = text[i].unicode() - '0';
        if (value > limit || (value == limit && digit > 7)) {
            value = std::numeric_limits<qint64>::max();
            while (i < n && text[i].isDigit())
                ++i;
            break;
        }
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

QString InFolder(const QString& folder, const QString& fileName) {
    return QDir::cleanPath(folder + QLatin1Char('/') + fileName);
}

bool WriteTextFile(const QString& path, const QString& text, QString* error) {
    const QByteArray bytes = text.toUtf8();
    return ReplaceFile(
        path, [&](QIODevice& file) { return file.write(bytes) == bytes.size(); }, error);
}

namespace {

#ifdef __linux__
// While a large file is being written, a second thread keeps calling fdatasync on what is in
// it so far, so that the disk takes the data in while the rest is still being made; the
// commit's own fdatasync then finds little left to wait for. A failure of one of these
// syncs is kept: the kernel reports a failed write-back only once, so it could be missing
// from the commit's sync.
class WriteBehind {
  public:
    explicit WriteBehind(int fd) : fd_(fd) {}
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;
    ~WriteBehind() { stop(); }

    // The writer has put `total` bytes into the file.
    void written(qint64 total) {
        if (total < kStep || fd_ < 0)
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
            int result;
            do
                result = fdatasync(fd_);
            while (result != 0 && errno == EINTR);
            const int failure = result != 0 ? errno : 0;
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
#else
// Elsewhere the commit alone syncs the file.
class WriteBehind {
  public:
    explicit WriteBehind(int) {}
    void written(qint64) {}
    int stop() { return 0; }
};
#endif

// Hands everything written on to the file being saved, and tells WriteBehind how far it got.
class SaveFileWriter : public QIODevice {
  public:
    explicit SaveFileWriter(QSaveFile& file) : file_(file), behind_(file.handle()) {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    // The errno of a background sync that failed, 0 when none did; ends the background work.
    int stop() { return behind_.stop(); }

  protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        const qint64 done = file_.write(data, size);
        if (done > 0) {
            total_ += done;
            // What the file's own buffer holds is not in the file yet for the sync to take.
            if (total_ >= nextReport_ && file_.flush()) {
                behind_.written(total_);
                nextReport_ = total_ + kReportEvery;
            }
        }
        return done;
    }

  private:
    static constexpr qint64 kReportEvery = 1 << 20;
    QSaveFile& file_;
    WriteBehind behind_;
    qint64 total_ = 0;
    qint64 nextReport_ = kReportEvery;
};

}  // namespace

bool ReplaceFile(const QString& path, const std::function<bool(QIODevice&)>& write,
                 QString* error) {
    QSaveFile file(path);
    const auto failed = [&] {
        if (error)
            *error = file.errorString();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return failed();
    SaveFileWriter writer(file);
    const bool written = write(writer) && file.flush();
    const int syncError = writer.stop();
    if (!written || syncError != 0) {
        if (error)
            *error = written ? qt_error_string(syncError) : file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return failed();
    return true;
}

QString JoinCrLf(const QStringList& lines) {
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

QString ProgramHelpFile(const QString& programFolder, const QString& exeName) {
    return InFolder(programFolder, exeName + QStringLiteral(".html"));
}

QString HelpFileName(const QString& file, const QString& programHelpFile) {
    return file.isEmpty() ? programHelpFile : file;
}

void ShowHelp(Shell& shell, int context, const QString& file, const QString& programHelpFile) {
    const QString help = HelpFileName(file, programHelpFile);
    if (!help.isEmpty())
        shell.showHelp(help, context);
}
