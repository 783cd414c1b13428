#include "tree/CatalogTree.h"

#include <QItemSelectionModel>
#include <QScopedValueRollback>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <algorithm>
#include <atomic>
#include <new>
#include <numeric>
#include <string_view>

#include "catalog/ListingSummary.h"
#include "formats/ImageList.h"
#include "support/CachedTextDelegate.h"
#include "support/FreeInBackground.h"
#include "support/LargePages.h"
#include "support/ParallelFor.h"
#include "support/TextOrder.h"

namespace {

// Node texts compare without regard to letter case, character code by character code.
bool TextLess(QStringView a, QStringView b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

// Sorts one level by the folded texts: the order of TextLess, compared far faster.
void SortLevel(std::vector<TreeNode*>& level, std::vector<char16_t>& keys) {
    StableSortByFoldedText(
        level, [](const TreeNode* node) { return node->textView(); }, keys);
}

}  // namespace

// ---- The model ----

CatalogTreeModel::CatalogTreeModel(const ImageList* images, QObject* parent)
    : QAbstractItemModel(parent), images_(images) {}

CatalogTreeModel::~CatalogTreeModel() = default;

namespace {

// A listing's index names its group, with this mark (nodes are aligned), and its row there;
// a group's names the group. The view learns that a row has no children without reading any
// node (laying out an open group of 13,000 listings would otherwise read 13,000 nodes
// scattered over the store), and a listing moved among its group's rows needs no new
// indexes for the rows between: the view's indexes read whichever listing is at their row.
constexpr quintptr kListingMark = 1;

}  // namespace

QModelIndex CatalogTreeModel::indexFor(int row, const TreeNode* owner, bool listing) const {
    return createIndex(row, 0, reinterpret_cast<quintptr>(owner) | (listing ? kListingMark : 0));
}

QModelIndex CatalogTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0 || row >= rowCount(parent))
        return {};
    if (!parent.isValid())
        return indexFor(row, topLevel(row), false);
    const TreeNode* group = node(parent);
    return group ? indexFor(row, group, true) : QModelIndex();
}

QModelIndex CatalogTreeModel::parent(const QModelIndex& child) const {
    const TreeNode* of = node(child);
    return of ? indexOf(of->parent()) : QModelIndex();
}

int CatalogTreeModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid())
        return topLevelCount();
    const TreeNode* of = node(parent);
    if (const std::vector<TreeNode*>* shown = inViewUnder(of))
        return int(shown->size());
    return of ? of->childCount() : 0;
}

bool CatalogTreeModel::hasChildren(const QModelIndex& parent) const {
    if (parent.isValid() && (parent.internalId() & kListingMark))
        return false;
    return rowCount(parent) > 0;
}

int CatalogTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant CatalogTreeModel::data(const QModelIndex& index, int role) const {
    const TreeNode* of = node(index);
    if (!of)
        return {};
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return of->text();  // a copy: the view may keep it past the tree's next build
        case Qt::DecorationRole:
            if (!of->image().isEmpty() && images_)
                return images_->Icon(of->image());
            return {};
        case KeyRole:
            return of->key();
        case ImageRole:
            return of->image();
        default:
            return {};
    }
}

Qt::ItemFlags CatalogTreeModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return index.internalId() & kListingMark ? flags | Qt::ItemNeverHasChildren : flags;
}

TreeNode* CatalogTreeModel::node(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this)
        return nullptr;
    const quintptr id = index.internalId();
    TreeNode* owner = reinterpret_cast<TreeNode*>(id & ~kListingMark);
    if (!(id & kListingMark))
        return owner;
    const int row = index.row();
    if (const std::vector<TreeNode*>* shown = inViewUnder(owner))
        return row < int(shown->size()) ? (*shown)[size_t(row)] : nullptr;
    return owner->child(row);
}

QModelIndex CatalogTreeModel::indexOf(const TreeNode* node) const {
    const int row = viewRow(node);
    if (row < 0)
        return {};
    return node->parent_ ? indexFor(row, node->parent_, true) : indexFor(row, node, false);
}

int CatalogTreeModel::viewRow(const TreeNode* node) const {
    if (!node || node->row_ < 0)
        return -1;
    return inViewUnder(node->parent_) ? node->viewRow_ : node->row_;
}

bool CatalogTreeModel::narrowsUnder(const TreeNode* parent) const {
    return narrowed_ && parent && !parent->parent_;
}

