#include <QApplication>
#include <QFileInfo>

#include "app/frmMain.h"
#include "support/Clock.h"
#include "support/ProgramLocation.h"
#include "support/QtDialogs.h"
#include "support/QtShell.h"
#include "support/modGlobal.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tapeshelf"));
    QApplication::setApplicationVersion(QStringLiteral("%1.%2.%3")
                                            .arg(TAPESHELF_VERSION_MAJOR)
                                            .arg(TAPESHELF_VERSION_MINOR)
                                            .arg(TAPESHELF_VERSION_PATCH));
    QApplication::setDesktopFileName(QStringLiteral("tapeshelf"));

    const ProgramLocation location = ResolveThisProgramLocation();

    QtDialogs dialogs(location.folder);
    QtShell shell;
    Clock clock;
    MainServices services{dialogs,
                          shell,
                          clock,
                          location.folder,
                          QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName(),
                          QCoreApplication::applicationFilePath()};

    // The whole command line is one catalog path.
    QStringList words = QCoreApplication::arguments();
    words.removeFirst();
    QString commandLine = words.join(QLatin1Char(' '));
    // A newly seeded folder opens its sample catalog, so the first start shows a collection.
    const QString sample = InFolder(location.folder, QStringLiteral("Sample.xml"));
    if (commandLine.isEmpty() && location.firstStart && QFileInfo(sample).isFile())
        commandLine = sample;

    frmMain window(services);
    dialogs.setOwner(&window);
    window.Form_Load(commandLine);
    window.show();
    return app.exec();
}
