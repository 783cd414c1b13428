/*
 * Carries the CSV export and import commands from the file question to the closing message, with
 * the slow work run behind progress windows. An import passes through three stages: the file is
 * read and parsed, the user maps its columns in a dialog, and the rows are worked out as a plan
 * that is applied to the catalog last. Each stage can end the import, and since only the last one
 * changes the catalog, an earlier end has nothing to undo. Failure and cancel both come back as an
 * empty result, and the error text tells them apart.
 */
#include "csv/CsvWindowCommands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "csv/CsvExport.h"
#include "csv/frmImportCsv.h"
#include "formats/FormatRegistry.h"
#include "scan/FolderWork.h"
#include "scan/WriteBehindProgress.h"
#include "support/FileReplace.h"
#include "support/WindowDialogs.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kImportTitle = QStringLiteral("Import CSV");
// The summary names this many rows with problems, and counts the rest.
constexpr int kProblemsNamed = 10;

// Builds the closing message from the plan. Its list of problems stops at kProblemsNamed: with 12
// problems, ten rows are named and the last line reads "and 2 more"; with exactly 10, that line is
// left out.
QString Summary(const CsvImportPlan& plan) {
    QString text = QStringLiteral("Imported: %1").arg(plan.listingCount()) + kCrLf +
                   QStringLiteral("Skipped as duplicates: %1").arg(plan.duplicates) + kCrLf +
                   QStringLiteral("Read with problems: %1").arg(plan.problems.size());
    if (plan.problems.isEmpty())
        return text;
    text += kCrLf;
    for (int i = 0; i < plan.problems.size() && i < kProblemsNamed; ++i)
        text += kCrLf +
                QStringLiteral("Row %1: %2").arg(plan.problems[i].row).arg(plan.problems[i].reason);
    if (plan.problems.size() > kProblemsNamed)
        text += kCrLf + QStringLiteral("and %1 more").arg(plan.problems.size() - kProblemsNamed);
    return text;
}

// The file's bytes and what was read from them, or why it could not be read.
struct CsvFileRead {
    // Kept beside the parsed table because the import dialog is given both.
    QByteArray bytes;
    std::optional<CsvFile> csv;
    QString error;
};

// A failed read or parse leaves `csv` empty and its reason in `error`; a cancel noticed before
// parsing leaves both empty.
CsvFileRead ReadCsvFileBytes(const QString& path, const WorkProgress& progress) {
    CsvFileRead read;
    std::optional<QByteArray> bytes = ReadFileInStretches(path, &read.error);
    if (!bytes)
        return read;
    read.bytes = std::move(*bytes);
    // The read takes no cancel signal, so a cancel made during it is noticed here and spares the
    // parsing. The 0 has the delimiter detected.
    if (!progress.cancelled())
        read.csv = ReadCsvBytes(read.bytes, 0, &read.error);
    return read;
}

}  // namespace

void ExportCsvFromWindow(WindowDialogs& dialogs, QWidget* parent, const QString& catalogName,
                         const QVector<pugi::xml_node>& listings) {
    FileDialogRequest request;
    request.title = QStringLiteral("Export As CSV");
    request.filter = QStringLiteral("CSV Files (*.csv)|*.csv|All Files (*.*)|*.*");
    request.defaultExt = QStringLiteral("csv");
    request.fileName =
        (catalogName.isEmpty() ? QStringLiteral("catalog") : catalogName) + QStringLiteral(".csv");
    const QString path = dialogs.saveFile(request);
    if (path.isEmpty())
        return;

    WriteFailure failure;
    const ProgressWrite written = WriteBehindProgress(
        dialogs, parent, request.title, path, int(listings.size()),
        [&](QIODevice& out, const ExportWatch& watch) {
            return WriteCsvExport(out, listings, watch);
        },
        &failure);
    // Any other outcome, a cancel included, ends the command without a message.
    if (written == ProgressWrite::Failed)
        dialogs.message(QStringLiteral("The CSV file could not be written to ") +
                            QDir::toNativeSeparators(path) + kCrLf + kCrLf +
                            FailureReason(failure, QStringLiteral("file")),
                        request.title, MsgButtons::OK, MsgIcon::Critical);
}

