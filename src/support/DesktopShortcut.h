#pragma once

#include <QString>
#include <QStringList>

// Desktop shortcuts as freedesktop `.desktop` files.

// The user's desktop folder.
QString DesktopFolder();

// Quotes one argument of an Exec line as the Desktop Entry rules require.
QString QuoteExecArgument(const QString& argument);

// Writes `<folder>/<name>.desktop` that starts `target` with `arguments`.
bool WriteDesktopShortcut(const QString& folder, const QString& name, const QString& target,
                          const QStringList& arguments);
