/*
 * Hands each request to the desktop and returns without waiting for the program that opens; only
 * shortcuts report back how they ended.
 */
#include "support/QtShell.h"

#include <QDesktopServices>
#include <QUrl>

#include "support/DesktopShortcut.h"

void QtShell::openFile(const QString& path, const QString&) {
    if (path.isEmpty())
        return;
    // Built as a local file URL so that "#" or "%" in a name stays part of the path.
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void QtShell::openAddress(const QString& address) {
    // Adds the scheme when a typed host name has none.
    QDesktopServices::openUrl(QUrl::fromUserInput(address));
}

ShortcutResult QtShell::createShortcut(const QString& name, const QString& target,
                                       const QStringList& arguments, bool replaceExisting) {
    return WriteDesktopShortcut(DesktopFolder(), name, target, arguments, replaceExisting);
}

void QtShell::showHelp(const QString& helpFile, int) {
    if (!helpFile.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(helpFile));
}
