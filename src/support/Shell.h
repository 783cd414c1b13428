#pragma once

#include <QString>
#include <QStringList>

// How an attempt to make a desktop shortcut ended.
enum class ShortcutResult {
    Created,      // the shortcut is on the desktop
    Exists,       // a shortcut of that name is there already and was left alone
    InvalidName,  // the name leaves nothing usable as a file name
    Failed,       // the desktop folder or the file could not be written
};

// The desktop's services: opening files and addresses, desktop shortcuts, the help viewer.
class Shell {
  public:
    virtual ~Shell() = default;
    // Opens the file with its default program; an empty path does nothing.
    virtual void openFile(const QString& path, const QString& parameters) = 0;
    // Opens the address (a web page) in the browser.
    virtual void openAddress(const QString& address) = 0;
    // Makes a desktop shortcut named `name` that starts `target` with `arguments`. A shortcut
    // of the same name is replaced only with `replaceExisting`; otherwise the answer is
    // Exists, so that the caller can ask the user and try again.
    virtual ShortcutResult createShortcut(const QString& name, const QString& target,
                                          const QStringList& arguments, bool replaceExisting) = 0;
    // Shows the help file at the given context.
    virtual void showHelp(const QString& helpFile, int context) = 0;
};
