#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "support/Shell.h"

// Desktop shortcuts as freedesktop `.desktop` files.

// The user's desktop folder.
QString DesktopFolder();

// The file name, without ".desktop", of the shortcut the user named `name`: folder
// separators and control characters become blanks and leading dots go, so that the file
// stays inside the desktop folder and is not hidden. Empty when nothing usable is left.
QString ShortcutFileName(const QString& name);

// A string value of a desktop file: backslashes doubled, tabs and line breaks as escapes.
// Nothing for a text holding another control character, which such a file cannot carry.
std::optional<QString> EscapeDesktopString(const QString& value);

// One argument of an Exec line, quoted so that it reaches the program exactly as it is: no
// blank splits it, and no quote, `$`, backquote, backslash or `%` can start anything.
QString QuoteExecArgument(const QString& argument);

// The text of the shortcut; nothing when the name or a command word cannot be written.
std::optional<QString> DesktopEntryText(const QString& name, const QString& target,
                                        const QStringList& arguments);

// Writes the shortcut `name` into `folder` (made when missing) that starts `target` with
// `arguments`. An existing shortcut of that name is replaced only with `replaceExisting`.
ShortcutResult WriteDesktopShortcut(const QString& folder, const QString& name,
                                    const QString& target, const QStringList& arguments,
                                    bool replaceExisting);