const std::vector<TreeNode*>* CatalogTreeModel::inViewUnder(const TreeNode* parent) const {
    if (!narrowsUnder(parent))
        return nullptr;
    const auto found = inView_.constFind(parent);
    return found != inView_.cend() ? &*found : nullptr;
}

std::vector<TreeNode*>* CatalogTreeModel::inViewUnder(const TreeNode* parent) {
    if (!narrowsUnder(parent))
        return nullptr;
    const auto found = inView_.find(parent);
    return found != inView_.end() ? &*found : nullptr;
}

CatalogTreeModel::NodeStore::Block::Block(size_t size)
    : nodes(static_cast<TreeNode*>(
          ::operator new(size * sizeof(TreeNode), std::align_val_t(alignof(TreeNode))))),
      count(size) {
    // Making a node is writing memory that was never touched: on every core for many.
    const int total = int(size);
    ParallelFor(total, RangeCount(total, 16384), [&](int, int begin, int end) {
        for (int i = begin; i < end; ++i)
            new (&nodes[i]) TreeNode();
    });
}

CatalogTreeModel::NodeStore::Block::~Block() {
    for (size_t i = 0; i < count; ++i)
        nodes[i].~TreeNode();
    ::operator delete(nodes, std::align_val_t(alignof(TreeNode)));
}

TreeNode* CatalogTreeModel::NodeStore::make() {
    constexpr size_t kFirstBlock = 64, kLargestBlock = 8192;
    if (blocks.empty() || used == blocks.back()->count) {
        const size_t last = blocks.empty() ? 0 : blocks.back()->count;
        blocks.push_back(std::make_unique<Block>(
            blocks.empty() ? kFirstBlock : std::clamp(last * 2, kFirstBlock, kLargestBlock)));
        used = 0;
    }
    return &blocks.back()->nodes[used++];
}

TreeNode* CatalogTreeModel::NodeStore::make(size_t count) {
    blocks.push_back(std::make_unique<Block>(count));
    used = count;  // single nodes go into a block of their own after it
    return blocks.back()->nodes;
}

TreeNode* CatalogTreeModel::storeNode() {
    if (free_.empty())
        return store_.make();
    TreeNode* node = free_.back();
    free_.pop_back();
    return node;
}

// A node of the store, or null when the key is taken. The caller points the node's key at
// the text it views and enters it in the index.
TreeNode* CatalogTreeModel::newNode(QStringView key, const QString& image) {
    if (findNode(key))
        return nullptr;
    TreeNode* node = storeNode();
    node->image_ = image;
    return node;
}

bool CatalogTreeModel::hasListing(QStringView key) const {
    const TreeNode* found = byKey_.value(key);
    if (!found)
        return false;
    // A listing's node has a group above it; a waiting listing's key leads to its group.
    return found->key_ == key ? found->parent_ != nullptr : found->waiting_ != nullptr;
}

TreeNode* CatalogTreeModel::findNode(QStringView key) const {
    TreeNode* found = byKey_.value(key);
    // A waiting listing's key leads to its group, whose key is another.
    if (found && found->waiting_ && found->key_ != key) {
        found->makeWaitingChildren();
        found = byKey_.value(key);
    }
    return found;
}

bool CatalogTreeModel::addListingOfViews(TreeNode* group, QStringView key, QStringView text,
                                         const QString& image) {
    if (!building_ || !group || group->row_ < 0 || !group->children_.empty()) {
        TreeNode* node = makeNodeOfViews(key, text, image);
        place(group, node);
        return node != nullptr;
    }
    // One look-up: the key's entry is made here unless it is taken.
    TreeNode*& entry = byKey_[key];
    if (entry)
        return false;
    entry = group;
    if (!group->waiting_)
        group->waiting_ = std::make_unique<TreeNode::Waiting>(TreeNode::Waiting{this, {}});
    group->waiting_->listings.push_back({key, text, sharedImage(image)});
    return true;
}

const QString* CatalogTreeModel::sharedImage(const QString& image) {
    // A build meets a few dozen images at most: one per format, and the dated states.
    for (const QString& known : sharedImages_)
        if (known == image)
            return &known;
    return &sharedImages_.emplace_back(image);
}

