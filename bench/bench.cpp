// The benchmark: how fast and how lean the program is on catalogs of 1,000 to 100,000
// listings, each figure beside the floor that pugixml itself sets on the same file.
//
//   tapeshelf_bench                      the whole table (what `make bench` runs)
//   tapeshelf_bench --sizes 100000 --only open --repeat 3
//                                        one figure at one size, e.g. under a profiler
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include "tree/CatalogTree.h"

#include "CatalogGenerator.h"
#include "app/frmMain.h"
#include "catalog/CatalogDocument.h"
#include "search/frmSearch.h"
#include "session/CatalogSession.h"
#include "support/Clock.h"
#include "support/Shell.h"
#include "support/WindowDialogs.h"

namespace {

// Nobody answers questions in a benchmark: any question is counted and reported. The one
// modal window it expects, the search dialog, is filled in by `modal`.
class SilentDialogs : public WindowDialogs {
  public:
    int questions = 0;
    std::function<int(QDialog&)> modal;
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
    int runModal(QDialog& dialog) override {
        if (modal)
            return modal(dialog);
        ++questions;
        std::fprintf(stderr, "unexpected window: %s\n", qPrintable(dialog.objectName()));
        return 0;
    }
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
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Everything the window has posted (layout of the tree, painting) is done before a
// measurement ends: the user sees the result only then.
void Settle() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Runs `setup` (untimed) then `body` (timed, up to the settled window) `repeat` times; the
// median in milliseconds.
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

// The program's main window in the catalog's folder, shown (offscreen), with no catalog.
struct Window {
    SilentDialogs dialogs;
    QuietShell shell;
    Clock clock;
    std::unique_ptr<frmMain> main;
    explicit Window(const QString& folder) {
        main = std::make_unique<frmMain>(
            MainServices{dialogs, shell, clock, folder, QStringLiteral("tapeshelf"), QString()});
        main->Form_Load(QString());
        // The catalog is opened by the benchmark, not chosen in the start-up picker.
        main->AskedForCatalog = true;
        main->resize(900, 700);
        main->show();
        Settle();
    }
};

// Peak memory of a process that has opened the catalog: through the main window, or as a
// bare pugixml document in a process that holds nothing else (no Qt at all).
int RssOfBareDocument(const char* path) {
    pugi::xml_document doc;
    if (!doc.load_file(path))
        return 1;
    FILE* status = std::fopen("/proc/self/status", "r");
    char line[256];
    while (status && std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "VmHWM:", 6) == 0)
            std::printf("%ld\n", std::atol(line + 6));
    return 0;
}

int RssOfWindow(const QString& path) {
    Window window(QFileInfo(path).absolutePath());
    window.main->OpenCatalog(path);
    Settle();
    std::printf("%ld\n", PeakResidentKiB());
    return window.main->ShownCount > 0 ? 0 : 1;
}

long RssOf(const QString& mode, const QString& path) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {mode, path});
    child.waitForFinished(600000);
    return child.readAllStandardOutput().trimmed().toLong();
}

// What a figure is held against.
enum class Against { Parse, Write, Memory, None };

struct Goal {
    Against floor;
    double ratio;  // at most this many times the floor (or, with None, milliseconds)
};

struct Row {
    QString name;
    Goal goal;
    double value[3] = {0, 0, 0};
    double floor[3] = {0, 0, 0};
    bool measured[3] = {false, false, false};
};

QString GoalText(const Row& row) {
    const Goal& goal = row.goal;
    if (row.name.startsWith(QLatin1String("floor")))
        return QStringLiteral("(the floor)");
    if (goal.ratio <= 0)
        return QStringLiteral("-");
    switch (goal.floor) {
        case Against::Parse:
            return QStringLiteral("<= %1x parse").arg(goal.ratio);
        case Against::Write:
            return QStringLiteral("<= %1x write").arg(goal.ratio);
        case Against::Memory:
            return QStringLiteral("<= %1x bare").arg(goal.ratio);
        case Against::None:
            return QStringLiteral("< %1 ms").arg(goal.ratio);
    }
    return {};
}

struct Options {
    QVector<int> sizes{1000, 10000, 100000};
    QString only;  // measure only the figures whose name contains this
    int repeat = 0;
    bool wants(const QString& figure) const {
        return only.isEmpty() || figure.contains(only, Qt::CaseInsensitive);
    }
};

Options ReadOptions(const QStringList& args) {
    Options options;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--sizes")) {
            options.sizes.clear();
            for (const QString& size : args[i + 1].split(QLatin1Char(',')))
                options.sizes << size.toInt();
        } else if (args[i] == QLatin1String("--only")) {
            options.only = args[i + 1];
        } else if (args[i] == QLatin1String("--repeat")) {
            options.repeat = args[i + 1].toInt();
        }
    }
    return options;
}

