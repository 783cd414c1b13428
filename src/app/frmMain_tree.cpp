#include "app/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <algorithm>

#include "catalog/CatalogDocument.h"
#include "catalog/modXMLSubs.h"
#include "formats/FormatRegistry.h"
#include "formats/ImageList.h"
#include "support/ErrorReport.h"
#include "support/WindowDialogs.h"
#include "support/modGlobalUi.h"

namespace {
const char* const kModule = "frm";
constexpr int kKeyRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;
// What AddYearCount puts between a group's name and its counts.
const QString kTotalsSeparator = QStringLiteral("       ");

// Node texts compare without regard to letter case, character code by character code:
// years (digits) come before the named groups, and listings come in date order.
bool TextLess(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

// A tree node keeps its text, key and image key as plain members and takes its picture
// from the image list when the view asks: 100,000 of them are made at every rebuild.
// It sorts by the rule above wherever the tree sorts it. Its picture is set through
// SetNodeImage (the image key), not through setIcon.
class TreeNode : public QTreeWidgetItem {
  public:
    TreeNode(const QString& key, const QString& text, const ImageList* images)
        : QTreeWidgetItem(kType), text_(text), key_(key), images_(images) {}
    static constexpr int kType = QTreeWidgetItem::UserType + 1;

    QVariant data(int column, int role) const override {
        if (column == 0) {
            switch (role) {
                case Qt::DisplayRole:
                case Qt::EditRole:
                    return text_;
                case Qt::DecorationRole:
                    if (!image_.isEmpty())
                        return images_->Icon(image_);
                    break;
                case kKeyRole:
                    return key_;
                case kImageRole:
                    return image_;
                default:
                    break;
            }
        }
        return QTreeWidgetItem::data(column, role);
    }

    void setData(int column, int role, const QVariant& value) override {
        if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole)) {
            text_ = value.toString();
            emitDataChanged();
        } else if (column == 0 && role == kKeyRole) {
            key_ = value.toString();
        } else if (column == 0 && role == kImageRole) {
            image_ = value.toString();
            emitDataChanged();
        } else {
            QTreeWidgetItem::setData(column, role, value);
        }
    }

    bool operator<(const QTreeWidgetItem& other) const override {
        return TextLess(text_, other.text(0));
    }

    // A spare node made into another one.
    void Reuse(const QString& key, const QString& text, const QString& image) {
        key_ = key;
        text_ = text;
        image_ = image;
    }

    const QString& Text() const { return text_; }
    const QString& Key() const { return key_; }
    const QString& Image() const { return image_; }
    void SetImage(const QString& image) { image_ = image; }

  private:
    QString text_;
    QString key_;
    QString image_;
    const ImageList* images_;
};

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

// The text case-folded, as TextLess compares it: letters A-Z by hand (display names are
// nearly always ASCII), anything else through Qt's full folding.
QString SortKey(const QString& text) {
    QString key(text.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(key.data());
    const char16_t* in = reinterpret_cast<const char16_t*>(text.constData());
    for (qsizetype i = 0, n = text.size(); i < n; ++i) {
        const char16_t c = in[i];
        if (c >= 0x80)
            return text.toCaseFolded();
        out[i] = c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
    }
    return key;
}

// Sorted by the folded text: the same order as TextLess, compared far faster. The keys are
// made here, group by group, and dropped again, so they do not lie between the nodes.
void SortPending(QVector<frmMain::PendingNode>& nodes) {
    for (frmMain::PendingNode& pending : nodes)
        pending.text = SortKey(pending.node->type() == TreeNode::kType
                                   ? static_cast<const TreeNode*>(pending.node)->Text()
                                   : pending.node->text(0));
    std::stable_sort(nodes.begin(), nodes.end(),
                     [](const auto& a, const auto& b) { return a.text < b.text; });
}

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

QList<QTreeWidgetItem*> NodesOf(const QVector<frmMain::PendingNode>& pending) {
    QList<QTreeWidgetItem*> nodes;
    nodes.reserve(pending.size());
    for (const auto& p : pending)
        nodes << p.node;
    return nodes;
}
}  // namespace

