#include "tree/TreeBuilder.h"

#include <QScopeGuard>
#include <QSet>
#include <QSignalBlocker>
#include <array>
#include <deque>
#include <optional>

#include "catalog/ListingSummary.h"
#include "catalog/modXMLSubs.h"
#include "formats/FormatRegistry.h"
#include "support/ErrorReport.h"
#include "support/FreeInBackground.h"
#include "support/ParallelFor.h"
#include "support/modGlobalUi.h"
#include "tree/CatalogTree.h"

namespace {
const char* const kModule = "frm";
// What addYearCount puts between a group's name and its counts.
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

// Values by where their text lies: the summaries of one run share the view of each format
// and type name, so most listings find theirs without a look at the text.
template <typename Value>
class ByPlace {
  public:
    const Value* find(QStringView text) const {
        const Slot& slot = slots_[index(text)];
        return slot.data == text.data() && slot.size == text.size() ? &slot.value : nullptr;
    }
    void remember(QStringView text, Value value) {
        slots_[index(text)] = {text.data(), text.size(), value};
    }

  private:
    static constexpr int kBits = 10;
    struct Slot {
        const QChar* data = nullptr;
        qsizetype size = -1;
        Value value{};
    };
    static size_t index(QStringView text) {
        const quint64 place =
            quint64(reinterpret_cast<quintptr>(text.data())) + quint64(text.size());
        return size_t((place * 0x9e3779b97f4a7c15u) >> (64 - kBits));
    }
    std::array<Slot, size_t(1) << kBits> slots_;
};

// Small numbers for the few texts (type and format names) that a range of listings meets:
// found by where the text lies, as the listings of a run share their views, or by the text.
class TextNumbers {
  public:
    int of(QStringView text) {
        if (const int* known = byPlace_.find(text))
            return *known;
        auto found = byText_.constFind(text);
        if (found == byText_.constEnd())
            found = byText_.insert(text, int(byText_.size()));
        byPlace_.remember(text, *found);
        return *found;
    }

  private:
    ByPlace<int> byPlace_;
    QHash<QStringView, int> byText_;
};

// What a listing with an ID meets in a build depends on nothing else: its group (built-in
// type, the year for a concert, its own type), its format and whether its date is wrong.
struct Sighting {
    qint64 year;
    int group;
    int format;
    bool wrongDated;
    bool operator==(const Sighting& other) const {
        return year == other.year && group == other.group && format == other.format &&
               wrongDated == other.wrongDated;
    }
};
size_t qHash(const Sighting& s, size_t seed) {
    return qHashMulti(seed, s.year, s.group, s.format, s.wrongDated);
}

}  // namespace

// What a build finds out once and uses for every listing after it: the group of each year
// and type (null: not shown) and each format's picture and lossless flag. Asked of the
// registry the first time a listing needs them, as each listing would ask.
struct TreeBuilder::BuildMemo {
    std::array<std::optional<TreeNode*>, 6> builtIn;  // the groups of the built-in types
    QHash<qint64, TreeNode*> years;                   // the concerts' groups
    QHash<QStringView, TreeNode*> types;              // the catalog's own types
    ByPlace<TreeNode*> typesByPlace;
    struct Format {
        QString text;
        const QString* image = nullptr;  // one of the tree's shared images
        std::optional<int> losslessFlag;
    };
    const QString* wrongDateImage = nullptr;
    std::deque<Format> formats;  // addresses stay put: lookups keep them
    ByPlace<Format*> formatsByPlace;

    // The format as the build knows it so far; null when no listing has asked for it. Only
    // reads, so threads may ask side by side.
    const Format* knownFormat(QStringView text) const {
        if (Format* const* known = formatsByPlace.find(text))
            return *known;
        for (const Format& known : formats)
            if (known.text == text)
                return &known;
        return nullptr;
    }