std::vector<char> CatalogTreeModel::addListingsOfViews(const ListingRuns& runs) {
    std::vector<size_t> starts{0};  // the index of each run's first listing, then the count
    for (const std::vector<ListingOfViews>& run : runs)
        starts.push_back(starts.back() + run.size());
    std::vector<char> added(starts.back(), 0);
    const auto waits = [this](const ListingOfViews& listing) {
        return listing.group && listing.group->row_ >= 0 && listing.group->children_.empty();
    };
    const int runCount = int(runs.size());
    std::atomic<bool> oneByOne{!building_};
    ParallelFor(runCount, runCount, [&](int, int begin, int end) {
        for (int r = begin; r < end && !oneByOne; ++r)
            if (!std::all_of(runs[size_t(r)].begin(), runs[size_t(r)].end(), waits))
                oneByOne = true;
    });
    if (oneByOne) {
        size_t i = 0;
        for (const std::vector<ListingOfViews>& run : runs)
            for (const ListingOfViews& listing : run)
                added[i++] =
                    addListingOfViews(listing.group, listing.key, listing.text, *listing.image);
        return added;
    }
    // The index reads each listing's key where it lies, on the thread that enters it.
    const std::vector<char> taken = byKey_.insertNew(int(added.size()), [&](int i) {
        const size_t run =
            size_t(std::upper_bound(starts.begin(), starts.end(), size_t(i)) - starts.begin()) - 1;
        const ListingOfViews& listing = runs[run][size_t(i) - starts[run]];
        return KeyIndex::Entry{listing.key, listing.keyHash, listing.group};
    });
    addToWaitingLists(runs, starts, taken, added);
    return added;
}

void CatalogTreeModel::addToWaitingLists(const ListingRuns& runs, const std::vector<size_t>& starts,
                                         const std::vector<char>& taken, std::vector<char>& added) {
    // Filled on one thread, the lists of a million listings took 40 to 50 ms: each run of
    // listings counts its own by group, each list is made as long as it will be on a core of
    // its own, and then each run puts its listings in their places side by side.
    struct GroupShare {
        TreeNode::Waiting* waiting;
        size_t count;
        size_t next;  // where the run's next listing of the group goes
    };
    struct RunShares {
        QHash<const TreeNode*, int> byGroup;  // the index of each group's share
        std::vector<GroupShare> shares;
        const TreeNode* lastGroup = nullptr;  // the group asked for last, and its share
        int last = -1;
        // The group's share, made when the run has none yet.
        GroupShare& of(const TreeNode* group) {
            if (group != lastGroup) {
                lastGroup = group;
                auto known = byGroup.constFind(group);
                if (known == byGroup.constEnd()) {
                    known = byGroup.insert(group, int(shares.size()));
                    shares.push_back({nullptr, 0, 0});
                }
                last = *known;
            }
            return shares[size_t(last)];
        }
    };
    const int runCount = int(runs.size());
    std::vector<RunShares> byRun(runs.size());
    ParallelFor(runCount, runCount, [&](int run, int, int) {
        RunShares& mine = byRun[size_t(run)];
        for (size_t k = 0; k < runs[size_t(run)].size(); ++k)
            if (!taken[starts[size_t(run)] + k])
                ++mine.of(runs[size_t(run)][k].group).count;
    });
    // The runs in order: each one's listings of a group follow the run before's.
    std::vector<TreeNode::Waiting*> growing;
    for (RunShares& run : byRun)
        for (auto share = run.byGroup.cbegin(); share != run.byGroup.cend(); ++share) {
            TreeNode* group = const_cast<TreeNode*>(share.key());
            if (!group->waiting_)
                group->waiting_ = std::make_unique<TreeNode::Waiting>(TreeNode::Waiting{this, {}});
            TreeNode::Waiting* waiting = group->waiting_.get();
            GroupShare& mine = run.shares[size_t(share.value())];
            mine.waiting = waiting;
            if (waiting->arriving == 0)
                growing.push_back(waiting);
            mine.next = waiting->listings.size() + waiting->arriving;
            waiting->arriving += mine.count;
        }
    ParallelForChunks(int(growing.size()), 1, [&](int, int begin, int end) {
        for (int g = begin; g < end; ++g) {
            TreeNode::Waiting* waiting = growing[size_t(g)];
            std::vector<TreeNode::WaitingListing>& list = waiting->listings;
            list.reserve(list.size() + waiting->arriving);
            PreferLargePages(list.data(), list.capacity() * sizeof(list[0]));
            list.resize(list.size() + std::exchange(waiting->arriving, 0));
        }
    });
    ParallelFor(runCount, runCount, [&](int run, int, int) {
        RunShares& mine = byRun[size_t(run)];
        for (size_t k = 0; k < runs[size_t(run)].size(); ++k) {
            const size_t i = starts[size_t(run)] + k;
            if (taken[i])
                continue;
            const ListingOfViews& listing = runs[size_t(run)][k];
            GroupShare& share = mine.of(listing.group);
            share.waiting->listings[share.next++] = {listing.key, listing.text, listing.image};
            added[i] = 1;
        }
    });
}