void frmMain::BuildTree() {
    trv = new QTreeWidget(this);
    trv->setObjectName(QStringLiteral("trv"));
    trv->setHeaderHidden(true);
    trv->setColumnCount(1);
    trv->setUniformRowHeights(true);  // lets the view lay out 100,000 rows without measuring
    trv->setSortingEnabled(false);    // nodes are put in place sorted; see EndTreeBatch
    trv->setIconSize(QSize(ImageList::kSize, ImageList::kSize));
    if (!iml_)
        iml_ = std::make_shared<ImageList>();
}

// The tree's own events (selection, expand and collapse) are the editor panel's and are
// connected with it (ConnectPanel).
void frmMain::ConnectTree() {}

// As QTreeWidget::clear, but the listing nodes are kept for the next build: taking them
// out of the tree costs a fraction of freeing them and making them again.
void frmMain::ClearTree() {
    trv->selectionModel()->clear();
    while (trv->topLevelItemCount() > 0) {
        std::unique_ptr<QTreeWidgetItem> group(trv->takeTopLevelItem(trv->topLevelItemCount() - 1));
        for (QTreeWidgetItem* child : group->takeChildren()) {
            if (child->type() == TreeNode::kType && child->childCount() == 0)
                spareNodes_.emplace_back(child);
            else
                delete child;
        }
    }
    nodesByKey_.clear();
    pendingRoots_.clear();
    pendingChildren_.clear();
}

// ---- Nodes by key ----

QTreeWidgetItem* frmMain::FindNode(const QString& key) const {
    return nodesByKey_.value(key);
}

QString frmMain::NodeKey(const QTreeWidgetItem* node) {
    if (node && node->type() == TreeNode::kType)
        return static_cast<const TreeNode*>(node)->Key();
    return node ? node->data(0, kKeyRole).toString() : QString();
}

QString frmMain::NodeImage(const QTreeWidgetItem* node) {
    if (node && node->type() == TreeNode::kType)
        return static_cast<const TreeNode*>(node)->Image();
    return node ? node->data(0, kImageRole).toString() : QString();
}

void frmMain::SetNodeImage(QTreeWidgetItem* node, const QString& imageKey) {
    if (node)
        node->setData(0, kImageRole, imageKey);
}

void frmMain::RemoveNode(QTreeWidgetItem* node) {
    if (!node)
        return;
    for (int i = 0; i < node->childCount(); ++i)
        nodesByKey_.remove(NodeKey(node->child(i)));
    nodesByKey_.remove(NodeKey(node));
    if (treeBatch_) {
        pendingChildren_.remove(node);
        auto drop = [node](const PendingNode& p) { return p.node == node; };
        pendingRoots_.erase(std::remove_if(pendingRoots_.begin(), pendingRoots_.end(), drop),
                            pendingRoots_.end());
        for (auto& children : pendingChildren_)
            children.erase(std::remove_if(children.begin(), children.end(), drop), children.end());
    }
    delete node;
}

QTreeWidgetItem* frmMain::MakeNode(const QString& key, const QString& text, const QString& image) {
    TreeNode* node;
    if (spareNodes_.empty()) {
        node = new TreeNode(key, text, iml_.get());
        node->SetImage(image);
    } else {
        node = static_cast<TreeNode*>(spareNodes_.back().release());
        spareNodes_.pop_back();
        node->Reuse(key, text, image);
    }
    nodesByKey_.insert(key, node);
    return node;
}

// ---- Putting nodes in their sorted place ----

void frmMain::BeginTreeBatch() {
    treeBatch_ = true;
}

// Every level is sorted once, here: the new nodes of each group in one go, then the new
// groups at the root. Inserting into the view while it sorts would re-sort it each time.
void frmMain::EndTreeBatch() {
    treeBatch_ = false;
    for (auto it = pendingChildren_.begin(); it != pendingChildren_.end(); ++it) {
        QTreeWidgetItem* group = it.key();
        SortPending(it.value());
        const bool hadChildren = group->childCount() > 0;
        group->addChildren(NodesOf(it.value()));
        if (hadChildren)
            group->sortChildren(0, Qt::AscendingOrder);
    }
    pendingChildren_.clear();
    SortPending(pendingRoots_);
    if (trv->topLevelItemCount() == 0) {
        trv->insertTopLevelItems(0, NodesOf(pendingRoots_));
    } else {
        for (const PendingNode& root : pendingRoots_)
            InsertSorted(nullptr, root.node);
    }
    pendingRoots_.clear();
}

