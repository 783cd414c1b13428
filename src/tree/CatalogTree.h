#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QTreeView>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "tree/KeyIndex.h"

class ImageList;

class CatalogTreeModel;

// One row of the catalog tree: a group (a year, a type) at the root, or a listing under one.
// The nodes live in the model's store, so a build of 100,000 listings makes no heap object
// per node. A node built with many others views its key and text in the build's text blocks
// (kept by the model), so clearing the tree frees a few blocks rather than 200,000 texts.
//
// A build leaves each group's listings waiting: their nodes are made, and sorted, when the
// group's children are first asked for (the user opens the group, a list reads it, a
// listing in it is looked up by key). Until then the group counts them as its children.
class TreeNode {
  public:
    QString text() const { return text_.toString(); }
    QStringView textView() const { return text_; }
    QString key() const { return key_.toString(); }
    QStringView keyView() const { return key_; }
    const QString& image() const { return image_; }
    TreeNode* parent() const { return parent_; }
    int childCount() const {
        return int(children_.size() + (waiting_ ? waiting_->listings.size() : 0));
    }
    TreeNode* child(int row) const {
        if (waiting_)
            makeWaitingChildren();
        return row >= 0 && row < childCount() ? children_[size_t(row)] : nullptr;
    }
    // The node's place among its parent's children, or among the groups at the root.
    int row() const { return row_; }
    // True while the group's listings wait for their nodes: child() makes them.
    bool childrenWaiting() const { return waiting_ != nullptr; }
    // Calls `visit(image)` for each child, made or waiting, without making any.
    template <typename Visit>
    void forEachChildImage(const Visit& visit) const;

  private:
    friend class CatalogTreeModel;
    // A listing of the group whose node is not made yet.
    struct WaitingListing {
        QStringView key;
        QStringView text;
        const QString* image;  // one of the model's shared images
    };
    struct Waiting {
        CatalogTreeModel* model;
        std::vector<WaitingListing> listings;  // in the order they were added
        size_t arriving = 0;                   // listings about to be added
    };
    void makeWaitingChildren() const;

    QStringView text_;
    QStringView key_;
    QString ownText_;  // the text, for a node made alone or renamed
    QString ownKey_;   // the key, for a node made alone
    QString image_;
    TreeNode* parent_ = nullptr;
    std::vector<TreeNode*> children_;
    // The listings waiting for their nodes; while there are any, children_ is empty.
    std::unique_ptr<Waiting> waiting_;
    int row_ = -1;  // -1 while the node is not in the tree
    // A listing's row among its group's listings in view while the tree is narrowed (see
    // CatalogTreeModel::narrow); -1 while it is left out.
    int viewRow_ = -1;
};

template <typename Visit>
void TreeNode::forEachChildImage(const Visit& visit) const {
    for (const TreeNode* child : children_)
        visit(child->image_);
    if (waiting_)
        for (const WaitingListing& listing : waiting_->listings)
            visit(*listing.image);
}

// The nodes of the catalog tree for a QTreeView. Levels are kept in the order of their texts
// compared without regard to letter case: years (digits) before the named groups, listings
// in date order.
class CatalogTreeModel : public QAbstractItemModel {
    Q_OBJECT
  public:
    static constexpr int KeyRole = Qt::UserRole;
    static constexpr int ImageRole = Qt::UserRole + 1;

    CatalogTreeModel(const ImageList* images, QObject* parent);
    ~CatalogTreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    TreeNode* node(const QModelIndex& index) const;
    QModelIndex indexOf(const TreeNode* node) const;
    int topLevelCount() const { return int(roots_.size()); }
    TreeNode* topLevel(int row) const {
        return row >= 0 && row < topLevelCount() ? roots_[size_t(row)] : nullptr;
    }

