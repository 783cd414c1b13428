#pragma once

#include <QString>

class CatalogPreload;
class Clock;
class Shell;
class WindowDialogs;

// What the main window needs from its surroundings: the dialog service, the desktop's
// services, today's date and the program folder (the executable's folder in the running
// program, a temporary folder in the tests).
struct MainServices {
    WindowDialogs& dialogs;
    Shell& shell;
    const Clock& clock;
    QString programFolder;
    // The executable's file name without extension: names the settings and help files.
    QString exeName = QStringLiteral("tapeshelf");
    // The executable's full path, for desktop shortcuts.
    QString exePath;
    // The catalog of the command line, read ahead while the program starts; may be null.
    CatalogPreload* preload = nullptr;
};
