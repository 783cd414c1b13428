#include "catalog/ItemOperations.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "catalog/CatalogDocument.h"
#include "support/AppError.h"
#include "support/FileReplace.h"
#include "support/ParallelFor.h"
#include "support/modGlobal.h"

namespace {

pugi::xml_node CatalogOf(const CatalogDocument& document) {
    pugi::xml_node catalog = document.catalog();
    if (!catalog)
        throw AppError(ErrorNumber::ObjectRequired, QStringLiteral("Object required"));
    return catalog;
}

// The identifiers in use, as the numbers they read as.
QSet<qint64> NumbersInUse(pugi::xml_node catalog) {
    QSet<qint64> numbers;
    for (pugi::xml_node item = catalog.child("Item"); item; item = item.next_sibling("Item"))
        numbers.insert(LeadingNumber(AttributeText(item, "ID")));
    return numbers;
}

}  // namespace

qint64 LargestIdNumber(const CatalogDocument& document) {
    // Each listing lies far from the last in memory, and a walk from one to the next waits
    // for each (Edit > Add at a million listings took 0.4 s): the listings are gathered in
    // one walk from both ends, and their IDs read on every core.
    const QVector<pugi::xml_node> listings = document.listings();
    const int count = int(listings.size());
    const int ranges = RangeCount(count, 16384);
    std::vector<qint64> largest(size_t(ranges), 0);
    ParallelFor(count, ranges, [&](int range, int begin, int end) {
        qint64 mine = 0;
        for (int i = begin; i < end; ++i)
            mine = std::max(mine,
                            LeadingNumber(std::string_view(listings[i].attribute("ID").value())));
        largest[size_t(range)] = mine;
    });
    return *std::max_element(largest.begin(), largest.end());
}

qint32 GetNextID(const CatalogDocument& document) {
    const pugi::xml_node catalog = CatalogOf(document);
    const qint64 largest = LargestIdNumber(document);
    constexpr qint64 kLargestId = std::numeric_limits<qint32>::max();
    if (largest < kLargestId)
        return static_cast<qint32>(largest + 1);

    // Counting on would leave the 32-bit range: take the lowest number nobody uses. Every
    // identifier that reads as a number blocks it, so "08" keeps 8 from being handed out.
    const QSet<qint64> inUse = NumbersInUse(catalog);
    for (qint64 candidate = 1; candidate <= kLargestId; ++candidate)
        if (!inUse.contains(candidate))
            return static_cast<qint32>(candidate);
    throw AppError(ErrorNumber::Overflow, QStringLiteral("Overflow"));
}

pugi::xml_node AppendNewListing(CatalogDocument& document, qint32 id, const QString& type) {
    pugi::xml_node item = CatalogOf(document).append_child("Item");
    SetAttributeText(item, "ID", QString::number(id));
    SetAttributeText(item, "Type", type);
    return item;
}

pugi::xml_node AppendCopyOfListing(CatalogDocument& document, pugi::xml_node item, qint32 id) {
    if (!item)
        throw AppError(ErrorNumber::ObjectRequired, QStringLiteral("Object required"));
    pugi::xml_node copy = CatalogOf(document).append_copy(item);
    SetAttributeText(copy, "ID", QString::number(id));
    for (const char* emptied : {"WrongDate", "Format", "DateAdded", "Seeder"})
        SetAttributeText(copy, emptied, QString());
    return copy;
}

bool RemoveListing(CatalogDocument& document, const QString& id) {
    pugi::xml_node catalog = CatalogOf(document);
    // The listing "Item[@ID = id]" selects under the catalog, found through the index.
    const pugi::xml_node item = document.findItem(id);
    if (!item)
        return false;
    document.itemRemoving(item);
    return catalog.remove_child(item);
}

namespace {

void RemoveEmptyAttributes(pugi::xml_node element) {
    for (pugi::xml_attribute attribute = element.first_attribute(); attribute;) {
        const pugi::xml_attribute next = attribute.next_attribute();
        if (*attribute.value() == '\0')
            element.remove_attribute(attribute);
        attribute = next;
    }
}

// What the cleaning takes out of a run of the root's children, and the layout of what stays.
// Finding it only reads the document, so that runs can be looked at side by side; removing
// gives memory back to the document, which only one thread may do.
struct CleaningFinds {
    std::vector<std::pair<pugi::xml_node, pugi::xml_attribute>> emptyAttributes;
    std::vector<pugi::xml_node> emptied;
    SaveLayout layout;  // of the nodes that stay
};

// The cleaning's walk over one child of the root and its descendants, with pugixml's own
// traversal (a call into the library for each step costs more than the cleaning itself). An
// element is judged when it is reached, as if its empty attributes were already gone: its
// descendants come after it, so one that is emptied only by this run stays. On the way the
// walk notes the depth of the deepest node that stays, which saving needs.
class CleaningWalk : public pugi::xml_tree_walker {
  public:
    explicit CleaningWalk(CleaningFinds& finds) : finds_(finds) {}

