// The benchmark: how fast and how lean the program is on catalogs of 1,000 to 100,000
// listings, each figure beside the floor that pugixml itself sets on the same file.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <pugixml.hpp>
#include <string>

#include "CatalogGenerator.h"
#include "app/frmMain.h"
#include "catalog/CatalogDocument.h"
#include "support/Clock.h"
#include "support/Shell.h"
#include "support/WindowDialogs.h"

namespace {

// Nobody answers questions in a benchmark: any question is counted and reported.
class SilentDialogs : public WindowDialogs {
  public:
    int questions = 0;
    MsgAnswer message(const QString& text, const QString&, MsgButtons buttons, MsgIcon) override {
        ++questions;
        std::fprintf(stderr, "unexpected question: %s\n", qPrintable(text));
        return buttons == MsgButtons::OK ? MsgAnswer::OK : MsgAnswer::No;
    }
    std::optional<QString> prompt(const QString&, const QString&, const QString&) override {
        ++questions;
        return std::nullopt;
    }
    QString saveFile(FileDialogRequest&) override { return ++questions, QString(); }
    QString openFile(FileDialogRequest&) override { return ++questions, QString(); }
    QString pickCatalog(const QString&) override { return ++questions, QString(); }
    void errorReport(const QString&, const QString& information, const QString& details) override {
        ++questions;
        std::fprintf(stderr, "error report: %s %s\n", qPrintable(information), qPrintable(details));
    }
    int runModal(QDialog&) override { return ++questions, 0; }
};

class QuietShell : public Shell {
  public:
    void openFile(const QString&, const QString&) override {}
    void openAddress(const QString&) override {}
    ShortcutResult createShortcut(const QString&, const QString&, const QStringList&,
                                  bool) override {
        return ShortcutResult::Created;
    }
    void showHelp(const QString&, int) override {}
};

struct StringWriter : pugi::xml_writer {
    std::string text;
    void write(const void* data, size_t size) override {
        text.append(static_cast<const char*>(data), size);
    }
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Runs `setup` (untimed) then `body` (timed) `repeat` times; the median in milliseconds.
double Measure(int repeat, const std::function<void()>& setup, const std::function<void()>& body) {
    std::vector<double> times;
    for (int i = 0; i < repeat; ++i) {
        if (setup)
            setup();
        QElapsedTimer timer;
        timer.start();
        body();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    return Median(times);
}

long PeakResidentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

struct Folder {
    QTemporaryDir dir;
    QString catalog;
    explicit Folder(int listings) {
        catalog = dir.filePath(QStringLiteral("Bench.xml"));
        Write(catalog, GenerateCatalog(listings));
        Write(dir.filePath(QStringLiteral("formats.ini")), GeneratedFormatsIni());
        Write(dir.filePath(QStringLiteral("tapeshelf.html")), "<html></html>");
    }
    static void Write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }
};

struct Window {
    SilentDialogs dialogs;
    QuietShell shell;
    Clock clock;
    std::unique_ptr<frmMain> main;
    explicit Window(const QString& folder) {
        main = std::make_unique<frmMain>(
            MainServices{dialogs, shell, clock, folder, QStringLiteral("tapeshelf"), QString()});
        main->Form_Load(QString());
    }
};

// Peak memory of a process that opens the catalog, in one of two ways.
int RssChild(const QString& mode, const QString& path) {
    if (mode == QLatin1String("--rss-pugi")) {
        pugi::xml_document doc;
        doc.load_file(path.toLocal8Bit().constData());
        std::printf("%ld\n", PeakResidentKiB());
        return 0;
    }
    Window window(QFileInfo(path).absolutePath());
    window.main->OpenCatalog(path);
    std::printf("%ld\n", PeakResidentKiB());
    return 0;
}

long RssOf(const QString& mode, const QString& path) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {mode, path});
    child.waitForFinished(600000);
    return child.readAllStandardOutput().trimmed().toLong();
}

struct Row {
    QString name;
    double value[3];
    double floor[3];
    bool memory = false;
};

