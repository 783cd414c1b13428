#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

#include "catalog/DocumentMemory.h"
#include "cli/CliRun.h"

int main(int argc, char* argv[]) {
    DocumentMemory::install();  // before the first document
    QCoreApplication app(argc, argv);
    // The window's name: the same per-user program folder.
    QCoreApplication::setApplicationName(QStringLiteral("Tapeshelf"));
    QStringList words = QCoreApplication::arguments();
    words.removeFirst();
    QTextStream out(stdout);
    QTextStream err(stderr);
    return RunCli(words, out, err);
}
