#pragma once

#include <QString>
#include <functional>

#include "support/ExportWatch.h"
#include "support/FileReplace.h"

class QIODevice;
class QWidget;
class WindowDialogs;
class WorkProgress;

// Runs `work` on a thread of its own behind the progress window (titled `title`, over
// `parent`), which keeps the window responsive and the catalog out of the user's reach
// meanwhile. `work` reports through `progress` and looks at its cancel flag. False when the
// user cancelled.
bool RunBehindProgress(WindowDialogs& dialogs, QWidget* parent, const QString& title,
                       WorkProgress& progress, std::function<void()> work);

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
