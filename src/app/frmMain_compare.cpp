#include "app/frmMain.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMenu>

#include "catalog/CatalogDocument.h"
#include "catalog/modXMLSubs.h"
#include "compare/AddFromOther.h"
#include "compare/OtherCollection.h"
#include "compare/TradeList.h"
#include "compare/frmCompare.h"
#include "compare/frmTradeList.h"
#include "csv/CsvWindowCommands.h"
#include "formats/FormatRegistry.h"
#include "lists/ListCategory.h"
#include "scan/FolderWork.h"
#include "scan/WriteBehindProgress.h"
#include "session/CatalogSession.h"
#include "session/CatalogSteps.h"
#include "support/Clock.h"
#include "support/FileReplace.h"

namespace {

enum class CompareRun { Compared, Unreadable, Cancelled };

// Runs `read` (the other side's file into `other`), then the comparison of `mine` with it, on
// a worker behind the progress window over `parent`.
CompareRun RunComparison(WindowDialogs& dialogs, QWidget* parent, const QString& path,
                         const std::function<bool()>& read, const OtherCollection& other,
                         const QVector<pugi::xml_node>& mine, CompareResult& result) {
    bool wasRead = false;
    WorkProgress progress;
    progress.setCurrent(QStringLiteral("Reading %1").arg(QFileInfo(path).fileName()));
    if (!RunBehindProgress(dialogs, parent, QStringLiteral("Compare"), progress, [&] {
            wasRead = read();
            if (!wasRead || progress.cancelled())
                return;
            progress.setCurrent(QStringLiteral("Comparing with %1").arg(CatalogName(path)));
            result = other.compareWith(mine);
        }))
        return CompareRun::Cancelled;
    return wasRead ? CompareRun::Compared : CompareRun::Unreadable;
}

}  // namespace

// Compares the catalog with another collector's: a catalog, a CSV file or a text trade list,
// only read. The window can add the other side's listings to this catalog.
void frmMain::mnuFileCompare_Click() {
    guarded("mnuFileCompare_Click", [&] {
        FileDialogRequest request;
        request.filter = QStringLiteral(
            "Catalogs, CSV files and trade lists|*.xml;*.csv;*.txt|All files (*.*)|*.*");
        request.title = QStringLiteral("Compare With");
        request.folder = services_.programFolder;
        const QString path = services_.dialogs.openFile(request);
        if (path.isEmpty())
            return;
        // The other side is read and compared on a worker behind a progress window: a
        // catalog of a million listings takes a while. A CSV file's columns are mapped in
        // the import's dialog first; a cancel there or in the progress window ends the
        // comparison.
        QString error;
        const auto couldNotCompare = [&] {
            services_.dialogs.message(
                QStringLiteral("The file could not be compared.\n%1\n%2").arg(path, error),
                QStringLiteral("Compare"), MsgButtons::OK, MsgIcon::Exclamation);
        };
        OtherCollection other;
        std::optional<MappedCsvFile> csv;
        std::function<bool()> read;
        switch (GuessOtherFileKind(path)) {
            case OtherFileKind::Catalog:
                read = [&] { return other.readCatalog(path, &error); };
                break;
            case OtherFileKind::Csv:
                csv = ReadAndMapCsvFile(services_.dialogs, this, path, QStringLiteral("Compare"),
                                        &error);
                if (!csv) {
                    if (!error.isEmpty())
                        couldNotCompare();
                    return;
                }
                read = [&] {
                    other.takeCsvRows(path, csv->table, csv->options, *Formats_);
                    return true;
                };
                break;
            case OtherFileKind::TradeList:
                read = [&] { return other.readTradeList(path, DateOrder::MonthFirst, &error); };
                break;
        }
        CompareSides sides;
        sides.mine = Document().listings();
        const CompareRun run =
            RunComparison(services_.dialogs, this, path, read, other, sides.mine, sides.result);
        if (run == CompareRun::Cancelled)
            return;
        if (run == CompareRun::Unreadable) {
            couldNotCompare();
            return;
        }
        sides.mineName = CurrentCatalogName();
        sides.otherName = CatalogName(path);
        sides.other = &other;
        sides.losslessFlag = [this](const QString& format) {
            return Formats_->KnownLosslessFlag(format);
        };
        sides.addToCatalog = [this](const QVector<pugi::xml_node>& chosen) {
            return AddFromOtherCollection(chosen);
        };
        frmCompare window(services_.dialogs, services_.programFolder, std::move(sides), this);
        services_.dialogs.runModal(window);
    });
}

// Copies of the other side's listings as new listings of this catalog, in one step of the
// history; the tree is built again so that each lands in its group.
int frmMain::AddFromOtherCollection(const QVector<pugi::xml_node>& chosen) {
    const QVector<pugi::xml_node> added =
        AddListingsFromOther(Document(), chosen, services_.clock.today());
    if (added.isEmpty())
        return 0;
    session_->pushUndoStep(
        new ListingsAddedStep(session_->history(), added, QStringLiteral("Add From Comparison")));
    LoadShows();
    return int(added.size());
}

// The listings offered for trade, as text or a web page.
void frmMain::mnuFileExportTradeList_Click() {
    guarded("mnuFileExportTradeList_Click", [&] {
        QStringList filters;
        for (QAction* entry : mnuViewFilter)
            filters << entry->text();
        QStringList types;
        for (const QString& caption : TypeCaptions())
            types << WithoutAccessKeys(caption);
        frmTradeList choices(*SettingsFile_, filters, types, this);
        if (services_.dialogs.runModal(choices) != QDialog::Accepted)
            return;
        const TradeListOptions options = choices.options();

        FileDialogRequest request;
        request.filter =
            QStringLiteral("Text files (*.txt)|*.txt|Web pages (*.html;*.htm)|*.html;*.htm");
        request.title = QStringLiteral("Export Trade List");
        request.folder = services_.programFolder;
        request.defaultExt = QStringLiteral("txt");
        request.fileName = CurrentCatalogName() + QStringLiteral(" trade list.txt");
        const QString path = services_.dialogs.saveFile(request);
        if (path.isEmpty())
            return;
        const QVector<TradeListGroup> groups = TradeListGroups(
            Document().listings(), options,
            [this](const QString& format) { return Formats_->GetLosslessFlag(format); });
        int count = 0;
        for (const TradeListGroup& group : groups)
            count += int(group.listings.size());
        const QString title = CurrentCatalogName();
        WriteFailure failure;
        const ProgressWrite written = WriteBehindProgress(
            services_.dialogs, this, request.title, path, count,
            [&](QIODevice& out, const ExportWatch& watch) {
                const bool done = WriteTradeList(out, path, title, options.heading, groups);
                watch.written(count);
                return done && !watch.cancelled();
            },
            &failure);
        if (written == ProgressWrite::Failed)
            services_.dialogs.message(
                FailedWriteMessage(QStringLiteral("The trade list could not be written."), path,
                                   FailureReason(failure, QStringLiteral("file"))),
                QStringLiteral("Export Trade List"), MsgButtons::OK, MsgIcon::Critical);
    });
}
