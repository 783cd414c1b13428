#include "app/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <algorithm>

#include "catalog/CatalogDocument.h"
#include "catalog/ListingSummary.h"
#include "catalog/modXMLSubs.h"
#include "formats/FormatRegistry.h"
#include "formats/ImageList.h"
#include "session/CatalogSession.h"
#include "support/ErrorReport.h"
#include "support/WindowDialogs.h"
#include "support/modGlobalUi.h"
#include "tree/CatalogTree.h"

namespace {
const char* const kModule = "frm";
// What AddYearCount puts between a group's name and its counts.
const QString kTotalsSeparator = QStringLiteral("       ");

// The groups of the built-in types: the Types to Show entry, key, text and image (the
// texts made once: every listing of the catalog is grouped here).
struct BuiltInGroup {
    QString type;
    int entry;
    QString key;  // empty for concerts, grouped by year
    QString image;
};

const BuiltInGroup* FindBuiltInGroup(QStringView type) {
    static const BuiltInGroup groups[] = {
        {QStringLiteral("Album"), 0, QStringLiteral("Albums"), QStringLiteral("CD")},
        {QStringLiteral("Concert"), 1, QString(), QStringLiteral("Closed")},
        {QStringLiteral("Bootleg"), 2, QStringLiteral("Bootlegs"), QStringLiteral("CD")},
        {QStringLiteral("Interview"), 3, QStringLiteral("Interviews"), QStringLiteral("Interview")},
        {QStringLiteral("Outtakes"), 4, QStringLiteral("Outtakes"), QStringLiteral("Music")},
        {QStringLiteral("Video"), 5, QStringLiteral("Videos"), QStringLiteral("Video")},
    };
    if (type.isEmpty())
        return &groups[1];  // a listing without a type is a concert
    for (const BuiltInGroup& group : groups)
        if (type == group.type)
            return &group;
    return nullptr;
}

// The hourglass for the whole screen while the tree is rebuilt.
class WaitCursor {
  public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The text as one of `known`, which collects the few distinct texts (format names) that
// a build meets, so that each listing does not make its own copy.
QString SharedText(QStringView text, QVector<QString>& known) {
    if (text.isEmpty())
        return {};
    for (const QString& seen : known)
        if (seen == text)
            return seen;
    constexpr int kMostKept = 64;
    if (known.size() >= kMostKept)
        return text.toString();
    known.append(text.toString());
    return known.last();
}

}  // namespace

void frmMain::BuildTree() {
    if (!iml_)
        iml_ = std::make_shared<ImageList>();
    trv = new CatalogTree(iml_.get(), this);
    trv->setObjectName(QStringLiteral("trv"));
    trv->setIconSize(QSize(ImageList::kSize, ImageList::kSize));
}

void frmMain::ClearTree() {
    ::ClearTree(trv);
}

// ---- Nodes by key ----

TreeNode* frmMain::FindNode(const QString& key) const {
    return trv->nodes().findNode(key);
}

QString frmMain::NodeKey(const TreeNode* node) {
    return node ? node->key() : QString();
}

QString frmMain::NodeImage(const TreeNode* node) {
    return node ? node->image() : QString();
}

void frmMain::SetNodeImage(TreeNode* node, const QString& imageKey) {
    trv->nodes().setImage(node, imageKey);
}

void frmMain::SetNodeText(TreeNode* node, const QString& text) {
    trv->nodes().setText(node, text);
}

void frmMain::RemoveNode(TreeNode* node) {
    if (!node)
        return;
    trv->nodes().remove(node);
}

// A build of an empty tree sorts each level once, when it ends: inserting each node in its
// place while the view watches would cost far more than the build itself.
void frmMain::BeginTreeBatch() {
    trv->nodes().beginBuild();
}

void frmMain::EndTreeBatch() {
    trv->nodes().endBuild();
}

TreeNode* frmMain::AddNode(const QString& key, const QString& text, const QString& image,
                           TreeNode* parent) {
    if (TreeNode* existing = FindNode(key))
        return existing;
    TreeNode* node = trv->nodes().makeNode(key, text, image);
    trv->nodes().place(parent, node);
    return node;
}

// ---- Building the tree ----

void frmMain::LoadShows() {
    Guarded(services_.dialogs, kModule, "LoadShows", [&] {
        WaitCursor hourglass;
        SetRedraw(trv, false);
        const auto redrawOn = qScopeGuard([this] { SetRedraw(trv, true); });
        ClearTree();
        ShownCount = 0;

        const QVector<pugi::xml_node> items = Document().listings();
        trv->nodes().reserve(items.size() + 100);
        LoadShowList(items);

        if (TreeNode* first = trv->topLevelNode(0)) {
            {
                const QSignalBlocker quiet(trv);
                trv->setCurrentNode(first);
            }
            trv_NodeClick(first);
            if (mnuEditShowYearTotals->isChecked())
                for (int i = 0; i < trv->topLevelNodeCount(); ++i)
                    AddYearCount(trv->topLevelNode(i));
        }
        UpdateCaption();
    });
}

void frmMain::LoadShowList(const QVector<pugi::xml_node>& items) {
    Guarded(services_.dialogs, kModule, "LoadShowList", [&] {
        const bool outermost = !trv->nodes().building();
        if (outermost)
            BeginTreeBatch();
        const auto flush = qScopeGuard([&] {
            if (outermost)
                EndTreeBatch();
        });
        const ListingSummaries summaries(items);
        trv->nodes().keepTexts(summaries.texts());
        for (int i = 0; i < summaries.size(); ++i)
            AddSummaryToTree(summaries[i]);
    });
}

TreeNode* frmMain::AddShowToTree(pugi::xml_node item) {
    const ListingSummaries summary({item});
    trv->nodes().keepTexts(summary.texts());
    return AddSummaryToTree(summary[0]);
}

TreeNode* frmMain::AddSummaryToTree(const ListingSummary& listing) {
    const auto add = [&]() -> TreeNode* {
        if (listing.key.isEmpty())
            throw AppError(ErrorNumber::InvalidArgument, QStringLiteral("The listing has no ID."));
        TreeNode* group = nullptr;
        if (VerifyParentNode(listing, &group).isEmpty())
            return nullptr;

        const QString format = SharedText(listing.format, formatTexts_);
        const QString wrongDate = listing.wrongDate.toString();
        const QString image = IsWrongDateText(wrongDate)
                                  ? QStringLiteral("WrongDate")
                                  : Formats().GetListingImageKey(format, false);
        if (!PassesFilter(format, wrongDate))
            return nullptr;

        TreeNode* node = trv->nodes().makeNodeOfViews(listing.key, listing.name, image);
        if (!node)
            throw AppError(ErrorNumber::DuplicateKey,
                           QStringLiteral("Key is not unique in collection"));
        trv->nodes().place(group, node);
        ++ShownCount;
        return node;
    };
    return Guarded(services_.dialogs, kModule, "AddShowToTree", static_cast<TreeNode*>(nullptr),
                   add);
}

QString frmMain::VerifyParentNode(pugi::xml_node item) {
    const ListingSummaries summary({item});
    return VerifyParentNode(summary[0], nullptr);
}

QString frmMain::VerifyParentNode(const ListingSummary& listing, TreeNode** groupNode) {
    QString key, text, image;
    if (const BuiltInGroup* builtIn = FindBuiltInGroup(listing.type)) {
        if (!mnuEditGroupsItem.value(builtIn->entry) ||
            !mnuEditGroupsItem[builtIn->entry]->isChecked())
            return {};
        image = builtIn->image;
        if (!builtIn->key.isEmpty()) {
            key = text = builtIn->key;
        } else {
            const qint64 year = listing.year;
            auto known = yearGroups_.constFind(year);
            if (known == yearGroups_.constEnd())
                known = yearGroups_.insert(
                    year, {QStringLiteral("y%1").arg(year), QString::number(year)});
            key = known->first;
            text = known->second;
        }
    } else {
        const QString type = listing.type.toString();
        QAction* entry = FindTypeMenuItem(type);
        if (!entry) {
            // A type the catalog does not list yet joins its types; this is no edit of
            // the user's, so Save stays as it is, and the next Save writes the element.
            SetElementText(Document().catalog().append_child("Type"), type);
            entry = AddTypeMenuItem(type);
        }
        if (!entry || !entry->isChecked())
            return {};
        key = text = type;
        image = QStringLiteral("Closed");
    }
    TreeNode* group = AddNode(key, text, image, nullptr);
    if (groupNode)
        *groupNode = group;
    return key;
}

bool frmMain::PassesFilter(const QString& format, const QString& wrongDate) {
    return ListingPassesFilter(Formats(), TickedFilter(), mnuEditShowWrongDate->isChecked(), format,
                               wrongDate);
}

ViewFilter frmMain::TickedFilter() const {
    for (int i = 0; i < mnuViewFilter.size(); ++i)
        if (mnuViewFilter[i]->isChecked())
            return ViewFilter(i);
    return ViewFilter::All;
}

// ---- Totals, edits and the caption ----

void frmMain::AddYearCount(TreeNode* group) {
    if (!group || !mnuEditShowYearTotals->isChecked())
        return;
    Guarded(services_.dialogs, kModule, "AddYearCount", [&] {
        // Listings by image first, so each format is looked up once per group.
        QHash<QString, int> byImage;
        for (int i = 0; i < group->childCount(); ++i)
            ++byImage[NodeImage(group->child(i))];
        int lossless = 0, other = 0, total = 0;
        for (auto it = byImage.cbegin(); it != byImage.cend(); ++it) {
            const QString& image = it.key();
            if (image == QLatin1String("WrongDate"))
                continue;
            total += it.value();
            if (!FormatRegistry::IsFormatImageKey(image))
                continue;
            const QString format = FormatRegistry::FormatNameFromImageKey(image);
            if (Formats().GetLosslessFlag(format) == LosslessFlag::Lossless)
                lossless += it.value();
            else
                other += it.value();
        }
        QString text = group->text();
        const int cut = text.indexOf(kTotalsSeparator);
        if (cut >= 0)
            text.truncate(cut);
        SetNodeText(group,
                    text + kTotalsSeparator +
                        QStringLiteral("( %1 / %2 / %3 )").arg(lossless).arg(other).arg(total));
    });
}

void frmMain::ReselectAfterMove(TreeNode* node, bool wasCurrent) {
    if (!wasCurrent)
        return;
    const QSignalBlocker quiet(trv);
    trv->setCurrentNode(node);
    trv->scrollToNode(node);
}

void frmMain::UpdateListName() {
    if (PanelFilling || !CurrentItem || !IsListingSelected())
        return;
    Guarded(services_.dialogs, kModule, "UpdateListName", [&] {
        session_->setModified(true);
        TreeNode* node = FindNode(QStringLiteral("s") + AttributeText(CurrentItem, "ID"));
        if (!node)
            return;
        const QString name = DisplayName(CurrentItem);
        const bool renamed = node->text() != name;

        const QString groupKey = VerifyParentNode(CurrentItem);
        TreeNode* oldGroup = node->parent();
        // A listing whose type is no longer shown stays where it is until the next rebuild.
        if (groupKey.isEmpty() || !oldGroup) {
            SetNodeText(node, name);
            return;
        }
        TreeNode* newGroup = FindNode(groupKey);
        if (newGroup == oldGroup && !renamed)
            return;
        const bool wasCurrent = trv->currentNode() == node;
        {
            const QSignalBlocker quiet(trv);
            trv->nodes().takeOut(node);
            SetNodeText(node, name);  // out of the tree: placed by its new text
            trv->nodes().place(newGroup, node);
            if (newGroup != oldGroup && oldGroup->childCount() == 0)
                RemoveNode(oldGroup);
        }
        ReselectAfterMove(node, wasCurrent);
    });
}

bool frmMain::IsListingSelected() const {
    const TreeNode* node = trv->currentNode();
    return node && trv->isNodeSelected(node) && NodeKey(node).startsWith(QLatin1Char('s'));
}

void frmMain::UpdateCaption() {
    QString caption = kProgramTitle + QStringLiteral(": ") + CatalogName(session_->path());
    if (ShownCount >= 1)
        caption += QStringLiteral(" (Showing %1 Items)").arg(ShownCount);
    setWindowTitle(caption);
}