std::optional<MappedCsvFile> ReadAndMapCsvFile(WindowDialogs& dialogs, QWidget* parent,
                                               const QString& path, const QString& title,
                                               QString* error) {
    WorkProgress reading;
    reading.setCurrent(QStringLiteral("Reading %1").arg(QFileInfo(path).fileName()));
    CsvFileRead read;
    // The work fills `read` by reference, so it is looked at only once this call has returned
    // true. Returning here leaves `error` untouched, which the caller takes as a cancel.
    if (!RunBehindProgress(dialogs, parent, title, reading,
                           [&] { read = ReadCsvFileBytes(path, reading); }))
        return std::nullopt;
    if (!read.csv) {
        if (error)
            *error = read.error;
        return std::nullopt;
    }
    // The bytes and the table are moved into the dialog, so `read` is spent from here on.
    frmImportCsv dialog(QFileInfo(path).fileName(), std::move(read.bytes), std::move(*read.csv),
                        parent);
    // Dismissing the dialog leaves `error` untouched too, so it counts as a cancel and not as a
    // failed read.
    if (dialogs.runModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    return MappedCsvFile{dialog.takeTable(), dialog.options()};
}

QVector<pugi::xml_node> ImportCsvFromWindow(WindowDialogs& dialogs, QWidget* parent,
                                            CatalogDocument& document, FormatRegistry& formats,
                                            const QDate& today) {
    FileDialogRequest request;
    request.title = kImportTitle;
    request.filter =
        QStringLiteral("CSV Files (*.csv;*.txt;*.tsv)|*.csv;*.txt;*.tsv|All Files (*.*)|*.*");
    const QString path = dialogs.openFile(request);
    if (path.isEmpty())
        return {};

    QString error;
    const std::optional<MappedCsvFile> mapped =
        ReadAndMapCsvFile(dialogs, parent, path, kImportTitle, &error);
    if (!mapped) {
        // An empty error means the user cancelled, which needs no message.
        if (!error.isEmpty())
            dialogs.message(QDir::toNativeSeparators(path) +
                                QStringLiteral(" could not be read as a CSV file.") + kCrLf +
                                kCrLf + error + kCrLf + kCrLf +
                                QStringLiteral("Nothing was imported."),
                            kImportTitle, MsgButtons::OK, MsgIcon::Exclamation);
        return {};
    }
    // This refers into `mapped`, as `table` does below, so `mapped` has to outlive the planning.
    const CsvImportOptions& options = mapped->options;
    // An empty field name marks a column that is not imported. The test also holds when there are
    // no columns at all, since all_of is true for an empty range.
    if (std::all_of(options.columns.begin(), options.columns.end(),
                    [](const QString& field) { return field.isEmpty(); })) {
        dialogs.message(QStringLiteral("No column goes to a field, so nothing was imported."),
                        kImportTitle, MsgButtons::OK, MsgIcon::Information);
        return {};
    }

    // The plan changes nothing; the catalog is only read meanwhile, behind the modal progress
    // window, and changed here on the window's thread in one go.
    const CsvTable& table = mapped->table;
    WorkProgress planning;
    // A header row is no step of the work: 101 rows with a header make 100 steps. The lower bound
    // keeps a table without rows from giving -1.
    planning.setTotal(std::max(0, table.rowCount() - (options.headerRow ? 1 : 0)));
    planning.setCurrent(QStringLiteral("Reading the rows of %1").arg(QFileInfo(path).fileName()));
    CsvPlanWatch watch;
    // Links the planning to the progress window: the window's cancel reaches the planner through
    // this flag, and the planner's row counts come back through the callback below.
    watch.cancel = planning.cancelFlag();
    watch.rowsPlanned = [&](int rows) { planning.stepsDone(rows); };
    CsvImportPlan plan;
    // A cancel here drops the plan before any of it is applied.
    if (!RunBehindProgress(dialogs, parent, kImportTitle, planning, [&] {
            plan = PlanCsvImport(table, options, document, formats, today, watch);
        }))
        return {};
    const QVector<pugi::xml_node> added =
        ApplyCsvImport(plan, document, [&](const QString& format) {
            // Asks whether it is lossless, once, as for any format met the first time.
            formats.GetLosslessFlag(format);
        });
    // Shown even when no listing was added, so that a file of nothing but duplicates still gets
    // its counts.
    dialogs.message(Summary(plan), kImportTitle, MsgButtons::OK, MsgIcon::Information);
    return added;
}
