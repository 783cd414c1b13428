#include "ScriptedDialogs.h"

#include <QCoreApplication>

int ScriptedDialogs::runModal(QDialog& dialog) {
    Question q{Kind::Modal, dialog.objectName(), dialog.windowTitle()};
    const std::optional<Answer> a = take(Kind::Modal, q);
    if (!a)
        return QDialog::Rejected;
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