void TreeNode::makeWaitingChildren() const {
    // Making the nodes changes nothing the tree shows: the group counted them already.
    waiting_->model->makeWaitingChildren(const_cast<TreeNode*>(this));
}

void CatalogTreeModel::makeListingNode(TreeNode* node, const TreeNode::WaitingListing& listing,
                                       TreeNode* group) {
    node->key_ = listing.key;
    node->text_ = listing.text;
    node->image_ = *listing.image;
    node->parent_ = group;
}

void CatalogTreeModel::makeWaitingChildren(TreeNode* group) {
    const std::unique_ptr<TreeNode::Waiting> waiting = std::move(group->waiting_);
    std::vector<TreeNode*>& level = group->children_;
    level.reserve(waiting->listings.size());
    for (TreeNode::WaitingListing& listing : waiting->listings) {
        TreeNode* node = storeNode();
        makeListingNode(node, listing, group);
        byKey_[listing.key] = node;
        level.push_back(node);
    }
    std::vector<char16_t> keys;
    SortLevel(level, keys);
    renumber(level, 0);
}

void CatalogTreeModel::makeAllWaitingChildren() {
    std::vector<TreeNode*> groups;
    std::vector<std::unique_ptr<TreeNode::Waiting>> waiting;
    std::vector<size_t> firsts;  // each group's first entry in the index's entries
    size_t listings = 0;
    for (TreeNode* group : roots_)
        if (group->waiting_) {
            groups.push_back(group);
            firsts.push_back(listings);
            listings += group->waiting_->listings.size();
            waiting.push_back(std::move(group->waiting_));
        }
    // The nodes are made in one block of the store; they are filled and sorted a group at a
    // time on every core, the largest groups handed out first as the threads are free.
    TreeNode* const block = listings > 0 ? store_.make(listings) : nullptr;
    for (size_t g = 0; g < groups.size(); ++g) {
        std::vector<TreeNode*>& level = groups[g]->children_;
        level.resize(waiting[g]->listings.size());
        for (size_t i = 0; i < level.size(); ++i)
            level[i] = block + firsts[g] + i;
    }
    std::vector<int> order(groups.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return waiting[size_t(a)]->listings.size() > waiting[size_t(b)]->listings.size();
    });
    std::vector<KeyIndex::Entry> entries(listings);
    std::atomic<size_t> next{0};
    const int threads = RangeCount(int(listings), 20000);
    ParallelFor(threads, threads, [&](int, int, int) {
        std::vector<char16_t> keys;
        for (size_t n; (n = next++) < order.size();) {
            const size_t g = size_t(order[n]);
            TreeNode* group = groups[g];
            std::vector<TreeNode*>& level = group->children_;
            std::vector<TreeNode::WaitingListing>& waitingListings = waiting[g]->listings;
            for (size_t i = 0; i < waitingListings.size(); ++i) {
                TreeNode* node = level[i];
                makeListingNode(node, waitingListings[i], group);
                entries[firsts[g] + i] = {node->key_, ListingKeyHash(node->key_), node};
            }
            SortLevel(level, keys);
            renumber(level, 0);
        }
    });
    // The listings' keys led to their groups; now they lead to their nodes.
    byKey_.assign(entries);
}

TreeNode* CatalogTreeModel::makeNode(const QString& key, const QString& text,
                                     const QString& image) {
    TreeNode* node = newNode(key, image);
    if (!node)
        return nullptr;
    node->ownKey_ = key;
    node->ownText_ = text;
    node->key_ = node->ownKey_;
    node->text_ = node->ownText_;
    byKey_.insert(node->key_, node);
    return node;
}

TreeNode* CatalogTreeModel::makeNodeOfViews(QStringView key, QStringView text,
                                            const QString& image) {
    TreeNode* node = newNode(key, image);
    if (!node)
        return nullptr;
    node->key_ = key;
    node->text_ = text;
    byKey_.insert(key, node);
    return node;
}