    // What one thread looked up in the memo, remembered by where the texts lie.
    struct Lookups {
        ByPlace<TreeNode*> typeGroups;
        ByPlace<const Format*> formats;
    };
    // The listing as the tree shows it, from what the build found for listings of its kind
    // before; nothing when it is not shown, or when the build found nothing for its kind.
    std::optional<CatalogTreeModel::ListingOfViews> known(const ListingSummary& listing,
                                                          const Options& options,
                                                          Lookups& lookups) const {
        TreeNode* group = nullptr;
        if (listing.builtInType == 1) {
            group = options.builtInShown[1] ? years.value(listing.year) : nullptr;
        } else if (listing.builtInType >= 0) {
            group = builtIn[size_t(listing.builtInType)].value_or(nullptr);
        } else if (TreeNode* const* seen = lookups.typeGroups.find(listing.type)) {
            group = *seen;
        } else {
            group = types.value(listing.type);
            lookups.typeGroups.remember(listing.type, group);
        }
        if (!group)
            return std::nullopt;
        const Format* format = nullptr;
        if (const Format* const* seen = lookups.formats.find(listing.format)) {
            format = *seen;
        } else {
            format = knownFormat(listing.format);
            lookups.formats.remember(listing.format, format);
        }
        if (!format)
            return std::nullopt;
        const QString* image = listing.wrongDated ? wrongDateImage : format->image;
        bool flagKnown = true;
        const bool passes =
            ListingPassesFilter(options.filter, options.showWrongDate, listing.wrongDated, [&] {
                flagKnown = format->losslessFlag.has_value();
                return format->losslessFlag.value_or(LosslessFlag::NotClassified);
            });
        if (!image || !passes || !flagKnown)
            return std::nullopt;
        return CatalogTreeModel::ListingOfViews{group, listing.key, listing.keyHash, listing.name,
                                                image};
    }

    Format& format(QStringView text) {
        if (Format* const* known = formatsByPlace.find(text))
            return **known;
        Format* found = nullptr;
        for (Format& known : formats)
            if (known.text == text) {
                found = &known;
                break;
            }
        if (!found)
            found = &formats.emplace_back(Format{text.toString(), nullptr, std::nullopt});
        formatsByPlace.remember(text, found);
        return *found;
    }
};

TreeBuilder::TreeBuilder(CatalogTree& tree, FormatRegistry& formats, Dialogs& dialogs, Rules rules)
    : tree_(tree), formats_(formats), dialogs_(dialogs), rules_(std::move(rules)) {}

void TreeBuilder::clear() {
    openedOnTheWay_.clear();
    tree_.clearNodes();
    shownCount_ = 0;
}

void TreeBuilder::build(const QVector<pugi::xml_node>& items,
                        std::shared_ptr<const ListingSummaries> summaries) {
    options_ = rules_.options();
    duplicateIds_.clear();
    skippedDuplicates_ = withoutId_ = 0;
    Guarded(dialogs_, kModule, "LoadShowList", [&] {
        // A build of an empty tree sorts each level once, when it ends: inserting each node
        // in its place while the view watches would cost far more than the build itself.
        const bool outermost = !tree_.nodes().building();
        if (outermost) {
            tree_.nodes().reserve(items.size() + 100);
            tree_.nodes().beginBuild();
        }
        const auto flush = qScopeGuard([&] {
            if (outermost)
                tree_.nodes().endBuild();
        });
        if (!summaries || summaries->size() != items.size())
            summaries = std::make_shared<const ListingSummaries>(items);
        tree_.nodes().keepTexts(summaries->texts());
        BuildMemo memo;
        memo.wrongDateImage = tree_.nodes().sharedImage(QStringLiteral("WrongDate"));
        CatalogTreeModel::ListingRuns shown = shownInBuild(*summaries, memo);
        // The keys are checked all at once; the first listing of an ID is the one shown.
        const std::vector<char> added = tree_.nodes().addListingsOfViews(shown);
        size_t i = 0;
        for (const std::vector<CatalogTreeModel::ListingOfViews>& run : shown)
            for (const CatalogTreeModel::ListingOfViews& listing : run) {
                if (added[i++]) {
                    ++shownCount_;
                    continue;
                }
                duplicateIds_ << listing.key.mid(1).toString();  // named after the build
                ++skippedDuplicates_;
            }
        FreeInBackground(std::move(shown));
    });
    // The summaries of a million listings are a few hundred blocks: another thread frees
    // them, once the caller has let go of its share.
    FreeInBackground(std::move(summaries));
    reportSkippedListings();
}

