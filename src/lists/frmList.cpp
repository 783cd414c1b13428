/*
 * Lists the tree's listings that fall into one category in a sorted window and can export them as
 * text. LoadList drives the work: CollectList picks the nodes by their images and turns them into
 * display names, ShowEntries sorts these into the model, and the export later writes whatever the
 * model holds. ListType has to be set before a caption is looked up, because both the title and
 * the suggested export name come from it. Loading, exporting and laying out run inside Guarded, so
 * helpers report a failure by throwing.
 */
#include "lists/frmList.h"

#include <QHash>
#include <QListView>
#include <QMenuBar>
#include <algorithm>

#include "catalog/CatalogDocument.h"
#include "lists/ListEntryModel.h"
#include "lists/WidestText.h"
#include "support/DialogSize.h"
#include "support/Dialogs.h"
#include "support/ErrorReport.h"
#include "support/FormPosition.h"
#include "support/ParallelFor.h"
#include "support/SizeLimits.h"
#include "support/modGlobal.h"
#include "tree/CatalogTree.h"

namespace {
const char* const kModule = "frmList";
// Loading and saving the position must name the same section, or a saved position would not be
// found again.
const QString kPositionSection = QStringLiteral("List");
// Lengths of the window's design, in pixels (8 is the margin of 120 twips).
constexpr int kMargin = 8;
constexpr int kClientWidth = 474;
constexpr int kClientHeight = 362;
}  // namespace

