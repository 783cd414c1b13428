#pragma once

#include <QString>
#include <functional>

#include "support/ExportWatch.h"
#include "support/FileReplace.h"

class QIODevice;
class QWidget;
class WindowDialogs;

// How a write behind the progress window ended.
enum class ProgressWrite { Written, Cancelled, Failed };

// Writes the file at `path` off the window's thread behind the progress window (titled
// `title`, over `parent`): `write` puts `total` listings into the device and tells `watch`
// as it goes; false from it is a failed write. The new file takes the old one's place only
// when the writing ran to its end and was not cancelled, so a cancel, even once the work is
// done, leaves the folder as it was. On failure `failure` says why.
ProgressWrite WriteBehindProgress(WindowDialogs& dialogs, QWidget* parent, const QString& title,
                                  const QString& path, int total,
                                  const std::function<bool(QIODevice&, const ExportWatch&)>& write,
                                  WriteFailure* failure = nullptr);
