#include "csv/CsvWindowCommands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "csv/CsvExport.h"
#include "csv/frmImportCsv.h"
#include "formats/FormatRegistry.h"
#include "support/WindowDialogs.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kImportTitle = QStringLiteral("Import CSV");
// The summary names this many rows with problems, and counts the rest.
constexpr int kProblemsNamed = 10;

QString Summary(const CsvImportPlan& plan) {
    QString text = QStringLiteral("Imported: %1").arg(plan.listings.size()) + kCrLf +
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

}  // namespace

void ExportCsvFromWindow(WindowDialogs& dialogs, const QString& catalogName,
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
    QString error;
    if (!ExportCsv(path, listings, &error))
        dialogs.message(QStringLiteral("The CSV file could not be written to ") +
                            QDir::toNativeSeparators(path) + kCrLf + kCrLf + error,
                        request.title, MsgButtons::OK, MsgIcon::Critical);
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

    QFile file(path);
    QString error;
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    else
        error = file.errorString();
    std::optional<CsvFile> csv;
    if (error.isEmpty())
        csv = ReadCsvBytes(bytes, 0, &error);
    if (!csv) {
        dialogs.message(QDir::toNativeSeparators(path) +
                            QStringLiteral(" could not be read as a CSV file.") + kCrLf + kCrLf +
                            error + kCrLf + kCrLf + QStringLiteral("Nothing was imported."),
                        kImportTitle, MsgButtons::OK, MsgIcon::Exclamation);
        return {};
    }

    frmImportCsv dialog(QFileInfo(path).fileName(), bytes, std::move(*csv), parent);
    if (dialogs.runModal(dialog) != QDialog::Accepted)
        return {};
    const CsvImportOptions options = dialog.options();
    if (std::all_of(options.columns.begin(), options.columns.end(),
                    [](const QString& field) { return field.isEmpty(); })) {
        dialogs.message(QStringLiteral("No column goes to a field, so nothing was imported."),
                        kImportTitle, MsgButtons::OK, MsgIcon::Information);
        return {};
    }
    const CsvImportPlan plan = PlanCsvImport(dialog.table(), options, document, formats, today);
    const QVector<pugi::xml_node> added =
        ApplyCsvImport(plan, document, [&](const QString& format) {
            // Asks whether it is lossless, once, as for any format met the first time.
            formats.GetLosslessFlag(format);
        });
    dialogs.message(Summary(plan), kImportTitle, MsgButtons::OK, MsgIcon::Information);
    return added;
}
