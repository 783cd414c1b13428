#pragma once

#include "support/Shell.h"

// The desktop's services through Qt: files and addresses open with the default program.
class QtShell : public Shell {
  public:
    void openFile(const QString& path, const QString& parameters) override;
    void openAddress(const QString& address) override;
    ShortcutResult createShortcut(const QString& name, const QString& target,
                                  const QStringList& arguments, bool replaceExisting) override;
    void showHelp(const QString& helpFile, int context) override;
};