void CatalogTreeModel::keepTexts(std::shared_ptr<const void> blocks) {
    texts_.push_back(std::move(blocks));
}

void CatalogTreeModel::renumber(std::vector<TreeNode*>& level, size_t from, size_t end) {
    for (size_t i = from; i < std::min(end, level.size()); ++i)
        level[i]->row_ = int(i);
}

void CatalogTreeModel::place(TreeNode* parent, TreeNode* node) {
    if (!node || node->row_ >= 0)
        return;
    if (parent && parent->waiting_)
        parent->makeWaitingChildren();
    if (!building_) {
        insertSorted(parent, node);
        return;
    }
    std::vector<TreeNode*>& level = levelOf(parent);
    node->parent_ = parent;
    node->row_ = int(level.size());
    level.push_back(node);
}

// After the nodes of equal text, as a sorted insertion into a list does.
void CatalogTreeModel::insertSorted(TreeNode* parent, TreeNode* node) {
    std::vector<TreeNode*>& level = levelOf(parent);
    const auto at = std::upper_bound(level.begin(), level.end(), node,
                                     [](const TreeNode* a, const TreeNode* b) {
                                         return TextLess(a->textView(), b->textView());
                                     });
    const int row = int(at - level.begin());
    std::vector<TreeNode*>* shown = inViewUnder(parent);
    // Narrowed, the new listing goes before the next of its group's listings in view.
    int viewRow = row;
    if (shown) {
        const auto next = std::find_if(at, level.end(),
                                       [](const TreeNode* after) { return after->viewRow_ >= 0; });
        viewRow = next == level.end() ? int(shown->size()) : (*next)->viewRow_;
    }
    beginInsertRows(indexOf(parent), viewRow, viewRow);
    node->parent_ = parent;
    level.insert(at, node);
    renumber(level, size_t(row));
    if (shown) {
        shown->insert(shown->begin() + viewRow, node);
        renumberInView(*shown, size_t(viewRow));
    }
    if (narrowed_ && !parent)
        showEveryListingOf(node);
    endInsertRows();
}

void CatalogTreeModel::showEveryListingOf(TreeNode* group) {
    if (inView_.contains(group))
        return;  // back in its place with the listings in view it had
    if (group->waiting_)
        group->makeWaitingChildren();
    inView_.insert(group, group->children_);
    renumberInView(inView_[group], 0);
}

void CatalogTreeModel::renumberInView(std::vector<TreeNode*>& listings, size_t from, size_t end) {
    for (size_t i = from; i < std::min(end, listings.size()); ++i)
        listings[i]->viewRow_ = int(i);
}

void CatalogTreeModel::takeOut(TreeNode* node) {
    if (!node || node->row_ < 0)
        return;
    std::vector<TreeNode*>& level = levelOf(node->parent_);
    const int row = node->row_;
    std::vector<TreeNode*>* shown = inViewUnder(node->parent_);
    // A listing left out of view leaves no row the view knows.
    const int viewRow = shown ? node->viewRow_ : row;
    const bool told = !building_ && viewRow >= 0;
    if (told)
        beginRemoveRows(indexOf(node->parent_), viewRow, viewRow);
    level.erase(level.begin() + row);
    renumber(level, size_t(row));
    if (shown && viewRow >= 0) {
        shown->erase(shown->begin() + viewRow);
        renumberInView(*shown, size_t(viewRow));
    }
    node->parent_ = nullptr;
    node->row_ = -1;
    node->viewRow_ = -1;
    if (told)
        endRemoveRows();
}

void CatalogTreeModel::freeNode(TreeNode* node) {
    if (narrowed_) {
        emit aboutToFreeNode(node);
        inView_.remove(node);
    }
    byKey_.remove(node->key_);
    if (node->waiting_) {
        for (const TreeNode::WaitingListing& listing : node->waiting_->listings)
            byKey_.remove(listing.key);
        node->waiting_.reset();
    }
    for (TreeNode* child : node->children_) {
        child->row_ = -1;
        child->parent_ = nullptr;
        freeNode(child);
    }
    node->children_ = {};
    node->viewRow_ = -1;
    node->text_ = node->key_ = QStringView();
    node->ownText_.clear();
    node->ownKey_.clear();
    node->image_.clear();
    free_.push_back(node);
}

void CatalogTreeModel::remove(TreeNode* node) {
    if (!node)
        return;
    takeOut(node);
    freeNode(node);
}