void TreeBuilder::reportSkippedListings() {
    QStringList lines;
    if (skippedDuplicates_ > 0) {
        duplicateIds_.removeDuplicates();  // an ID used three times is named once
        constexpr int kNamed = 10;
        QString ids = duplicateIds_.mid(0, kNamed).join(QStringLiteral(", "));
        if (duplicateIds_.size() > kNamed)
            ids += QStringLiteral(" and %1 more").arg(duplicateIds_.size() - kNamed);
        lines << (skippedDuplicates_ == 1
                      ? QStringLiteral("1 listing is not shown because its ID is already used by "
                                       "another listing: %1.")
                            .arg(ids)
                      : QStringLiteral("%1 listings are not shown because their IDs are already "
                                       "used by other listings: %2.")
                            .arg(skippedDuplicates_)
                            .arg(ids));
    }
    if (withoutId_ > 0)
        lines << (withoutId_ == 1 ? QStringLiteral("1 listing is not shown because it has no ID.")
                                  : QStringLiteral("%1 listings are not shown because they have "
                                                   "no ID.")
                                        .arg(withoutId_));
    if (!lines.isEmpty())
        dialogs_.message(lines.join(QStringLiteral("\r\n\r\n")),
                         QStringLiteral("Listings not shown"), MsgButtons::OK,
                         MsgIcon::Exclamation);
}

// The listings the tree shows, in document order. Read one by one on the window's thread, a
// million listings took 40 to 60 ms, waiting on memory for most of it; here ranges of them
// are read side by side. What a listing meets (its group made, a format's questions) is met
// in document order first: the first listing of each kind in each range (see Sighting)
// goes through the build as it would in turn, and every listing of a kind met before it
// meets nothing new. The ranges then take what the build found for their listings.
CatalogTreeModel::ListingRuns TreeBuilder::shownInBuild(const ListingSummaries& summaries,
                                                        BuildMemo& memo) {
    const int count = summaries.size();
    const int ranges = RangeCount(count, 16384);
    std::vector<std::vector<int>> firsts(static_cast<size_t>(ranges));
    ParallelFor(count, ranges, [&](int range, int begin, int end) {
        TextNumbers types, formats;
        QSet<Sighting> seen;
        summaries.forEachIn(begin, end, [&](int i, const ListingSummary& listing) {
            if (listing.key.isEmpty())
                return;
            const int group = listing.builtInType >= 0
                                  ? listing.builtInType
                                  : int(std::size(kBuiltInTypes)) + types.of(listing.type);
            const qsizetype before = seen.size();
            seen.insert({listing.builtInType == 1 ? listing.year : 0, group,
                         formats.of(listing.format), listing.wrongDated});
            if (seen.size() != before)
                firsts[size_t(range)].push_back(i);
        });
    });
    for (const std::vector<int>& range : firsts)
        for (const int i : range)
            shownInBuild(summaries[i], memo);  // for what it meets; its listing is taken below

    CatalogTreeModel::ListingRuns shown(static_cast<size_t>(ranges));
    std::vector<int> withoutId(static_cast<size_t>(ranges), 0);
    ParallelFor(count, ranges, [&](int range, int begin, int end) {
        std::vector<CatalogTreeModel::ListingOfViews>& mine = shown[size_t(range)];
        mine.reserve(size_t(end - begin));
        BuildMemo::Lookups lookups;
        int skipped = 0;
        summaries.forEachIn(begin, end, [&](int, const ListingSummary& listing) {
            if (listing.key.isEmpty()) {
                ++skipped;
                return;
            }
            if (const std::optional<CatalogTreeModel::ListingOfViews> listed =
                    memo.known(listing, options_, lookups))
                mine.push_back(*listed);
        });
        withoutId[size_t(range)] = skipped;
    });
    for (const int skipped : withoutId)
        withoutId_ += skipped;
    return shown;
}

