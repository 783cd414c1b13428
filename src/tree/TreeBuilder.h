#pragma once

#include <QHash>
#include <QString>
#include <QVector>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <utility>
#include <vector>

#include "tree/CatalogTree.h"

class Dialogs;
class FormatRegistry;
struct ListingSummary;
class ListingSummaries;
enum class ViewFilter;

// Builds the catalog tree from the listings: a group node per year of concerts and per other
// type, a listing node under its group, shown when its type is shown and it passes the view
// filter. A build of the whole catalog reads each listing once and costs O(1) per listing.
class TreeBuilder {
  public:
    // The view options the build follows, asked for at the start of each build or addition.
    struct Options {
        // The "Types to Show" ticks of the six built-in types, in their menu order.
        std::array<bool, 6> builtInShown{};
        ViewFilter filter{};
        bool showWrongDate = true;
        bool yearTotals = true;
    };
    struct Rules {
        std::function<Options()> options;
        // True when listings of this catalog-defined type are shown; a type the catalog does
        // not list yet is added to its types here.
        std::function<bool(const QString& typeName)> typeShown;
    };

    TreeBuilder(CatalogTree& tree, FormatRegistry& formats, Dialogs& dialogs, Rules rules);

    // Empties the tree.
    void clear();
    // Adds the listings to the tree. The groups are sorted at the end; each group's listings
    // wait for their nodes until the group is opened or read (CatalogTree's model). What a
    // listing meets is met here, in document order: a missing or repeated ID, a type the
    // catalog does not list yet, a format not known yet. `summaries`, when given, are those
    // of `items` (read ahead).
    void build(const QVector<pugi::xml_node>& items,
               std::shared_ptr<const ListingSummaries> summaries = nullptr);
    // Adds one listing in its sorted place; null when it is not shown.
    TreeNode* add(pugi::xml_node item);
    // The key of the listing's group, the group made when missing; empty when its type is
    // not shown.
    QString groupKey(pugi::xml_node item);
    // Puts the listing's node under the group and text its values now call for. A listing
    // whose type is no longer shown stays where it is until the next build.
    void replace(TreeNode* node, pugi::xml_node item);
    // The listing of that node left the catalog.
    void removeListing(TreeNode* node);
    // The group's text with its totals "( lossless / other / all )", when totals are shown.
    void addYearCount(TreeNode* group);
    // Every group with (or without) its totals.
    void showYearTotals(bool on);
    // The listings the tree shows.
    int shownCount() const { return shownCount_; }

  private:
    struct BuildMemo;
    TreeNode* addSummary(const ListingSummary& listing);
    // After a build: one message naming the listings it left out for their IDs.
    void reportSkippedListings();
    CatalogTreeModel::ListingRuns shownInBuild(const ListingSummaries& summaries, BuildMemo& memo);
    std::optional<CatalogTreeModel::ListingOfViews> shownInBuild(const ListingSummary& listing,
                                                                 BuildMemo& memo);
    TreeNode* groupInBuild(const ListingSummary& listing, BuildMemo& memo);
    QString verifyParentNode(const ListingSummary& listing, TreeNode** groupNode);
    TreeNode* addNode(const QString& key, const QString& text, const QString& image,
                      TreeNode* parent);

    CatalogTree& tree_;
    FormatRegistry& formats_;
    Dialogs& dialogs_;
    Rules rules_;
    Options options_;
    int shownCount_ = 0;
    // The key of the group that a move of the current listing opened, to be closed when the
    // listing moves on; empty when the group was open already.
    QString openedOnTheWay_;
    // Listings a build left out, without an ID or with the ID of one already shown, counted
    // for one message at its end.
    QStringList duplicateIds_;
    int skippedDuplicates_ = 0;
    int withoutId_ = 0;
    // The key and text of each year's group, made once.
    QHash<qint64, std::pair<QString, QString>> yearGroups_;
    // The format names met by the build, one text each, shared by their listings.
    QVector<QString> formatTexts_;
};