void CatalogTreeModel::setText(TreeNode* node, const QString& text) {
    if (!node || node->text_ == text)
        return;
    node->ownText_ = text;
    node->text_ = node->ownText_;
    const QModelIndex at = indexOf(node);
    if (at.isValid() && !building_)
        emit dataChanged(at, at, {Qt::DisplayRole});
}

bool CatalogTreeModel::sortsInPlace(const TreeNode* node, QStringView text) const {
    if (!node || node->row_ < 0)
        return false;
    const std::vector<TreeNode*>& level = node->parent_ ? node->parent_->children_ : roots_;
    const size_t row = size_t(node->row_);
    return (row == 0 || !TextLess(text, level[row - 1]->textView())) &&
           (row + 1 == level.size() || !TextLess(level[row + 1]->textView(), text));
}

namespace {

// Moves the node at `from` to `to`, the ones between one place towards `from`.
void MoveNode(std::vector<TreeNode*>& nodes, int from, int to) {
    const auto at = [&](int row) { return nodes.begin() + row; };
    if (to < from)
        std::rotate(at(to), at(from), at(from + 1));
    else
        std::rotate(at(from), at(from + 1), at(to + 1));
}

}  // namespace

bool CatalogTreeModel::moveInItsGroup(TreeNode* node, const QString& text) {
    TreeNode* group = node ? node->parent_ : nullptr;
    if (!group || building_ || viewRow(node) < 0)
        return false;
    node->ownText_ = text;
    node->text_ = node->ownText_;
    // Its place among the others, which stay sorted: before the first of a greater text.
    std::vector<TreeNode*>& level = group->children_;
    const auto less = [](const TreeNode* a, const TreeNode* b) {
        return TextLess(a->textView(), b->textView());
    };
    const auto at = level.begin() + node->row_;
    auto before = std::upper_bound(level.begin(), at, node, less);
    if (before == at)
        before = std::upper_bound(at + 1, level.end(), node, less);
    const int from = node->row_;
    const int to = int(before - level.begin()) - (before > at ? 1 : 0);
    std::vector<TreeNode*>* shown = inViewUnder(group);
    int viewFrom = from, viewTo = to;
    if (shown) {
        // Before the next listing in view that follows its new place.
        const auto next = std::find_if(before, level.end(), [&](const TreeNode* listing) {
            return listing != node && listing->viewRow_ >= 0;
        });
        viewFrom = node->viewRow_;
        viewTo = next == level.end() ? int(shown->size()) : (*next)->viewRow_;
        if (viewTo > viewFrom)
            --viewTo;
    }
    MoveNode(level, from, to);
    renumber(level, size_t(std::min(from, to)), size_t(std::max(from, to)) + 1);
    if (shown) {
        MoveNode(*shown, viewFrom, viewTo);
        renumberInView(*shown, size_t(std::min(viewFrom, viewTo)),
                       size_t(std::max(viewFrom, viewTo)) + 1);
    }
    tellMovedInGroup(group, viewFrom, viewTo);
    return true;
}

void CatalogTreeModel::tellMovedInGroup(const TreeNode* group, int from, int to) {
    const int first = std::min(from, to), last = std::max(from, to);
    const quintptr groupId = reinterpret_cast<quintptr>(group) | kListingMark;
    QModelIndexList before, after;
    for (const QModelIndex& index : persistentIndexList()) {
        const int row = index.row();
        if (index.internalId() != groupId || row < first || row > last)
            continue;
        before.append(index);
        const int now = row == from ? to : (to > from ? row - 1 : row + 1);
        after.append(indexFor(now, group, true));
    }
    changePersistentIndexList(before, after);
    // A row told on its own is drawn again alone, and a row out of sight not at all; a range
    // has the view draw every row it shows. Telling a row costs the view a microsecond or
    // two, drawing all it shows a few milliseconds.
    constexpr int kRowsToldOneByOne = 1000;
    if (last - first < kRowsToldOneByOne) {
        for (int row = first; row <= last; ++row) {
            const QModelIndex at = indexFor(row, group, true);
            emit dataChanged(at, at);
        }
    } else {
        emit dataChanged(indexFor(first, group, true), indexFor(last, group, true));
    }
}

void CatalogTreeModel::setImage(TreeNode* node, const QString& image) {
    if (!node || node->image_ == image)
        return;
    node->image_ = image;
    const QModelIndex at = indexOf(node);
    if (at.isValid() && !building_)
        emit dataChanged(at, at, {Qt::DecorationRole});
}