    void walkChild(pugi::xml_node child) {
        if (judge(child, 1))
            child.traverse(*this);
    }
    bool for_each(pugi::xml_node& node) override {
        judge(node, depth() + 2);  // pugixml counts the child's own children as 0
        return true;
    }

  private:
    // False when the node goes.
    bool judge(pugi::xml_node node, int level) {
        if (node.type() == pugi::node_element) {
            bool keepsAttribute = false;
            for (pugi::xml_attribute attribute : node.attributes()) {
                if (*attribute.value() == '\0')
                    finds_.emptyAttributes.emplace_back(node, attribute);
                else
                    keepsAttribute = true;
            }
            if (!node.first_child() && !keepsAttribute) {
                finds_.emptied.push_back(node);
                return false;
            }
        }
        SaveLayout& layout = finds_.layout;
        layout.deepest = std::max(layout.deepest, level);
        layout.carriageReturnInText = layout.carriageReturnInText || IsCarriageReturnText(node);
        return true;
    }

    CleaningFinds& finds_;
};

struct Cleaned {
    bool removedItem = false;
    SaveLayout layout;
};

// A million listings take a third of a second to walk on one core: the root's children are
// looked at in runs on every core, and what they found is removed on this thread.
Cleaned Clean(pugi::xml_document& document) {
    Cleaned cleaned;
    pugi::xml_node root = document.document_element();
    if (!root)
        return cleaned;
    RemoveEmptyAttributes(root);
    QVector<pugi::xml_node> children;
    AppendChildren(root, children);
    const int count = int(children.size());
    std::vector<CleaningFinds> runs(size_t(RangeCount(count, 4096)));
    ParallelFor(count, int(runs.size()), [&](int run, int begin, int end) {
        CleaningWalk walk(runs[size_t(run)]);
        for (int i = begin; i < end; ++i)
            walk.walkChild(children[i]);
    });
    for (CleaningFinds& run : runs) {
        for (auto& [element, attribute] : run.emptyAttributes)
            element.remove_attribute(attribute);
        for (pugi::xml_node element : run.emptied) {
            cleaned.removedItem = cleaned.removedItem || std::strcmp(element.name(), "Item") == 0;
            element.parent().remove_child(element);
        }
        cleaned.layout.deepest = std::max(cleaned.layout.deepest, run.layout.deepest);
        cleaned.layout.carriageReturnInText =
            cleaned.layout.carriageReturnInText || run.layout.carriageReturnInText;
    }
    return cleaned;
}

}  // namespace

bool CleanXML(pugi::xml_document& document) {
    return Clean(document).removedItem;
}

void CleanXML(CatalogDocument& document) {
    // An `Item` left with neither attributes nor content is gone now; otherwise the index
    // of the listings stays good (making it again costs as much as the cleaning).
    if (CleanXML(document.document()))
        document.itemsRemoved();
}

bool CleanXMLAndSave(CatalogDocument& document, const QString& path, WriteFailure* failure) {
    const Cleaned cleaned = Clean(document.document());
    if (cleaned.removedItem)
        document.itemsRemoved();
    return document.saveWithLayout(path, cleaned.layout, failure);
}

bool CleanXMLAndSave(CatalogDocument& document, const QString& path, QString* error) {
    WriteFailure failure;
    if (CleanXMLAndSave(document, path, &failure))
        return true;
    if (error)
        *error = FailureReason(failure, QStringLiteral("catalog"));
    return false;
}

QString ParseSetList(const QString& text) {
    const QString crLf = QStringLiteral("\r\n");
    QString result = text;
    if (!result.contains(crLf)) {
        QString pending;  // closing brackets met so far, walking from the end
        for (int i = result.size() - 1; i >= 0; --i) {
            const QChar c = result[i];
            if (c == QLatin1Char(')') || c == QLatin1Char('}') || c == QLatin1Char(']')) {
                pending.append(c);
            } else if (c == QLatin1Char('(') || c == QLatin1Char('{') || c == QLatin1Char('[')) {
                const QChar closing = c == QLatin1Char('(')   ? QLatin1Char(')')
                                      : c == QLatin1Char('{') ? QLatin1Char('}')
                                                              : QLatin1Char(']');
                const int at = pending.indexOf(closing);
                if (at >= 0)
                    pending.remove(at, 1);
            } else if (c == QLatin1Char(',') && pending.isEmpty()) {
                result.replace(i, 1, crLf);
            }
        }
    }
    const QString breakAndBlank = QStringLiteral("\r\n ");
    while (result.contains(breakAndBlank))
        result.replace(breakAndBlank, crLf);
    return result;
}

QString DateAddedText(const QString& value) {
    static const QRegularExpression isoDate(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    static const QRegularExpression usDate(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    const QString trimmed = value.trimmed();
    QDate date;
    if (const auto m = isoDate.match(trimmed); m.hasMatch())
        date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    else if (const auto m = usDate.match(trimmed); m.hasMatch())
        date = QDate(m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : value;
}