// The listing as the tree shows it, with its group; nothing when it is not shown.
std::optional<CatalogTreeModel::ListingOfViews> TreeBuilder::shownInBuild(
    const ListingSummary& listing, BuildMemo& memo) {
    using Shown = std::optional<CatalogTreeModel::ListingOfViews>;
    return Guarded(dialogs_, kModule, "AddShowToTree", Shown(), [&]() -> Shown {
        if (listing.key.isEmpty()) {
            ++withoutId_;  // named after the build
            return std::nullopt;
        }
        TreeNode* group = groupInBuild(listing, memo);
        if (!group)
            return std::nullopt;
        BuildMemo::Format& format = memo.format(listing.format);
        if (!listing.wrongDated && !format.image)
            format.image =
                tree_.nodes().sharedImage(formats_.GetListingImageKey(format.text, false));
        const auto losslessFlag = [&] {
            if (!format.losslessFlag)
                format.losslessFlag = formats_.GetLosslessFlag(format.text);
            return *format.losslessFlag;
        };
        if (!ListingPassesFilter(options_.filter, options_.showWrongDate, listing.wrongDated,
                                 losslessFlag))
            return std::nullopt;
        return CatalogTreeModel::ListingOfViews{
            group, listing.key, listing.keyHash, listing.name,
            listing.wrongDated ? memo.wrongDateImage : format.image};
    });
}

// The listing's group as verifyParentNode finds it, found out once per year and type.
TreeNode* TreeBuilder::groupInBuild(const ListingSummary& listing, BuildMemo& memo) {
    const auto find = [&] {
        TreeNode* group = nullptr;
        verifyParentNode(listing, &group);
        return group;
    };
    if (listing.builtInType == 1) {
        if (!options_.builtInShown[1])
            return nullptr;
        auto known = memo.years.constFind(listing.year);
        if (known == memo.years.constEnd())
            known = memo.years.insert(listing.year, find());
        return *known;
    }
    if (listing.builtInType >= 0) {
        std::optional<TreeNode*>& known = memo.builtIn[size_t(listing.builtInType)];
        if (!known)
            known = find();
        return *known;
    }
    if (TreeNode* const* known = memo.typesByPlace.find(listing.type))
        return *known;
    auto known = memo.types.constFind(listing.type);
    if (known == memo.types.constEnd())
        known = memo.types.insert(listing.type, find());
    memo.typesByPlace.remember(listing.type, *known);
    return *known;
}

TreeNode* TreeBuilder::add(pugi::xml_node item) {
    options_ = rules_.options();
    const ListingSummaries summary({item});
    tree_.nodes().keepTexts(summary.texts());
    return addSummary(summary[0]);
}

QString TreeBuilder::groupKey(pugi::xml_node item) {
    options_ = rules_.options();
    const ListingSummaries summary({item});
    return verifyParentNode(summary[0], nullptr);
}

TreeNode* TreeBuilder::addSummary(const ListingSummary& listing) {
    const auto add = [&]() -> TreeNode* {
        if (listing.key.isEmpty())
            throw AppError(ErrorNumber::InvalidArgument, QStringLiteral("The listing has no ID."));
        TreeNode* group = nullptr;
        if (verifyParentNode(listing, &group).isEmpty())
            return nullptr;

        const QString format = SharedText(listing.format, formatTexts_);
        const QString wrongDate = listing.wrongDate.toString();
        const QString image = IsWrongDateText(wrongDate)
                                  ? QStringLiteral("WrongDate")
                                  : formats_.GetListingImageKey(format, false);
        if (!ListingPassesFilter(formats_, options_.filter, options_.showWrongDate, format,
                                 wrongDate))
            return nullptr;

        TreeNode* node = tree_.nodes().makeNodeOfViews(listing.key, listing.name, image);
        if (!node)
            throw StandardError(ErrorNumber::DuplicateKey);
        tree_.nodes().place(group, node);
        ++shownCount_;
        return node;
    };
    return Guarded(dialogs_, kModule, "AddShowToTree", static_cast<TreeNode*>(nullptr), add);
}

QString TreeBuilder::verifyParentNode(const ListingSummary& listing, TreeNode** groupNode) {
    QString key, text, image;
    if (const BuiltInGroup* builtIn = FindBuiltInGroup(listing.type)) {
        if (!options_.builtInShown[size_t(builtIn->entry)])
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
        if (!rules_.typeShown(type))
            return {};
        key = text = type;
        image = QStringLiteral("Closed");
    }
    TreeNode* group = addNode(key, text, image, nullptr);
    if (groupNode)
        *groupNode = group;
    return key;
}

TreeNode* TreeBuilder::addNode(const QString& key, const QString& text, const QString& image,
                               TreeNode* parent) {
    if (TreeNode* existing = tree_.nodes().findNode(key))
        return existing;
    TreeNode* node = tree_.nodes().makeNode(key, text, image);
    tree_.nodes().place(parent, node);
    return node;
}

