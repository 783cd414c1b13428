#pragma once

#include <QDialog>

#include "ScriptedQuestions.h"
#include "support/WindowDialogs.h"

// The tests' dialog service for the windows: the scripted questions, and the program's own
// modal windows, driven by the script while they are open.
class ScriptedDialogs : public WindowDialogs, public ScriptedQuestions {
  public:
    int runModal(QDialog& dialog) override;
};

// Drives a progress window (frmScanProgress) as a user who waits: the work is left to
// finish on its own. The window's result, or -1 when the work did not finish in 20 s.
int WaitForWork(QDialog& dialog);