void frmMain::InsertSorted(QTreeWidgetItem* parent, QTreeWidgetItem* node) {
    const QString text = node->text(0);
    int low = 0;
    int high = parent ? parent->childCount() : trv->topLevelItemCount();
    while (low < high) {
        const int mid = (low + high) / 2;
        const QTreeWidgetItem* other = parent ? parent->child(mid) : trv->topLevelItem(mid);
        if (TextLess(text, other->text(0)))
            high = mid;
        else
            low = mid + 1;
    }
    if (parent)
        parent->insertChild(low, node);
    else
        trv->insertTopLevelItem(low, node);
}

void frmMain::PlaceNode(QTreeWidgetItem* parent, QTreeWidgetItem* node) {
    if (!treeBatch_) {
        InsertSorted(parent, node);
        return;
    }
    const PendingNode pending{QString(), node};  // sorted by SortPending
    if (parent)
        pendingChildren_[parent].append(pending);
    else
        pendingRoots_.append(pending);
}

QTreeWidgetItem* frmMain::AddNode(const QString& key, const QString& text, const QString& image,
                                  QTreeWidgetItem* parent) {
    if (QTreeWidgetItem* existing = FindNode(key))
        return existing;
    QTreeWidgetItem* node = MakeNode(key, text, image);
    PlaceNode(parent, node);
    return node;
}

// ---- Building the tree ----

void frmMain::LoadShows() {
    Guarded(services_.dialogs, kModule, "LoadShows", [&] {
        WaitCursor hourglass;
        SetRedraw(trv, false);
        const auto redrawOn = qScopeGuard([this] { SetRedraw(trv, true); });
        ClearTree();
        // A full build makes its nodes afresh: freeing the old ones in one go and allocating
        // anew is faster than filling 100,000 old nodes scattered over the heap (the search
        // fills some of them and leaves the rest to be freed here). They are freed in the
        // order of their addresses, so the heap is walked from one end to the other rather
        // than in the tree's order.
        std::sort(spareNodes_.begin(), spareNodes_.end());
        spareNodes_.clear();
        ShownCount = 0;

        QVector<pugi::xml_node> items;
        for (const pugi::xpath_node& found :
             Document().selectNodes(QStringLiteral("/Catalog/Item")))
            items << found.node();
        nodesByKey_.reserve(items.size() + 100);
        LoadShowList(items);

        if (trv->topLevelItemCount() > 0) {
            QTreeWidgetItem* first = trv->topLevelItem(0);
            {
                const QSignalBlocker quiet(trv);
                trv->setCurrentItem(first);
            }
            trv_NodeClick(first);
            if (mnuEditShowYearTotals->isChecked())
                for (int i = 0; i < trv->topLevelItemCount(); ++i)
                    AddYearCount(trv->topLevelItem(i));
        }
        UpdateCaption();
    });
}

void frmMain::LoadShowList(const QVector<pugi::xml_node>& items) {
    Guarded(services_.dialogs, kModule, "LoadShowList", [&] {
        const bool outermost = !treeBatch_;
        if (outermost)
            BeginTreeBatch();
        const auto flush = qScopeGuard([&] {
            if (outermost)
                EndTreeBatch();
        });
        for (const pugi::xml_node& item : items)
            AddShowToTree(item);
    });
}

QTreeWidgetItem* frmMain::AddShowToTree(pugi::xml_node item) {
    const auto add = [&]() -> QTreeWidgetItem* {
        const ListingFields listing = ReadListing(item);
        if (listing.id.isEmpty())
            throw AppError(ErrorNumber::InvalidArgument, QStringLiteral("The listing has no ID."));
        QTreeWidgetItem* group = nullptr;
        if (VerifyParentNode(listing, &group).isEmpty())
            return nullptr;

        const QString format = SharedText(listing.format, formatTexts_);
        const QString wrongDate = listing.wrongDate.toString();
        const QString image = IsWrongDateText(wrongDate)
                                  ? QStringLiteral("WrongDate")
                                  : Formats().GetListingImageKey(format, false);
        if (!PassesFilter(format, wrongDate))
            return nullptr;

        QString key;
        key.reserve(listing.id.size() + 1);
        key += QLatin1Char('s');
        key += listing.id;
        if (nodesByKey_.contains(key))
            throw AppError(ErrorNumber::DuplicateKey,
                           QStringLiteral("Key is not unique in collection"));
        QTreeWidgetItem* node = MakeNode(key, DisplayNameOf(listing), image);
        PlaceNode(group, node);
        ++ShownCount;
        return node;
    };
    return Guarded(services_.dialogs, kModule, "AddShowToTree",
                   static_cast<QTreeWidgetItem*>(nullptr), add);
}