QTreeWidgetItem* AnyListing(QTreeWidget* tree, int n) {
    int seen = 0;
    for (int g = 0; g < tree->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = tree->topLevelItem(g);
        for (int c = 0; c < group->childCount(); ++c)
            if (seen++ == n)
                return group->child(c);
    }
    return nullptr;
}

}  // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 3 && args[1].startsWith(QLatin1String("--rss-")))
        return RssChild(args[1], args[2]);

    const int sizes[3] = {1000, 10000, 100000};
    QVector<Row> rows;
    auto row = [&rows](const QString& name) -> Row& {
        for (Row& r : rows)
            if (r.name == name)
                return r;
        rows.append(Row{name, {0, 0, 0}, {0, 0, 0}});
        return rows.last();
    };

    for (int s = 0; s < 3; ++s) {
        const int n = sizes[s];
        const int repeat = n >= 100000 ? 5 : 9;
        std::fprintf(stderr, "%d listings...\n", n);
        Folder folder(n);
        const QByteArray path = folder.catalog.toLocal8Bit();

        pugi::xml_document floorDoc;
        const double parse =
            Measure(repeat, nullptr, [&] { floorDoc.load_file(path.constData()); });
        const double write = Measure(repeat, nullptr, [&] {
            StringWriter writer;
            floorDoc.save(writer);
        });
        row(QStringLiteral("floor: pugixml parse")).value[s] = parse;
        row(QStringLiteral("floor: pugixml parse")).floor[s] = parse;
        row(QStringLiteral("floor: pugixml write")).value[s] = write;
        row(QStringLiteral("floor: pugixml write")).floor[s] = write;

        auto put = [&](const QString& name, double value, double floor) {
            row(name).value[s] = value;
            row(name).floor[s] = floor;
        };

        CatalogDocument document;
        put(QStringLiteral("load CatalogDocument"),
            Measure(repeat, nullptr, [&] { document.load(folder.catalog); }), parse);

        Window window(folder.dir.path());
        frmMain& w = *window.main;
        put(QStringLiteral("open through the main window"),
            Measure(repeat, nullptr, [&] { w.OpenCatalog(folder.catalog); }), parse);
        put(QStringLiteral("refresh (full rebuild)"),
            Measure(repeat, nullptr, [&] { w.mnuEditRefresh->trigger(); }), parse);
        put(QStringLiteral("filter to Lossless Only"),
            Measure(
                repeat, [&] { w.mnuViewFilter[0]->trigger(); },
                [&] { w.mnuViewFilter[1]->trigger(); }),
            parse);
        w.mnuViewFilter[0]->trigger();

        int pick = 0;
        put(QStringLiteral("click on a listing"),
            Measure(repeat * 5, nullptr,
                    [&] {
                        QTreeWidgetItem* node =
                            AnyListing(w.trv, (pick += 7919) % std::max(1, n / 2));
                        if (node) {
                            w.trv->setCurrentItem(node);
                            w.trv_NodeClick(node);
                        }
                    }),
            parse);
        put(QStringLiteral("save (clean and write)"),
            Measure(
                repeat, [&] { w.MarkChanged(); }, [&] { w.mnuFileSave_Click(); }),
            write);

        const long pugiRss = RssOf(QStringLiteral("--rss-pugi"), folder.catalog);
        const long openRss = RssOf(QStringLiteral("--rss-open"), folder.catalog);
        Row& memory = row(QStringLiteral("peak memory after opening (MiB)"));
        memory.memory = true;
        memory.value[s] = openRss / 1024.0;
        memory.floor[s] = pugiRss / 1024.0;
        if (window.dialogs.questions)
            std::fprintf(stderr, "%d questions were asked\n", window.dialogs.questions);
    }

    std::printf(
        "| figure | 1,000 | 10,000 | 100,000 | x floor at 100,000 | growth 10k to 100k |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (const Row& r : rows) {
        std::printf("| %s | %.2f | %.2f | %.2f | %.2f | %.1fx |\n", qPrintable(r.name), r.value[0],
                    r.value[1], r.value[2], r.floor[2] > 0 ? r.value[2] / r.floor[2] : 0.0,
                    r.value[1] > 0 ? r.value[2] / r.value[1] : 0.0);
        if (r.memory)
            std::printf(
                "| peak memory, bare pugixml document (MiB) | %.2f | %.2f | %.2f | 1.00 | %.1fx "
                "|\n",
                r.floor[0], r.floor[1], r.floor[2], r.floor[1] > 0 ? r.floor[2] / r.floor[1] : 0.0);
    }
    std::printf(
        "\nTimes are medians in milliseconds on %d cores; \"x floor\" divides by pugixml's "
        "parse of the same file (write for save, the bare document for memory).\n",
        QThread::idealThreadCount());
    return 0;
}
