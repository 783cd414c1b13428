#include <QApplication>
#include <QFileInfo>

#include "app/frmMain.h"
#include "support/Clock.h"
#include "support/QtDialogs.h"
#include "support/QtShell.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tapeshelf"));
    QApplication::setApplicationVersion(QStringLiteral("%1.%2.%3")
                                            .arg(TAPESHELF_VERSION_MAJOR)
                                            .arg(TAPESHELF_VERSION_MINOR)
                                            .arg(TAPESHELF_VERSION_PATCH));

    const QString programFolder = QCoreApplication::applicationDirPath();
    QtDialogs dialogs(programFolder);
    QtShell shell;
    Clock clock;
    MainServices services{dialogs, shell, clock, programFolder,
                          QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName(),
                          QCoreApplication::applicationFilePath()};

    // The whole command line is one catalog path.
    QStringList words = QCoreApplication::arguments();
    words.removeFirst();
    const QString commandLine = words.join(QLatin1Char(' '));

    frmMain window(services);
    dialogs.setOwner(&window);
    window.Form_Load(commandLine);
    window.show();
    return app.exec();
}
