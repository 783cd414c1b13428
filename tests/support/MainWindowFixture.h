#pragma once

#include <memory>

#include "TestHelpers.h"
#include "app/frmMain.h"

// The whole program in a temporary folder: the main window with scripted dialogs, a
// recording shell and a fixed clock. Start-up finds a help file unless told otherwise.
struct MainWindowFixture {
    explicit MainWindowFixture(bool withExamples = false, bool withHelp = true);
    ~MainWindowFixture();

    // Creates the window and runs its start-up with the command line.
    frmMain& start(const QString& commandLine = {});
    // Closes the window as the user would (the save question may be asked).
    bool close();

    ProgramFolder folder;
    ScriptedDialogs dialogs;
    RecordingShell shell;
    FixedClock clock;
    std::unique_ptr<frmMain> window;
};
