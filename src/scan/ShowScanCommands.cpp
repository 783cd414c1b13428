/*
 * Carries out the two commands that join the dialogs, the scanner and the catalog: adding shows
 * from a folder and verifying checksums. Both follow one path: work out what to do, run the long
 * job behind a progress dialog, change the document, record the changes as one history step, then
 * tell the rest of the program through the context's callbacks. Leaving any dialog before the
 * change ends the command with the catalog untouched. The history is optional, and each command
 * also works without one.
 */
#include "scan/ShowScanCommands.h"

#include <QDialog>
#include <QDir>
#include <QSet>

#include "catalog/CatalogDocument.h"
#include "formats/FormatRegistry.h"
#include "scan/FolderWork.h"
#include "scan/ListingVerification.h"
#include "scan/ScanToCatalog.h"
#include "scan/ShowReader.h"
#include "scan/frmScanPreview.h"
#include "scan/frmScanProgress.h"
#include "scan/frmVerifyResults.h"
#include "session/CatalogHistory.h"
#include "session/CatalogSteps.h"
#include "support/Clock.h"
#include "support/ErrorReport.h"
#include "support/WindowDialogs.h"

namespace {

const char* const kModule = "ShowScanCommands";
const QString kAddTitle = QStringLiteral("Add Shows From Folder");
const QString kVerifyTitle = QStringLiteral("Verify Checksums");

// Groups the steps pushed while it lives into one step of the history (when there is one).
class OneStep {
  public:
    OneStep(CatalogHistory* history, const QString& text) : history_(history) {
        if (history_)
            history_->stack().beginMacro(text);
    }
    ~OneStep() {
        if (history_)
            history_->stack().endMacro();
    }
    // A copy would call endMacro a second time for one beginMacro.
    OneStep(const OneStep&) = delete;
    OneStep& operator=(const OneStep&) = delete;

  private:
    CatalogHistory* history_;
};

}  // namespace

ShowScanCommands::ShowScanCommands(ScanCommandsContext context) : context_(std::move(context)) {}

void ShowScanCommands::AddShowsFromFolder() {
    WindowDialogs& dialogs = *context_.dialogs;
    Guarded(dialogs, kModule, "AddShowsFromFolder", [&] {
        FileDialogRequest request;
        request.title = kAddTitle;
        request.folder = lastRoot_;
        request.folderOnly = true;
        const QString root = dialogs.openFile(request);
        if (root.isEmpty())
            return;
        // Remembered before the scan, so the next folder dialog starts here even if this scan is
        // cancelled.
        lastRoot_ = root;

        WorkProgress progress;
        // Declared before the dialog, whose job writes to it by reference, so that it outlives the
        // dialog. It is read only after runModal has returned Accepted.
        QVector<ScannedShow> shows;
        frmScanProgress scanning(
            QStringLiteral("Looking for shows"), progress,
            [&] { shows = ScanFolderTree(root, progress); }, context_.owner);
        if (dialogs.runModal(scanning) != QDialog::Accepted)
            return;

        CatalogDocument& document = context_.document();
        const QVector<ScanCandidate> candidates = MatchWithCatalog(document, shows);
        int catalogued = 0;
        for (const ScanCandidate& candidate : candidates)
            catalogued += candidate.match == ScanMatch::AlreadyCatalogued ? 1 : 0;
        const QString shownRoot = QDir::toNativeSeparators(root);
        // With no shows both counts are 0 and the second test holds as well, so the message is
        // chosen by isEmpty.
        if (candidates.isEmpty() || catalogued == candidates.size()) {
            dialogs.message(
                candidates.isEmpty()
                    ? QStringLiteral("No folder with audio files was found in %1.").arg(shownRoot)
                    : QStringLiteral("Every show in %1 is in the catalog already.").arg(shownRoot),
                kAddTitle, MsgButtons::OK, MsgIcon::Information);
            return;
        }
        frmScanPreview preview(root, candidates, context_.owner);
        if (dialogs.runModal(preview) != QDialog::Accepted)
            return;
        const QVector<ScanCandidate> chosen = preview.candidates();

        // A format new to the program is asked about once, before its listings appear.
        QSet<QString> formats;
        // Moved shows are passed over because ApplyScan changes only their `Stored` and brings no
        // format into the catalog.
        for (const ScanCandidate& candidate : chosen)
            if (candidate.ticked && candidate.match != ScanMatch::Moved &&
                !candidate.show.format.isEmpty() && !formats.contains(candidate.show.format)) {
                formats.insert(candidate.show.format);
                context_.formats->GetLosslessFlag(candidate.show.format);
            }

        CatalogHistory* history = context_.history ? context_.history() : nullptr;
        // Built before ApplyScan, while each element still has its old `Stored`; afterwards that
        // text is gone from the document. moves[i] belongs to movedItems[i].
        QVector<FieldChange> moves;
        QVector<pugi::xml_node> movedItems;
        for (const ScanCandidate& candidate : chosen)
            if (candidate.ticked && candidate.match == ScanMatch::Moved)
                if (pugi::xml_node item = document.findItem(candidate.listingId)) {
                    moves.append(
                        FieldChange::attribute(item, "Stored", StoredText(candidate.show.folder)));
                    movedItems << item;
                }
        // Changes the document itself, with or without a history. The steps pushed below describe
        // changes already made, unlike those in VerifyChecksums, which are pushed before the date
        // is written.
        const ScanApplied applied = ApplyScan(document, chosen, context_.clock->today());
        if (history) {
            // Additions and moves go into one macro, so a single undo takes back the whole scan.
            // The macro is closed at the end of this block, before the callbacks run.
            const OneStep step(history, kAddTitle);
            if (!applied.addedItems.isEmpty())
                history->push(new ListingsAddedStep(*history, applied.addedItems, kAddTitle));
            for (int i = 0; i < moves.size(); ++i)
                history->push(new ListingFieldsStep(
                    *history, movedItems[i], QStringLiteral("Stored change"), {moves[i]}, true));
        }
        if (!applied.addedIds.isEmpty())
            context_.added(applied.addedIds);
        if (!applied.updatedIds.isEmpty())
            context_.changed(applied.updatedIds);
    });
}