void CatalogTreeModel::clear() {
    beginResetModel();
    narrowed_ = false;
    inView_.clear();
    roots_.clear();
    // The nodes, their index and the texts they view are freed together on another thread
    // once the view has let go of them (the index and the nodes before the texts, as members
    // go): a million nodes are a few hundred blocks.
    struct Freed {
        std::vector<std::shared_ptr<const void>> texts;
        NodeStore store;
        KeyIndex byKey;
    };
    Freed freed{std::exchange(texts_, {}), std::exchange(store_, {}), std::exchange(byKey_, {})};
    free_.clear();
    sharedImages_.clear();  // no listing waits any more
    endResetModel();
    FreeInBackground(std::move(freed));
}

// Only an empty tree is built in one go; nodes added to a tree the view shows are put in
// their place one by one.
void CatalogTreeModel::beginBuild() {
    if (building_ || !roots_.empty())
        return;
    beginResetModel();
    building_ = true;
}

void CatalogTreeModel::endBuild() {
    if (!building_)
        return;
    // Groups whose nodes were made during the build (not waiting) are sorted side by side,
    // each by one thread, with a key buffer per range.
    std::vector<TreeNode*> made;
    for (TreeNode* group : roots_)
        if (!group->children_.empty())
            made.push_back(group);
    const int groups = int(made.size());
    ParallelFor(groups, RangeCount(groups, 2), [&made](int, int begin, int end) {
        std::vector<char16_t> keys;
        for (int i = begin; i < end; ++i) {
            SortLevel(made[size_t(i)]->children_, keys);
            renumber(made[size_t(i)]->children_, 0);
        }
    });
    std::vector<char16_t> keys;
    SortLevel(roots_, keys);
    renumber(roots_, 0);
    building_ = false;
    endResetModel();
}

// One change of layout: the view keeps its expanded groups and its selection through it
// (their persistent indexes are moved to the rows the nodes have now), and lays out only the
// rows in view. Listings that leave the view take their persistent indexes with them.
void CatalogTreeModel::narrow(const std::vector<char>& inView) {
    if (inView.empty() && !narrowed_)
        return;
    makeAllWaitingChildren();
    emit layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    std::vector<const TreeNode*> held;
    held.reserve(size_t(before.size()));
    for (const QModelIndex& index : before)
        held.push_back(node(index));
    narrowed_ = !inView.empty();
    inView_.clear();
    if (narrowed_) {
        size_t at = 0;
        for (TreeNode* group : roots_) {
            std::vector<TreeNode*>& shown = inView_[group];
            for (TreeNode* listing : group->children_) {
                const bool in = at >= inView.size() || inView[at];
                ++at;
                listing->viewRow_ = in ? int(shown.size()) : -1;
                if (in)
                    shown.push_back(listing);
            }
        }
    }
    QModelIndexList after;
    after.reserve(before.size());
    for (const TreeNode* node : held)
        after.append(indexOf(node));
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

// ---- The view ----

CatalogTree::CatalogTree(const ImageList* images, QWidget* parent)
    : QTreeView(parent), images_(images), nodes_(new CatalogTreeModel(images, this)) {
    setModel(nodes_);
    setHeaderHidden(true);
    setUniformRowHeights(true);  // lets the view lay out 100,000 rows without measuring
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new CachedTextDelegate(this));
    connect(this, &QTreeView::expanded, this,
            [this](const QModelIndex& index) { emit nodeExpanded(nodes_->node(index)); });
    connect(this, &QTreeView::collapsed, this,
            [this](const QModelIndex& index) { emit nodeCollapsed(nodes_->node(index)); });
    connect(nodes_, &CatalogTreeModel::aboutToFreeNode, this, [this](const TreeNode* node) {
        if (node == currentLeftOut_)
            currentLeftOut_ = nullptr;
    });
    connect(nodes_, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { currentLeftOut_ = nullptr; });
}

TreeNode* CatalogTree::currentNode() const {
    if (TreeNode* current = nodes_->node(currentIndex()))
        return current;
    return currentLeftOut_;
}