frmList::frmList(Dialogs& dialogs, clsINI& settings, QString programFolder,
                 QStringList listCaptions, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      dialogs_(dialogs),
      settings_(settings),
      programFolder_(std::move(programFolder)),
      listCaptions_(std::move(listCaptions)) {
    setObjectName(QStringLiteral("frmList"));
    setWindowTitle(QStringLiteral("List:"));
    setSizeGripEnabled(true);

    menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    mnuFile = menuBar->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuFileExport = mnuFile->addAction(QStringLiteral("&Export list"));
    mnuFileExport->setObjectName(QStringLiteral("mnuFileExport"));
    connect(mnuFileExport, &QAction::triggered, this, &frmList::mnuFileExport_Click);

    lst = new QListView(this);
    lst->setObjectName(QStringLiteral("lst"));
    // The view takes one row's size for all rows instead of measuring each of them, which matters
    // for long lists.
    lst->setUniformItemSizes(true);
    entries_ = new ListEntryModel(this);
    lst->setModel(entries_);

    // Comes last because Form_Load asks menuBar for its height.
    Form_Load();
}

frmList::~frmList() = default;

void frmList::Form_Load() {
    if (parentWidget())
        setWindowIcon(parentWidget()->windowIcon());
    // The client area of the design lies below the menu bar; that size is the smallest the
    // window may become.
    resize(kClientWidth, kClientHeight + menuBar->sizeHint().height());
    AddLimits(this);
    FitToContentAndTitle(this);
    LoadFormPosition(this, kPositionSection, settings_);
}

void frmList::Form_Unload() {
    SaveFormPosition(this, kPositionSection, settings_);
}

QString frmList::ListCaptionText() const {
    // value() gives an empty string for a list type outside the captions, so no range check is
    // needed here.
    return listCaptions_.value(ListType);
}

void frmList::LoadList(int listType, const ListSource& source) {
    Guarded(dialogs_, kModule, "LoadList", [&] {
        ListType = listType;
        QStringList entries;
        int counted = 0;
        try {
            CollectList(static_cast<::ListType>(listType), source, entries, counted);
        } catch (...) {
            // The window opens with what was collected before the failure.
            ShowEntries(std::move(entries));
            // Passes the failure on to Guarded; the title line below is skipped, so the window
            // keeps the title it had.
            throw;
        }
        ShowEntries(std::move(entries));
        // The local list has been moved from by now, so the number of entries is read back from
        // the model.
        setWindowTitle(ListCaption(ListCaptionText(), int(entries_->entries().size()), counted));
    });
}

void frmList::ShowEntries(QStringList entries) {
    // Sorting comes first because the index from WidestText must still fit the model's rows. The
    // row size can only be asked for once the model holds the entries; for an empty list the index
    // is -1 and the size is left alone.
    SortListEntries(entries);
    const int widest = WidestText(entries, QFontMetricsF(lst->font()));
    entries_->setEntries(std::move(entries));
    if (widest >= 0)
        entries_->setRowSize(lst->sizeHintForIndex(entries_->index(widest)));
}

// Works in passes: gather the shown nodes, read their images in parallel, choose the listed ones
// in order, then look up and name these in parallel. Results go out through the references, so
// what was added before an exception still reaches LoadList.
void frmList::CollectList(::ListType list, const ListSource& source, QStringList& entries,
                          int& counted) {
    // The few images a tree shows, each placed once.
    QHash<QString, ListPlacement> placements;
    // Keyed by the image's value, so equal texts stored in different places still ask PlaceInList
    // only once.
    const auto placementOf = [&](const QString& image) {
        auto known = placements.constFind(image);
        if (known == placements.constEnd())
            known = placements.insert(image, PlaceInList(list, image, source.losslessFlag));
        return *known;
    };
    // The listings the tree shows: the rows the filter box hides are not listed. Reading each
    // node's image is what costs, so the nodes are read on every core; listings of one image
    // share its text, so where the text lies (and its length) tells the image.
    std::vector<const TreeNode*> shown;
    source.tree->forEachShownListing([&](const TreeNode* listing) { shown.push_back(listing); });
    const int shownCount = int(shown.size());
    using TextPlace = std::pair<const QChar*, qsizetype>;
    // Sized before the workers start, so each one writes only its own slots and no lock is needed.
    // The pointers serve as keys and are not read through.
    std::vector<TextPlace> imageText(shown.size());
    ParallelFor(shownCount, RangeCount(shownCount, 4096), [&](int, int begin, int end) {
        for (int i = begin; i < end; ++i)
            imageText[size_t(i)] = {shown[size_t(i)]->image().constData(),
                                    shown[size_t(i)]->image().size()};
    });
    QHash<TextPlace, ListPlacement> placementOfText;
    std::vector<const TreeNode*> listed;
    // Runs on one thread because it changes both caches, the count and the list without locks;
    // this also keeps the tree's order. The count grows for each shown listing by its placement's
    // share, whether or not that listing is listed.
    const auto walk = [&] {
        for (int i = 0; i < shownCount; ++i) {
            auto known = placementOfText.constFind(imageText[size_t(i)]);
            if (known == placementOfText.constEnd())
                known = placementOfText.insert(imageText[size_t(i)],
                                               placementOf(shown[size_t(i)]->image()));
            counted += known->counted;
            if (known->listed)
                listed.push_back(shown[size_t(i)]);
        }
    };
    // The listings are found, and named side by side (the document is only read meanwhile).
    // Entries go in up to a listing that is not in the catalog at all. A listing's key is "s"
    // followed by its ID.
    const auto name = [&] {
        const int listedCount = int(listed.size());
        std::vector<QByteArray> ids(listed.size());
        ParallelFor(listedCount, RangeCount(listedCount, 1000), [&](int, int begin, int end) {
            // Drops the leading letter: the key "s42" gives the ID "42".
            for (int i = begin; i < end; ++i)
                ids[size_t(i)] = listed[size_t(i)]->keyView().mid(1).toUtf8();
        });
        const std::vector<pugi::xml_node> items = source.document->findItems(ids);
        // A default xml_node equals any null node, so this finds the first ID without an item.
        // With five IDs and the third missing, count is 2: two names are added and then the error
        // is thrown.
        const auto missing = std::find(items.begin(), items.end(), pugi::xml_node());
        const int count = int(missing - items.begin());
        // Created at full length and shared with no other list, so the workers' writes to names[i]
        // neither grow nor detach it.
        QStringList names(count);
        ParallelFor(count, RangeCount(count, 1000), [&](int, int begin, int end) {
            for (int i = begin; i < end; ++i)
                names[i] = source.displayName(items[size_t(i)]);
        });
        // Must come before the throw, so that LoadList can show the names found so far.
        entries += names;
        if (missing != items.end())
            throw AppError(ErrorNumber::ObjectRequired, QStringLiteral("Object required"));
    };
    try {
        walk();
    } catch (...) {
        // Names the listings chosen before the failure, then lets that failure continue.
        name();
        throw;
    }
    name();
}

void frmList::mnuFileExport_Click() {
    Guarded(dialogs_, kModule, "cmdExport_Click", [&] {
        FileDialogRequest request;
        request.filter = QStringLiteral("Text files (*.txt)|*.txt|All files (*.*)|*.*");
        request.filterIndex = 1;
        request.title = QStringLiteral("Export list to file");
        request.folder = programFolder_;
        request.defaultExt = QStringLiteral("txt");
        request.fileName = ListExportFileName(ListCaptionText());
        const QString path = dialogs_.saveFile(request);
        // An empty path ends the export without a message.
        if (path.isEmpty())
            return;
        WriteFailure failure;
        // Takes the entries from the model, so the file has the same order as the window.
        if (!WriteTextFile(path, JoinCrLf(entries_->entries()), &failure))
            throw AppError(
                ErrorNumber::PathFileAccess,
                FailedWriteMessage(QStringLiteral("The list could not be exported."), path,
                                   FailureReason(failure, QStringLiteral("list"))));
    });
}

void frmList::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    Form_Resize();
}

void frmList::Form_Resize() {
    Guarded(dialogs_, kModule, "Form_Resize", [&] {
        if (isMinimized())
            return;
        // The list gets what the menu bar and the margins leave. At the design size that is 474 -
        // 16 = 458 by 362 - 16 = 346 pixels, whatever the menu bar's height; the lower bound of 0
        // keeps a tiny window from giving a negative size.
        const int top = menuBar->sizeHint().height();
        menuBar->setGeometry(0, 0, width(), top);
        lst->setGeometry(kMargin, top + kMargin, std::max(0, width() - 2 * kMargin),
                         std::max(0, height() - top - 2 * kMargin));
    });
}
