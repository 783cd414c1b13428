#pragma once

#include "support/Dialogs.h"

class QDialog;

// The dialog service as the windows use it: besides the questions of `Dialogs`, it runs the
// program's own modal windows, so that a test can drive them while they are open.
class WindowDialogs : public virtual Dialogs {
  public:
    // Shows `dialog` modally and returns its result (QDialog::Accepted or Rejected).
    virtual int runModal(QDialog& dialog) = 0;
};