void CatalogTree::setCurrentNode(TreeNode* node) {
    const QModelIndex index = nodes_->indexOf(node);
    if (index.isValid()) {
        currentLeftOut_ = nullptr;
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        return;
    }
    // None, or a listing left out of view: the view has no current row then.
    TreeNode* before = currentNode();
    {
        const QScopedValueRollback keep(keepingCurrent_, true);
        selectionModel()->clear();
    }
    currentLeftOut_ = node && node->row() >= 0 ? node : nullptr;
    currentLeftOutSelected_ = true;
    if (currentLeftOut_ != before)
        emit currentNodeChanged(currentLeftOut_);
}

bool CatalogTree::isNodeSelected(const TreeNode* node) const {
    if (node && node == currentLeftOut_)
        return currentLeftOutSelected_;
    const QModelIndex index = nodes_->indexOf(node);
    return index.isValid() && selectionModel()->isSelected(index);
}

void CatalogTree::setNodeExpanded(TreeNode* node, bool expanded) {
    const QModelIndex index = nodes_->indexOf(node);
    if (index.isValid())
        setExpanded(index, expanded);
}

void CatalogTree::scrollToNode(const TreeNode* node) {
    const QModelIndex index = nodes_->indexOf(node);
    if (index.isValid())
        scrollTo(index);
    else if (node && node->row() >= 0 && node->parent())
        setNodeExpanded(node->parent(), true);  // left out of view: its group opens all the same
}

QRect CatalogTree::visualNodeRect(const TreeNode* node) const {
    return visualRect(nodes_->indexOf(node));
}

QRect CatalogTree::iconRect(const TreeNode* node) const {
    if (!node)
        return {};
    // The rectangle the tree's style gives the item's picture, laid out as the tree draws it.
    QStyleOptionViewItem option;
    option.initFrom(viewport());
    option.rect = visualNodeRect(node);
    option.features = QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasDisplay;
    if (images_)
        option.icon = images_->Icon(node->image());
    option.text = node->text();
    option.font = font();
    option.fontMetrics = QFontMetrics(font());
    option.decorationPosition = QStyleOptionViewItem::Left;
    option.decorationAlignment = Qt::AlignCenter;
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    const int side = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    option.decorationSize = iconSize().isValid() ? iconSize() : QSize(side, side);
    option.viewItemPosition = QStyleOptionViewItem::OnlyOne;
    return style()->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, this);
}

void CatalogTree::clearNodes() {
    setCurrentNode(nullptr);
    nodes_->clear();
}

void CatalogTree::narrow(const std::vector<char>& inView) {
    TreeNode* current = currentNode();
    const bool selected = current && isNodeSelected(current);
    const QScopedValueRollback keep(keepingCurrent_, true);
    nodes_->narrow(inView);
    // Groups are never left out of the model, so their expanded state stays with the view.
    for (int g = 0; g < topLevelNodeCount(); ++g) {
        const bool hide =
            nodes_->narrowed() && nodes_->rowCount(nodes_->indexOf(topLevelNode(g))) == 0;
        if (isRowHidden(g, QModelIndex()) != hide)
            setRowHidden(g, QModelIndex(), hide);
    }
    if (!current)
        return;
    const QModelIndex at = nodes_->indexOf(current);
    if (!at.isValid()) {
        currentLeftOut_ = current;
        currentLeftOutSelected_ = selected;
    } else if (current == currentLeftOut_) {
        currentLeftOut_ = nullptr;
        selectionModel()->setCurrentIndex(
            at, selected ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::NoUpdate);
    }
}

bool CatalogTree::leavesOutNodes() const {
    for (int g = 0; g < topLevelNodeCount(); ++g) {
        const TreeNode* group = topLevelNode(g);
        if (isRowHidden(g, QModelIndex()) ||
            nodes_->rowCount(nodes_->indexOf(group)) != group->childCount())
            return true;
    }
    return false;
}

void CatalogTree::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTreeView::currentChanged(current, previous);
    if (keepingCurrent_)
        return;
    // A row of the view made current takes over from a node left out of view.
    currentLeftOut_ = nullptr;
    emit currentNodeChanged(nodes_->node(current));
}

void CatalogTree::focusInEvent(QFocusEvent* event) {
    if (!currentLeftOut_) {
        QTreeView::focusInEvent(event);
        return;
    }
    // For want of a current row the view makes its first one current; the node left out of
    // view stays the current one instead.
    const QScopedValueRollback keep(keepingCurrent_, true);
    QTreeView::focusInEvent(event);
    if (currentIndex().isValid())
        selectionModel()->clearCurrentIndex();
}
