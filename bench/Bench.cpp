/*
 * Prepares a folder with a generated catalog, keeps one main window for the measurements to share,
 * and times a step until the event loop is quiet. BenchFolder writes its files once, and restore()
 * puts the catalog back between passes. Measure() settles the setup before it starts the clock and
 * settles the body before it reads it, so posted work is charged to the step that caused it. A
 * file that cannot be written or restored ends the process through qFatal.
 */
#include "Bench.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>

#include "BenchWindow.h"
#include "CatalogGenerator.h"

namespace {
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}
}  // namespace

BenchFolder::BenchFolder(int listings) : dir(std::make_unique<QTemporaryDir>()) {
    const QByteArray text = GenerateCatalog(listings);
    WriteFile(catalog(), text);
    // restore() copies from this second file, so a save to catalog() leaves the original bytes at
    // hand.
    WriteFile(generated(), text);
    WriteFile(dir->filePath(QStringLiteral("formats.ini")), GeneratedFormatsIni());
    WriteFile(dir->filePath(QStringLiteral("tapeshelf.html")), "<html></html>");
}

BenchFolder::~BenchFolder() = default;

QString BenchFolder::path() const {
    return dir->path();
}

QString BenchFolder::catalog() const {
    return dir->filePath(QStringLiteral("Bench.xml"));
}

QString BenchFolder::generated() const {
    return dir->filePath(QStringLiteral("Generated.xml"));
}

void BenchFolder::restore() {
    // The remove comes first because QFile::copy does not overwrite. A Backups folder that does
    // not exist counts as removed, so a pass without saves does not fail here.
    if (!QFile::remove(catalog()) || !QFile::copy(generated(), catalog()) ||
        !QDir(dir->filePath(QStringLiteral("Backups"))).removeRecursively())
        qFatal("cannot restore %s", qPrintable(catalog()));
}

BenchContext::BenchContext(int listings, int repeat, BenchFolder& folder)
    : listings(listings), repeat(repeat), folder(folder) {}

BenchContext::~BenchContext() = default;

BenchWindow& BenchContext::openWindow() {
    if (!open_) {
        open_ = newWindow();
        open_->open(folder.catalog());
        // Finishes the layout and painting of the opening here, so that they are not timed with
        // the first measurement to use the window.
        Settle();
    }
    return *open_;
}

std::unique_ptr<BenchWindow> BenchContext::newWindow() {
    return std::make_unique<BenchWindow>(folder.path());
}

int BenchContext::questions() const {
    // The shared window is made at first use, so there may be none to ask.
    return questions_ + (open_ ? open_->dialogs.questions : 0);
}

namespace {
// Counts the events the application delivers.
class EventCount : public QObject {
  public:
    int delivered = 0;
    bool eventFilter(QObject*, QEvent*) override {
        ++delivered;
        // False lets the event go on to its receiver; the filter only counts.
        return false;
    }
};
}  // namespace

void Settle() {
    // A round can post more work: a view's delayed layout runs as a timer in one round and
    // asks for its paint, which only the next round delivers. Rounds go on until one delivers
    // nothing, a few at most (a blinking cursor's timer would keep them going).
    EventCount events;
    QCoreApplication::instance()->installEventFilter(&events);
    for (int round = 0; round < 8; ++round) {
        events.delivered = 0;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        if (events.delivered == 0)
            break;
    }
    QCoreApplication::instance()->removeEventFilter(&events);
}

double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // Sorted values 1, 2, 3, 4 give (2 + 3) / 2 = 2.5; with three values the middle one is index
    // 1.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Measure(int repeat, const std::function<void()>& setup, const std::function<void()>& body) {
    std::vector<double> times;
    for (int i = 0; i < repeat; ++i) {
        if (setup) {
            setup();
            Settle();
        }
        QElapsedTimer timer;
        timer.start();
        body();
        Settle();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    return Median(times);
}

long PeakResidentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // From a line such as "VmHWM: 123456 kB" the 6 characters of the label are cut, then the
    // blanks, and the first word left is 123456.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

QString BuildFolder() {
    return QCoreApplication::applicationDirPath();
}