QString frmMain::VerifyParentNode(pugi::xml_node item) {
    return VerifyParentNode(ReadListing(item), nullptr);
}

QString frmMain::VerifyParentNode(const ListingFields& listing, QTreeWidgetItem** groupNode) {
    QString key, text, image;
    if (const BuiltInGroup* builtIn = FindBuiltInGroup(listing.type)) {
        if (!mnuEditGroupsItem.value(builtIn->entry) ||
            !mnuEditGroupsItem[builtIn->entry]->isChecked())
            return {};
        image = builtIn->image;
        if (!builtIn->key.isEmpty()) {
            key = text = builtIn->key;
        } else {
            const qint64 year = ListingYearOf(listing);
            auto known = yearGroups_.constFind(year);
            if (known == yearGroups_.constEnd())
                known = yearGroups_.insert(
                    year, {QStringLiteral("y%1").arg(year), QString::number(year)});
            key = known->first;
            text = known->second;
        }
    } else {
        const QString type = ListingTypeOf(listing);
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
    QTreeWidgetItem* group = AddNode(key, text, image, nullptr);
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

void frmMain::AddYearCount(QTreeWidgetItem* group) {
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
        QString text = group->text(0);
        const int cut = text.indexOf(kTotalsSeparator);
        if (cut >= 0)
            text.truncate(cut);
        group->setText(0,
                       text + kTotalsSeparator +
                           QStringLiteral("( %1 / %2 / %3 )").arg(lossless).arg(other).arg(total));
    });
}

void frmMain::ReselectAfterMove(QTreeWidgetItem* node, bool wasCurrent) {
    if (!wasCurrent)
        return;
    const QSignalBlocker quiet(trv);
    trv->setCurrentItem(node);
    trv->scrollToItem(node);
}

void frmMain::UpdateListName() {
    if (PanelFilling || !CurrentItem || !IsListingSelected())
        return;
    Guarded(services_.dialogs, kModule, "UpdateListName", [&] {
        MarkChanged();
        QTreeWidgetItem* node = FindNode(QStringLiteral("s") + AttributeText(CurrentItem, "ID"));
        if (!node)
            return;
        const QString name = DisplayName(CurrentItem);
        const bool renamed = node->text(0) != name;
        if (renamed)
            node->setText(0, name);

        const QString groupKey = VerifyParentNode(CurrentItem);
        QTreeWidgetItem* oldGroup = node->parent();
        // A listing whose type is no longer shown stays where it is until the next rebuild.
        if (groupKey.isEmpty() || !oldGroup)
            return;
        QTreeWidgetItem* newGroup = FindNode(groupKey);
        if (newGroup == oldGroup && !renamed)
            return;
        const bool wasCurrent = trv->currentItem() == node;
        {
            const QSignalBlocker quiet(trv);
            oldGroup->removeChild(node);
            InsertSorted(newGroup, node);
            if (newGroup != oldGroup && oldGroup->childCount() == 0)
                RemoveNode(oldGroup);
        }
        ReselectAfterMove(node, wasCurrent);
    });
}

bool frmMain::IsListingSelected() const {
    const QTreeWidgetItem* node = trv->currentItem();
    return node && node->isSelected() && NodeKey(node).startsWith(QLatin1Char('s'));
}

void frmMain::UpdateCaption() {
    QString caption = kProgramTitle + QStringLiteral(": ") + CatalogName(CurrentCatalogPath);
    if (ShownCount >= 1)
        caption += QStringLiteral(" (Showing %1 Items)").arg(ShownCount);
    setWindowTitle(caption);
}