    // The node of that key, not yet removed; null when there is none. A listing waiting in
    // its group gets its node (with the group's other listings).
    TreeNode* findNode(QStringView key) const;
    // True when the tree shows a listing of that key, its node made or waiting. Makes no
    // node, so threads may ask side by side while nothing changes the tree.
    bool hasListing(QStringView key) const;
    // A new node, not yet in the tree, keeping its own key and text. Null when a node of
    // that key exists: keys are unique.
    TreeNode* makeNode(const QString& key, const QString& text, const QString& image);
    // The same, viewing its key and text in blocks handed to `keepTexts`.
    TreeNode* makeNodeOfViews(QStringView key, QStringView text, const QString& image);
    // Room for this many more nodes in the index of keys.
    void reserve(int count) { byKey_.reserve(count); }
    // Keeps the blocks that nodes view until the tree is cleared.
    void keepTexts(std::shared_ptr<const void> blocks);
    // Puts a node that is not in the tree under `parent` (null: among the groups) in its
    // sorted place; during a build it only joins its level, sorted when the build ends.
    void place(TreeNode* parent, TreeNode* node);
    // A listing under `group` whose key and text view blocks handed to `keepTexts`. During a
    // build it waits in its group for its node (see TreeNode); otherwise its node is made
    // and placed at once. False, and nothing added, when a node of that key exists.
    bool addListingOfViews(TreeNode* group, QStringView key, QStringView text,
                           const QString& image);
    // The model's copy of an image name, kept until the tree is cleared: the listings
    // waiting for their nodes point to it, and so are filled without a count of the name's
    // users going up for each (which threads filling side by side would wait on).
    const QString* sharedImage(const QString& image);
    // A listing for addListingsOfViews.
    struct ListingOfViews {
        TreeNode* group;
        QStringView key;
        size_t keyHash;  // ListingKeyHash(key)
        QStringView text;
        const QString* image;  // one of sharedImage()'s
    };
    // Listings in runs, the runs in order: what the threads of a build found side by side.
    using ListingRuns = std::vector<std::vector<ListingOfViews>>;
    // Adds the listings in their order, as addListingOfViews would one by one, and gives for
    // each whether it was added (in their order, run after run). During a build the keys
    // are entered and the groups' lists filled on every core at once.
    std::vector<char> addListingsOfViews(const ListingRuns& runs);
    // Takes the node out of the tree, keeping it (and its children) for `place`.
    void takeOut(TreeNode* node);
    // Takes the node out of the tree and frees it with its children.
    void remove(TreeNode* node);
    void setText(TreeNode* node, const QString& text);
    // True when the node, given that text, still sorts where it is among its level's nodes.
    bool sortsInPlace(const TreeNode* node, QStringView text) const;
    // Gives a listing in view a new text and moves it among its group's listings to where
    // the text sorts (after those of equal text, as `place` puts it). Only the rows between
    // its old place and its new one change for the view; taking the node out and in again
    // would have the view lay out every row of the open groups and draw every row it shows.
    // False, and nothing changed, for a node that is no listing in view.
    bool moveInItsGroup(TreeNode* node, const QString& text);
    void setImage(TreeNode* node, const QString& image);
    void clear();

    // A build fills an empty tree in one model reset: nodes join their level as they come,
    // and each level is sorted once when the build ends. The view sees nothing in between.
    void beginBuild();
    void endBuild();
    bool building() const { return building_; }

    // Narrows what the view is shown to some of the listings (the children of the groups at
    // the root): `inView` tells for each listing, in tree order (the groups in their order,
    // each one's listings in theirs), whether the view shows it. The others are left out of
    // the model's rows, so the view neither lays them out nor keeps any state for them; the
    // nodes, their rows and keys stay as they are, and so does everything that walks them.
    // A listing placed while the tree is narrowed is in view. Empty: every listing again.
    void narrow(const std::vector<char>& inView);
    bool narrowed() const { return narrowed_; }
    // False for a listing the narrowing leaves out of view.
    bool inView(const TreeNode* node) const { return viewRow(node) >= 0; }
    // Makes the nodes of every group's waiting listings, the groups side by side, for
    // whoever reads them all. Changes nothing the tree shows.
    void makeAllWaitingChildren();

  signals:
    // While the tree is narrowed: the node leaves the tree for good (a node left out of view
    // may be held as the current one).
    void aboutToFreeNode(const TreeNode* node);

  private:
    friend class TreeNode;
    // Puts each listing that is not `taken` at the end of its group's waiting listings, in
    // their order, and marks it `added` (`starts`: the index of each run's first listing).
    void addToWaitingLists(const ListingRuns& runs, const std::vector<size_t>& starts,
                           const std::vector<char>& taken, std::vector<char>& added);
    // Makes the nodes of the group's waiting listings, in its sorted order.
    void makeWaitingChildren(TreeNode* group);
    // Gives `node` the waiting listing's key, text and image, under `group`.
    static void makeListingNode(TreeNode* node, const TreeNode::WaitingListing& listing,
                                TreeNode* group);

    std::vector<TreeNode*>& levelOf(TreeNode* parent) {
        return parent ? parent->children_ : roots_;
    }
    void insertSorted(TreeNode* parent, TreeNode* node);
    void freeNode(TreeNode* node);
    TreeNode* newNode(QStringView key, const QString& image);
    TreeNode* storeNode();
    // The rows from `from` up to `end` (the level's end when past it) say where they are.
    static void renumber(std::vector<TreeNode*>& level, size_t from, size_t end = SIZE_MAX);
    static void renumberInView(std::vector<TreeNode*>& listings, size_t from,
                               size_t end = SIZE_MAX);
    // The index of the view's row `row` of a group at the root (`owner` the group), or of a
    // listing (`owner` its group).
    QModelIndex indexFor(int row, const TreeNode* owner, bool listing) const;
    // After a listing in view moved from the view's row `from` to `to` of its group: the
    // persistent indexes of the rows between follow their listings, and the view is told of
    // those rows' new data.
    void tellMovedInGroup(const TreeNode* group, int from, int to);
    // The node's row for the view: its row, or its place among the listings in view.
    int viewRow(const TreeNode* node) const;
    // True while the tree is narrowed, for the children of a group at the root.
    bool narrowsUnder(const TreeNode* parent) const;
    // The listings in view under the group while the tree is narrowed; null when every child
    // of `parent` is (not narrowed, or not a group at the root).
    const std::vector<TreeNode*>* inViewUnder(const TreeNode* parent) const;
    std::vector<TreeNode*>* inViewUnder(const TreeNode* parent);
    // A group placed at the root while the tree is narrowed shows its listings.
    void showEveryListingOf(TreeNode* group);