void ShowScanCommands::VerifyChecksums(const QStringList& ids, bool askDeep) {
    WindowDialogs& dialogs = *context_.dialogs;
    Guarded(dialogs, kModule, "VerifyChecksums", [&] {
        CatalogDocument& document = context_.document();
        // An empty `ids` stands for the whole catalog. Listings without an existing folder drop
        // out here, so targets can be empty although listings were selected.
        const QVector<VerifyTarget> targets = ListingsWithFolders(document, ids);
        if (targets.isEmpty()) {
            dialogs.message(ids.size() == 1
                                ? QStringLiteral("The listing's \"Stored in\" names no folder "
                                                 "that exists.")
                                : QStringLiteral("No listing is stored in a folder that exists."),
                            kVerifyTitle, MsgButtons::OK, MsgIcon::Information);
            return;
        }
        VerifyOptions options;
        // Cancel ends the command, while No goes on with the ordinary check. Without the question,
        // `deep` keeps its default.
        if (askDeep) {
            const MsgAnswer answer = dialogs.message(
                QStringLiteral("Decode every FLAC file in full as well?\r\nThis finds damage "
                               "the stored fingerprints cannot, but reads all of the audio."),
                kVerifyTitle, MsgButtons::YesNoCancel, MsgIcon::Question);
            if (answer == MsgAnswer::Cancel)
                return;
            options.deep = answer == MsgAnswer::Yes;
        }

        WorkProgress progress;
        QVector<ListingVerification> results;
        frmScanProgress checking(
            QStringLiteral("Verifying checksums"), progress,
            [&] { results = VerifyListings(targets, options, progress); }, context_.owner);
        // When the dialog is not accepted, the results are dropped: no date is written and no
        // results window opens.
        if (dialogs.runModal(checking) != QDialog::Accepted)
            return;

        const QString today = context_.clock->today().toString(Qt::ISODate);
        QStringList passed;
        {
            CatalogHistory* history = context_.history ? context_.history() : nullptr;
            // Lives in a block of its own, so that the macro is closed before the callback and the
            // results window.
            const OneStep step(history, kVerifyTitle);
            for (const ListingVerification& listing : results) {
                pugi::xml_node item = document.findItem(listing.target.listingId);
                // A listing that already has today's date is skipped, so a second check on the
                // same day adds no step and reports no change.
                if (!listing.result.passed() || !item || AttributeText(item, "Verified") == today)
                    continue;
                passed << listing.target.listingId;
                // With a history the write is left to the step, so that it can be undone; without
                // one the attribute is set directly.
                if (history)
                    history->push(new ListingFieldsStep(
                        *history, item, QStringLiteral("Verified change"),
                        {FieldChange::attribute(item, "Verified", today)}, false));
                else
                    SetAttributeText(item, "Verified", today);
            }
        }
        if (!passed.isEmpty())
            context_.changed(passed);

        // Gets all the results, not only the passed ones, and opens after the dates are written,
        // even when no listing passed.
        frmVerifyResults window(dialogs, results, context_.programFolder, context_.owner);
        dialogs.runModal(window);
    });
}
