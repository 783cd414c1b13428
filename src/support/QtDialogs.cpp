/*
 * Each question is put through a Qt dialog that lives on the stack for one call, so nothing of it
 * outlasts the answer. The dialogs made here take their parent from `owner()` at that moment,
 * which is how a question asked from inside another modal window lands on top of it. Both file
 * choosers go through RunFileDialog, which reads the request and writes the chosen filter back
 * into it. The calls block in `exec()`, whose nested event loop keeps the other windows painting
 * and handling events meanwhile.
 */
#include "support/QtDialogs.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>
#include <QTreeView>
#include <algorithm>

#include "support/DialogSize.h"
#include "support/frmError.h"
#include "support/frmSelectCatalog.h"

QString QtFilterFromPairs(const QString& filter, QStringList* descriptions) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Parts are taken two by two, so a last description without a pattern is dropped, and an empty
    // filter gives an empty list.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i];
        const QString listed = parts[i + 1];
        QString patterns = listed;
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Qt reads the patterns, separated by blanks, from the last parentheses. A description
        // that already shows them ("HTML files (*.html;*.htm)") shows them once, in Qt's form.
        QString shown = description;
        // Either form may end the description: "HTML files (*.html;*.htm)" with "*.html;*.htm"
        // loses its tail in the listed form, then gets "(*.html *.htm)" below. Without the cut the
        // patterns would show twice.
        for (const QString& form : {patterns, listed}) {
            const QString tail = QLatin1Char('(') + form + QLatin1Char(')');
            if (shown.endsWith(tail)) {
                shown.chop(tail.size());
                break;
            }
        }
        filters << shown.trimmed() + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    if (descriptions)
        *descriptions = filters;
    return filters.join(QStringLiteral(";;"));
}

// A question belongs to the modal window that is open (the error report's save dialog to the
// report, the setup dialog's prompt to the setup dialog), otherwise to the main window.
QWidget* QtDialogs::owner() const {
    // The modal window must come first: a box parented to the main window could open behind the
    // dialog that blocks it.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    // The QPointer turns null when the window is destroyed, so a late question falls through to
    // the active window, or to no parent at all.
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
    // A wait cursor set by the running work would also cover the box. Override cursors stack, so
    // the arrow lies on top while the box is open and the restore brings the earlier one back.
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
        // Cancel has no case of its own: it passes through here and leaves by the last return.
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
    QInputDialog dialog(owner());
    dialog.setWindowTitle(title.isEmpty() ? kProgramTitle : title);
    dialog.setLabelText(text);
    dialog.setTextValue(defaultText);
    // The list setup asks for web addresses here: the field shows one whole.
    if (auto* field = dialog.findChild<QLineEdit*>())
        field->setMinimumWidth(AddressFieldWidth(*field));
    // Fitted only after the field has its minimum width, so that the width counts in the dialog's
    // size.
    FitToContentAndTitle(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // An accepted empty text is returned as an empty string, which callers can tell from the
    // nullopt of a cancelled prompt.
    return dialog.textValue();
}

namespace {

// Widens the file dialog as it is shown so that its list shows a long file name, the size
// and the date of each file.
class ShowFileColumns : public QObject {
  public:
    // The dialog is parent and watched object in one, so the filter is deleted with it and needs
    // no other owner.
    explicit ShowFileColumns(QFileDialog& dialog) : QObject(&dialog) {
        dialog.setViewMode(QFileDialog::Detail);
        dialog.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // The columns and the viewport have their real sizes only once the dialog is laid out,
        // hence the wait for the show event. The cast holds because the filter is installed on the
        // file dialog alone.
        if (event->type() == QEvent::Show)
            Widen(*static_cast<QFileDialog*>(watched));
        // False lets the dialog go on to handle the event itself.
        return false;
    }

  private:
    static void Widen(QFileDialog& dialog) {
        auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        if (!list)  // the desktop's own dialog
            return;
        QHeaderView* header = list->header();
        const QFontMetrics metrics = list->fontMetrics();
        const int padding = 2 * metrics.averageCharWidth();
        // A sample with two digits in day, month and hour, so that the column also fits shorter
        // dates in the user's own format.
        const QString date =
            QLocale().toString(QDateTime(QDate(2026, 12, 28), QTime(23, 58)), QLocale::ShortFormat);
        // Sections are only ever widened: a column already broader than its target keeps its
        // width.
        header->resizeSection(0, std::max(header->sectionSize(0), 48 * metrics.averageCharWidth()));
        header->resizeSection(
            3, std::max(header->sectionSize(3), metrics.horizontalAdvance(date) + padding));
        int columns = 0;
        for (int i = 0; i < header->count(); ++i)
            if (!header->isSectionHidden(i))
                columns += header->sectionSize(i);
        const int scrollBar = list->verticalScrollBar()->sizeHint().width();
        // The dialog grows by what the list lacks: columns of 900 and a scroll bar of 15 in a
        // viewport of 600 add 315 pixels. A list that already fits adds 0, so the dialog never
        // shrinks here.
        QSize size(dialog.width() + std::max(0, columns + scrollBar - list->viewport()->width()),
                   std::max(dialog.height(), 24 * metrics.lineSpacing()));
        // Applied last, so that the screen's free area wins over the wanted width and height.
        if (const QScreen* screen = dialog.screen())
            size = size.boundedTo(screen->availableGeometry().size());
        dialog.resize(size);
    }
};

QString RunFileDialog(QWidget* owner, FileDialogRequest& request, QFileDialog::AcceptMode mode) {
    QStringList filters;
    // The list is kept, not the joined text, because its positions translate to and from
    // `filterIndex` below.
    QtFilterFromPairs(request.filter, &filters);
    QFileDialog dialog(owner, request.title, request.folder);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    // Replaces the file mode chosen just above, so a folder request ignores the difference between
    // opening and saving there.
    if (request.folderOnly) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
    }
    dialog.setNameFilters(filters);
    // Must be installed before `exec()`, which sends the show event it waits for.
    new ShowFileColumns(dialog);
    // `filterIndex` counts from 1, so 2 selects filters[1]. A value outside the list leaves the
    // dialog's own choice.
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
        dialog.selectNameFilter(filters[request.filterIndex - 1]);
    if (!request.defaultExt.isEmpty())
        dialog.setDefaultSuffix(request.defaultExt);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    // A cancelled dialog returns an empty string and leaves the request as it was.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    // Tells the caller which format was picked. A filter that is not found in the list keeps the
    // old index.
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
    // The result of `exec()` is not needed: the answer is whatever FileName() holds once the
    // picker has closed.
    picker.exec();
    return picker.FileName();
}

void QtDialogs::errorReport(const QString& title, const QString& information,
                            const QString& details) {
    // The report gets this same service for its own questions, and the arrow cursor for the reason
    // given in `message`.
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
