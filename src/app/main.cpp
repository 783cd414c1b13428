#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <memory>

#include "app/frmMain.h"
#include "catalog/CatalogPreload.h"
#include "catalog/DocumentMemory.h"
#include "support/Clock.h"
#include "support/ProgramLocation.h"
#include "support/QtDialogs.h"
#include "support/QtShell.h"
#include "support/modGlobal.h"
#include "support/modGlobalUi.h"

namespace {
// The catalog the command line names by its full path is read on a worker while Qt and the
// window start (a large catalog takes as long to read as they take to start). Opening takes
// it from there when it opens that very file; any other command line is left to the window.
std::unique_ptr<CatalogPreload> ReadAhead(int argc, char* argv[]) {
    QStringList words;
    for (int i = 1; i < argc; ++i)
        words << QString::fromLocal8Bit(argv[i]);
    QString path = words.join(QLatin1Char(' '));
    path.remove(QLatin1Char('"'));
    if (path.isEmpty() || !QDir::isAbsolutePath(path) || !QFileInfo(path).isFile())
        return nullptr;
    return std::make_unique<CatalogPreload>(path);
}
}  // namespace

int main(int argc, char* argv[]) {
    DocumentMemory::install();  // before the first document
    const std::unique_ptr<CatalogPreload> preload = ReadAhead(argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tapeshelf"));
    QApplication::setApplicationVersion(QStringLiteral("%1.%2.%3")
                                            .arg(TAPESHELF_VERSION_MAJOR)
                                            .arg(TAPESHELF_VERSION_MINOR)
                                            .arg(TAPESHELF_VERSION_PATCH));
    QApplication::setDesktopFileName(QStringLiteral("tapeshelf"));
    DrawWithOneHelperThread();

    const ProgramLocation location = ResolveThisProgramLocation();

    QtDialogs dialogs(location.folder);
    QtShell shell;
    Clock clock;
    MainServices services{dialogs,
                          shell,
                          clock,
                          location.folder,
                          QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName(),
                          QCoreApplication::applicationFilePath(),
                          preload.get()};

    // The whole command line is one catalog path.
    QStringList words = QCoreApplication::arguments();
    words.removeFirst();
    QString commandLine = words.join(QLatin1Char(' '));
    // A newly seeded folder opens its sample catalog, so the first start shows a collection.
    const QString sample = InFolder(location.folder, QStringLiteral("Sample.xml"));
    if (commandLine.isEmpty() && location.firstStart && QFileInfo(sample).isFile())
        commandLine = sample;

    frmMain window(services);
    // The window system's window is made now, while the catalog is still being read, rather
    // than by the first show once the tree is built.
    window.winId();
    dialogs.setOwner(&window);
    window.Form_Load(commandLine);
    window.show();
    return app.exec();
}
