#include "support/QtDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>

#include "support/frmError.h"
#include "support/frmSelectCatalog.h"

QString QtFilterFromPairs(const QString& filter, QStringList* descriptions) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i];
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Qt reads the patterns from the last parentheses; a description that already shows
        // them is kept as it is.
        if (description.endsWith(QLatin1Char('(') + patterns + QLatin1Char(')')))
            filters << description;
        else
            filters << description + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    if (descriptions)
        *descriptions = filters;
    return filters.join(QStringLiteral(";;"));
}

// A question belongs to the modal window that is open (the error report's save dialog to the
// report, the setup dialog's prompt to the setup dialog), otherwise to the main window.
QWidget* QtDialogs::owner() const {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (owner_)
        return owner_;
    return QApplication::activeWindow();
}

MsgAnswer QtDialogs::message(const QString& text, const QString& title, MsgButtons buttons,
                             MsgIcon icon) {
    QMessageBox box(owner());
    box.setWindowTitle(title.isEmpty() ? kProgramTitle : title);
    box.setText(text);
    switch (icon) {
        case MsgIcon::None:
            box.setIcon(QMessageBox::NoIcon);
            break;
        case MsgIcon::Critical:
            box.setIcon(QMessageBox::Critical);
            break;
        case MsgIcon::Question:
            box.setIcon(QMessageBox::Question);
            break;
        case MsgIcon::Exclamation:
            box.setIcon(QMessageBox::Warning);
            break;
        case MsgIcon::Information:
            box.setIcon(QMessageBox::Information);
            break;
    }
    switch (buttons) {
        case MsgButtons::OK:
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case MsgButtons::OKCancel:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            break;
        case MsgButtons::YesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
        case MsgButtons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
    }
    QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    const int answer = box.exec();
    QGuiApplication::restoreOverrideCursor();
    switch (answer) {
        case QMessageBox::Yes:
            return MsgAnswer::Yes;
        case QMessageBox::No:
            return MsgAnswer::No;
        case QMessageBox::Ok:
            return MsgAnswer::OK;
        default:
            break;
    }
    // The close button answers like the box's escape button.
    if (buttons == MsgButtons::OK)
        return MsgAnswer::OK;
    if (buttons == MsgButtons::YesNo)
        return MsgAnswer::No;
    return MsgAnswer::Cancel;
}

std::optional<QString> QtDialogs::prompt(const QString& text, const QString& title,
                                         const QString& defaultText) {
    bool ok = false;
    const QString answer = QInputDialog::getText(owner(), title.isEmpty() ? kProgramTitle : title,
                                                 text, QLineEdit::Normal, defaultText, &ok);
    if (!ok)
        return std::nullopt;
    return answer;
}

namespace {

QString RunFileDialog(QWidget* owner, FileDialogRequest& request, QFileDialog::AcceptMode mode) {
    QStringList filters;
    QtFilterFromPairs(request.filter, &filters);
    QFileDialog dialog(owner, request.title, request.folder);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    if (request.folderOnly) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
    }
    dialog.setNameFilters(filters);
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
        dialog.selectNameFilter(filters[request.filterIndex - 1]);
    if (!request.defaultExt.isEmpty())
        dialog.setDefaultSuffix(request.defaultExt);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    const int chosen = filters.indexOf(dialog.selectedNameFilter());
    if (chosen >= 0)
        request.filterIndex = chosen + 1;
    return dialog.selectedFiles().first();
}

}  // namespace

QString QtDialogs::saveFile(FileDialogRequest& request) {
    return RunFileDialog(owner(), request, QFileDialog::AcceptSave);
}

QString QtDialogs::openFile(FileDialogRequest& request) {
    return RunFileDialog(owner(), request, QFileDialog::AcceptOpen);
}

QString QtDialogs::pickCatalog(const QString& programFolder) {
    frmSelectCatalog picker(programFolder, owner());
    picker.exec();
    return picker.FileName();
}

void QtDialogs::errorReport(const QString& title, const QString& information,
                            const QString& details) {
    frmError report(*this, programFolder_, owner());
    report.setWindowTitle(title);
    report.setInformation(information);
    report.setDetails(details);
    QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    report.exec();
    QGuiApplication::restoreOverrideCursor();
}

int QtDialogs::runModal(QDialog& dialog) {
    return dialog.exec();
}
