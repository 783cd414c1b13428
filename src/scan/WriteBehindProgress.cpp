/*
 * Runs long work behind a modal progress window, and builds a cancellable file write on top of
 * that. The work fills a FileReplacement, and commit() is reached only after an uncancelled run.
 */
#include "scan/WriteBehindProgress.h"

#include <QDialog>
#include <QFileInfo>

#include "scan/FolderWork.h"
#include "scan/frmScanProgress.h"
#include "support/WindowDialogs.h"

bool RunBehindProgress(WindowDialogs& dialogs, QWidget* parent, const QString& title,
                       WorkProgress& progress, std::function<void()> work) {
    frmScanProgress window(title, progress, std::move(work), parent);
    // Both are read before `window` is destroyed, because its destructor calls cancel() on
    // `progress` even after a finished run.
    return dialogs.runModal(window) == QDialog::Accepted && !progress.cancelled();
}

ProgressWrite WriteBehindProgress(WindowDialogs& dialogs, QWidget* parent, const QString& title,
                                  const QString& path, int total,
                                  const std::function<bool(QIODevice&, const ExportWatch&)>& write,
                                  WriteFailure* failure) {
    FileReplacement file(path);
    WorkProgress progress;
    progress.setTotal(total);
    progress.setCurrent(QStringLiteral("Writing %1").arg(QFileInfo(path).fileName()));
    ExportWatch watch;
    watch.cancel = progress.cancelFlag();
    watch.listingsWritten = [&](int count) { progress.stepsDone(count); };
    // The result of write() is not used here; commit() below decides between Written and Failed.
    if (!RunBehindProgress(dialogs, parent, title, progress,
                           [&] { file.write([&](QIODevice& out) { return write(out, watch); }); }))
        return ProgressWrite::Cancelled;
    if (file.commit())
        return ProgressWrite::Written;
    if (failure)
        *failure = file.failure();
    return ProgressWrite::Failed;
}
