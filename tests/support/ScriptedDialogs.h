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