// The listings a click may land on: keys spread over the whole catalog.
QStringList ClickTargets(int listings) {
    QStringList keys;
    for (int i = 0; i < 64; ++i)
        keys << QStringLiteral("s%1").arg(1 + (i * 7919) % listings);
    return keys;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc == 3 && std::strcmp(argv[1], "--rss-pugi") == 0)
        return RssOfBareDocument(argv[2]);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 3 && args[1] == QLatin1String("--rss-open"))
        return RssOfWindow(args[2]);
    const Options options = ReadOptions(args);

    QVector<Row> rows;
    auto row = [&rows](const QString& name, Goal goal) -> Row& {
        for (Row& r : rows)
            if (r.name == name)
                return r;
        rows.append(Row{name, goal});
        return rows.last();
    };
    const QString parseName = QStringLiteral("floor: pugixml parse");
    const QString writeName = QStringLiteral("floor: pugixml write");
    const QString memoryName = QStringLiteral("peak memory after opening (MiB)");
    const QString bareName = QStringLiteral("floor: bare pugixml document (MiB)");
    int questions = 0;

    for (int s = 0; s < options.sizes.size() && s < 3; ++s) {
        const int n = options.sizes[s];
        const int repeat = options.repeat > 0 ? options.repeat : n >= 100000 ? 5 : 9;
        std::fprintf(stderr, "%d listings...\n", n);
        Folder folder(n);
        const QByteArray path = folder.catalog.toLocal8Bit();
        auto put = [&](const QString& name, Goal goal, double value, double floor) {
            Row& r = row(name, goal);
            r.value[s] = value;
            r.floor[s] = floor;
            r.measured[s] = true;
        };

        // The floor: pugixml on its own, a fresh document each time (freeing the last one
        // is not part of the parse).
        std::unique_ptr<pugi::xml_document> floorDoc;
        const double parse = Measure(
            repeat, [&] { floorDoc = std::make_unique<pugi::xml_document>(); },
            [&] { floorDoc->load_file(path.constData()); });
        const double write = Measure(repeat, nullptr, [&] {
            StringWriter writer;
            floorDoc->save(writer);
        });
        floorDoc.reset();
        put(parseName, {Against::Parse, 1}, parse, parse);
        put(writeName, {Against::Write, 1}, write, write);

        if (options.wants(QStringLiteral("load"))) {
            std::unique_ptr<CatalogDocument> document;
            put(QStringLiteral("load CatalogDocument"), {Against::Parse, 0},
                Measure(
                    repeat, [&] { document = std::make_unique<CatalogDocument>(); },
                    [&] { document->load(folder.catalog); }),
                parse);
        }

        // Opening in a window that has just started, as from the command line or the
        // recent files at start-up.
        std::unique_ptr<Window> fresh;
        if (options.wants(QStringLiteral("open"))) {
            put(QStringLiteral("open through the main window"), {Against::Parse, 2.5},
                Measure(
                    repeat,
                    [&] {
                        fresh.reset();
                        fresh = std::make_unique<Window>(folder.dir.path());
                    },
                    [&] { fresh->main->OpenCatalog(folder.catalog); }),
                parse);
            questions += fresh->dialogs.questions;
            fresh.reset();
        }

        Window window(folder.dir.path());
        frmMain& w = *window.main;
        w.OpenCatalog(folder.catalog);
        Settle();
        if (options.wants(QStringLiteral("refresh")))
            put(QStringLiteral("refresh (full rebuild)"), {Against::Parse, 2},
                Measure(repeat, nullptr, [&] { w.mnuEditRefresh->trigger(); }), parse);
        if (options.wants(QStringLiteral("filter"))) {
            put(QStringLiteral("filter to Lossless Only"), {Against::Parse, 2},
                Measure(
                    repeat, [&] { w.mnuViewFilter[0]->trigger(); },
                    [&] { w.mnuViewFilter[1]->trigger(); }),
                parse);
            w.mnuViewFilter[0]->trigger();
        }

        // A search for a venue part and a year over the full tree: from the criteria
        // entered (OK pressed) to the matches shown.
        if (options.wants(QStringLiteral("search"))) {
            QElapsedTimer sinceOK;
            window.dialogs.modal = [&](QDialog& dialog) {
                auto& search = dynamic_cast<frmSearch&>(dialog);
                search.txtVenue->setText(QStringLiteral("hall"));
                search.cboYear->setEditText(QStringLiteral("1977"));
                sinceOK.start();
                search.cmdOK->click();
                return dialog.result();
            };
            std::vector<double> times;
            int shown = 0;
            for (int i = 0; i < repeat; ++i) {
                w.mnuEditRefresh->trigger();
                Settle();
                w.mnuEditSearch->trigger();
                Settle();
                times.push_back(sinceOK.nsecsElapsed() / 1e6);
                shown = w.ShownCount;
            }
            window.dialogs.modal = nullptr;
            std::fprintf(stderr, "  the search shows %d listings\n", shown);
            put(QStringLiteral("search (venue part and year)"), {Against::Parse, 0.5},
                Median(times), parse);
            w.mnuEditRefresh->trigger();
            Settle();
        }

        // A click on a listing that the user can see: its group is open. Timed is what the
        // click sets off in the program (the selection and the fill of the panel); Qt paints
        // the window afterwards, at a cost that does not depend on the catalog.
        if (options.wants(QStringLiteral("click"))) {
            const QStringList targets = ClickTargets(n);
            std::vector<double> times;
            for (int i = 0; i < repeat * 5; ++i) {
                TreeNode* node = w.FindNode(targets[i % targets.size()]);
                if (!node)
                    continue;
                w.trv->setNodeExpanded(node->parent(), true);
                w.trv->scrollToNode(node);
                Settle();
                QElapsedTimer timer;
                timer.start();
                w.trv->setCurrentNode(node);
                times.push_back(timer.nsecsElapsed() / 1e6);
                Settle();
                w.trv->setNodeExpanded(node->parent(), false);
            }
            put(QStringLiteral("click on a listing (panel fill)"), {Against::None, 5},
                Median(times), 0);
        }
        if (options.wants(QStringLiteral("save")))
            put(QStringLiteral("save (clean and write)"), {Against::Write, 1.5},
                Measure(
                    repeat, [&] { w.session().setModified(true); }, [&] { w.mnuFileSave_Click(); }),
                write);
        questions += window.dialogs.questions;

        if (options.wants(QStringLiteral("memory"))) {
            const long bare = RssOf(QStringLiteral("--rss-pugi"), folder.catalog);
            const long open = RssOf(QStringLiteral("--rss-open"), folder.catalog);
            put(memoryName, {Against::Memory, 2.5}, open / 1024.0, bare / 1024.0);
            put(bareName, {Against::Memory, 1}, bare / 1024.0, bare / 1024.0);
        }
    }

    std::printf(
        "| figure | 1,000 | 10,000 | 100,000 | floor at 100,000 | x floor | goal | "
        "growth 10k to 100k |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---|---:|\n");
    auto cell = [](const Row& r, int s) {
        return r.measured[s] ? QString::number(r.value[s], 'f', 2) : QStringLiteral("-");
    };
    const int last = std::min(int(options.sizes.size()), 3) - 1;
    for (const Row& r : rows) {
        const bool hasFloor = r.goal.floor != Against::None && r.floor[last] > 0;
        const double ratio = hasFloor ? r.value[last] / r.floor[last] : 0;
        QString verdict;
        if (r.goal.ratio > 0 && !r.name.startsWith(QLatin1String("floor")) && last == 2) {
            const bool met = r.goal.floor == Against::None ? r.value[last] < r.goal.ratio
                                                           : ratio <= r.goal.ratio;
            const bool grows = r.value[1] > 0 && r.value[2] / r.value[1] > 11;
            verdict = met && !grows ? QStringLiteral(" (met)") : QStringLiteral(" (missed)");
        }
        std::printf(
            "| %s | %s | %s | %s | %s | %s | %s%s | %s |\n", qPrintable(r.name),
            qPrintable(cell(r, 0)), qPrintable(cell(r, 1)), qPrintable(cell(r, 2)),
            hasFloor ? qPrintable(QString::number(r.floor[last], 'f', 2)) : "-",
            hasFloor ? qPrintable(QString::number(ratio, 'f', 2)) : "-", qPrintable(GoalText(r)),
            qPrintable(verdict),
            r.value[1] > 0 && r.measured[2]
                ? qPrintable(QString::number(r.value[2] / r.value[1], 'f', 1) + QLatin1Char('x'))
                : "-");
    }
    std::printf(
        "\nMedians in milliseconds (memory in MiB) on %d cores. \"x floor\" divides by "
        "pugixml's parse of the same file (its write to memory for save, a process holding "
        "only the pugixml document for memory); every figure may grow at most 11-fold from "
        "10,000 to 100,000 listings.\n",
        QThread::idealThreadCount());
    if (questions)
        std::printf("%d questions were asked: the figures are not to be trusted.\n", questions);
    return questions ? 1 : 0;
}