void TreeBuilder::replace(TreeNode* node, pugi::xml_node item) {
    const QString name = DisplayName(item);
    const bool renamed = node->text() != name;
    const QString key = groupKey(item);
    TreeNode* oldGroup = node->parent();
    if (key.isEmpty() || !oldGroup) {
        tree_.nodes().setText(node, name);
        return;
    }
    TreeNode* newGroup = tree_.nodes().findNode(key);
    if (newGroup == oldGroup && (!renamed || tree_.nodes().sortsInPlace(node, name))) {
        // A new text in the same place is one row to draw again; taking the node out and in
        // would have the view lay out and draw every row it shows.
        tree_.nodes().setText(node, name);
        return;
    }
    const bool wasCurrent = tree_.currentNode() == node;
    if (newGroup == oldGroup && tree_.nodes().moveInItsGroup(node, name)) {
        if (wasCurrent)
            tree_.scrollToNode(node);
        return;
    }
    const bool moved = newGroup != oldGroup;
    const bool newGroupWasOpen = tree_.isExpanded(tree_.nodes().indexOf(newGroup));
    // A group opened only to show the listing on its way closes once the listing moves on:
    // typing a year passes through the groups of the years the box proposes.
    if (moved && !openedOnTheWay_.isEmpty() && oldGroup->keyView() == openedOnTheWay_)
        tree_.setNodeExpanded(oldGroup, false);
    {
        const QSignalBlocker quiet(tree_);
        tree_.nodes().takeOut(node);
        tree_.nodes().setText(node, name);  // out of the tree: placed by its new text
        tree_.nodes().place(newGroup, node);
        if (newGroup != oldGroup && oldGroup->childCount() == 0)
            tree_.nodes().remove(oldGroup);
        if (wasCurrent)
            tree_.setCurrentNode(node);
    }
    if (wasCurrent) {
        tree_.scrollToNode(node);  // opens its group
        if (moved)
            openedOnTheWay_ = newGroupWasOpen ? QString() : newGroup->key();
    }
}

void TreeBuilder::removeListing(TreeNode* node) {
    --shownCount_;
    if (node)
        tree_.nodes().remove(node);
}

void TreeBuilder::addYearCount(TreeNode* group) {
    if (!group || !rules_.options().yearTotals)
        return;
    Guarded(dialogs_, kModule, "AddYearCount", [&] {
        // Listings by image first, so each format is looked up once per group. A group's
        // listings share the few image texts of the build, so most are found by their data
        // alone, without a comparison of texts.
        struct ImageCount {
            QString image;
            int count;
        };
        std::vector<ImageCount> byImage;
        const auto count = [&byImage](const QString& image) {
            for (ImageCount& known : byImage)
                if (known.image.constData() == image.constData()) {
                    ++known.count;
                    return;
                }
            for (ImageCount& known : byImage)
                if (known.image == image) {
                    ++known.count;
                    return;
                }
            byImage.push_back({image, 1});
        };
        group->forEachChildImage(count);
        int lossless = 0, other = 0, total = 0;
        for (const ImageCount& known : byImage) {
            const QString& image = known.image;
            if (image == QLatin1String("WrongDate"))
                continue;
            total += known.count;
            if (!FormatRegistry::IsFormatImageKey(image))
                continue;
            const QString format = FormatRegistry::FormatNameFromImageKey(image);
            if (formats_.GetLosslessFlag(format) == LosslessFlag::Lossless)
                lossless += known.count;
            else
                other += known.count;
        }
        QString text = group->text();
        const int cut = text.indexOf(kTotalsSeparator);
        if (cut >= 0)
            text.truncate(cut);
        tree_.nodes().setText(
            group, text + kTotalsSeparator +
                       QStringLiteral("( %1 / %2 / %3 )").arg(lossless).arg(other).arg(total));
    });
}

// Only the group nodes' texts change; the tree is not rebuilt.
void TreeBuilder::showYearTotals(bool on) {
    for (int i = 0; i < tree_.topLevelNodeCount(); ++i) {
        TreeNode* group = tree_.topLevelNode(i);
        if (on) {
            addYearCount(group);
            continue;
        }
        const QString text = group->text();
        const int cut = text.indexOf(kTotalsSeparator);
        if (cut >= 0)
            tree_.nodes().setText(group, text.left(cut));
    }
}