    const ImageList* images_;
    // Every node, in blocks that grow to a few thousand nodes: addresses stay put as it grows,
    // and a million nodes take a few hundred allocations (a std::deque took one for every
    // three nodes).
    struct NodeStore {
        // `count` nodes side by side, made on every core when they are many.
        struct Block {
            explicit Block(size_t count);
            ~Block();
            Block(const Block&) = delete;
            Block& operator=(const Block&) = delete;
            TreeNode* nodes;
            size_t count;
        };
        std::vector<std::unique_ptr<Block>> blocks;
        size_t used = 0;  // in the last block
        TreeNode* make();
        // `count` new nodes in a row.
        TreeNode* make(size_t count);
    };
    NodeStore store_;
    std::vector<std::shared_ptr<const void>> texts_;  // what the nodes' views point into
    std::deque<QString> sharedImages_;                // the waiting listings' images
    std::vector<TreeNode*> free_;   // slots of removed nodes, made into new ones first
    std::vector<TreeNode*> roots_;  // the groups at the root, sorted
    // Its keys view the nodes' own. A waiting listing's key leads to its group.
    KeyIndex byKey_;
    bool building_ = false;
    bool narrowed_ = false;
    // While narrowed: each group at the root, with its listings in view in their order.
    QHash<const TreeNode*, std::vector<TreeNode*>> inView_;
};

// The catalog tree as the main window shows it: a QTreeView over a CatalogTreeModel, with
// the node-level calls the window and its lists need. Its signals are its own, so blocking
// the view's signals keeps a programmatic change of the current node from the panel.
class CatalogTree : public QTreeView {
    Q_OBJECT
  public:
    explicit CatalogTree(const ImageList* images, QWidget* parent = nullptr);

    CatalogTreeModel& nodes() const { return *nodes_; }
    // The pictures of the nodes; null for a tree without pictures.
    const ImageList* images() const { return images_; }
    int topLevelNodeCount() const { return nodes_->topLevelCount(); }
    TreeNode* topLevelNode(int row) const { return nodes_->topLevel(row); }
    // The current node; one that the filter box leaves out of view stays current (and
    // selected, if it was) until another becomes current.
    TreeNode* currentNode() const;
    // Makes the node current and selected (null: none), also one left out of view.
    void setCurrentNode(TreeNode* node);
    bool isNodeSelected(const TreeNode* node) const;
    void setNodeExpanded(TreeNode* node, bool expanded);
    void scrollToNode(const TreeNode* node);
    QRect visualNodeRect(const TreeNode* node) const;
    // Where the node's picture is drawn, in the viewport; empty for no node.
    QRect iconRect(const TreeNode* node) const;
    // Removes every node.
    void clearNodes();
    // Shows only the listings `inView` tells (as CatalogTreeModel::narrow does) and the
    // groups that keep one of them; empty: the whole tree. The expanded groups and the
    // current node stay as they are.
    void narrow(const std::vector<char>& inView);
    // True when the filter box leaves a node out of view: a listing or a group.
    bool leavesOutNodes() const;
    // Each listing node the tree shows, in tree order (the groups at the root, their listings
    // under them); the ones the filter box leaves out are not visited.
    template <typename Visit>
    void forEachShownListing(Visit&& visit) const {
        nodes_->makeAllWaitingChildren();
        for (int g = 0; g < topLevelNodeCount(); ++g) {
            if (isRowHidden(g, QModelIndex()))
                continue;
            const TreeNode* group = topLevelNode(g);
            for (int c = 0; c < group->childCount(); ++c)
                if (const TreeNode* listing = group->child(c); nodes_->inView(listing))
                    visit(listing);
        }
    }

  signals:
    void currentNodeChanged(TreeNode* current);
    void nodeExpanded(TreeNode* node);
    void nodeCollapsed(TreeNode* node);

  protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void focusInEvent(QFocusEvent* event) override;

  private:
    const ImageList* images_;
    CatalogTreeModel* nodes_;
    // The current node while the filter box leaves it out of view (the view has none then),
    // and whether it is selected.
    TreeNode* currentLeftOut_ = nullptr;
    bool currentLeftOutSelected_ = false;
    // True while the tree changes the view's current node for the sake of its own state:
    // the node is the same, so the window is not told.
    bool keepingCurrent_ = false;
};
