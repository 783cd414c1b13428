#pragma once

#include <QString>

// The desktop's services: opening files and addresses, desktop shortcuts, the help viewer.
class Shell {
public:
    virtual ~Shell() = default;
    // Opens the file with its default program; an empty path does nothing.
    virtual void openFile(const QString& path, const QString& parameters) = 0;
    // Opens the address (a web page) in the browser.
    virtual void openAddress(const QString& address) = 0;
    // Makes a desktop shortcut named `name` that starts `target` with `arguments`.
    virtual bool createShortcut(const QString& name, const QString& target,
                                const QStringList& arguments) = 0;
    // Shows the help file at the given context.
    virtual void showHelp(const QString& helpFile, int context) = 0;
};
