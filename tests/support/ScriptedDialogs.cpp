/*
 * Runs the program's modal windows without exec: the window is shown, the scripted function acts
 * on it, and that function's return value becomes the result.
 */
#include "ScriptedDialogs.h"

#include <QCoreApplication>
#include <QTest>

#include "scan/frmScanProgress.h"

int ScriptedDialogs::runModal(QDialog& dialog) {
    Question q{Kind::Modal, dialog.objectName(), dialog.windowTitle()};
    const std::optional<Answer> a = take(Kind::Modal, q);
    if (!a)
        return QDialog::Rejected;
    // The answer is already used up here, unlike after a mismatch of kind, which leaves it in the
    // script.
    if (!a->expectedName.isEmpty() && a->expectedName != dialog.objectName()) {
        fail(QStringLiteral("Expected window %1 but %2 opened")
                 .arg(a->expectedName, dialog.objectName()));
        return QDialog::Rejected;
    }
    dialog.show();
    QCoreApplication::processEvents();
    const int result = a->drive ? a->drive(dialog) : QDialog::Rejected;
    dialog.hide();
    return result;
}

int WaitForWork(QDialog& dialog) {
    auto& progress = static_cast<frmScanProgress&>(dialog);
    if (!QTest::qWaitFor([&] { return progress.workFinished(); }, 20000))
        return -1;
    // Lets events that are still queued run before the result is read.
    QTest::qWait(1);
    return dialog.result();
}
