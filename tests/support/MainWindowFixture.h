#pragma once

#include <memory>

#include "ScriptedDialogs.h"
#include "TestHelpers.h"
#include "app/frmMain.h"

// The whole program in a temporary folder: the main window with scripted dialogs, a
// recording shell and a fixed clock. Start-up finds a help file unless told otherwise.
struct MainWindowFixture {
    explicit MainWindowFixture(bool withExamples = false, bool withHelp = true);
    ~MainWindowFixture();

    // Creates the window and runs its start-up with the command line.
    frmMain& start(const QString& commandLine = {});
    // Writes formats.ini and the catalog `name` holding `items` into the program folder,
    // starts the window on it and shows it.
    frmMain& openCatalog(const QByteArray& items,
                         const QByteArray& formatsIni = "[Formats]\r\nFLAC=Lossless\r\n",
                         const QString& name = QStringLiteral("Shows.xml"));
    // Closes the window as the user would (the save question may be asked).
    bool close();

    ProgramFolder folder;
    ScriptedDialogs dialogs;
    RecordingShell shell;
    FixedClock clock;
    std::unique_ptr<frmMain> window;
};

// Selects the node with `key` as a click in the tree does.
void SelectNode(frmMain& window, const QString& key);
