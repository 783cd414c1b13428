#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <cstdio>

#include "Bench.h"
#include "BenchWindow.h"

// In a process of its own (the benchmark started again): a main window that opens the
// catalog; prints its peak resident memory in KiB.
int PrintPeakMemoryOfOpening(const QString& catalog) {
    BenchWindow window(QFileInfo(catalog).absolutePath());
    window.open(catalog);
    Settle();
    std::printf("%ld\n", PeakResidentKiB());
    return window.shownCount() > 0 && window.dialogs.questions == 0 ? 0 : 1;
}

// The peak memory of a process that has opened the catalog in the main window, before any
// edit.
double MeasureMemory(BenchContext& context) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--peak-memory-of-opening"), context.folder.catalog()});
    child.waitForFinished(600000);
    if (child.exitCode() != 0)
        context.addQuestions(1);
    return child.readAllStandardOutput().trimmed().toLong() / 1024.0;
}
