#include "search/SearchQuery.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "catalog/CatalogDocument.h"
#include "support/AppError.h"
#include "support/ParallelFor.h"

namespace {

// XPath 1.0 has no case mapping of its own: the catalog's text is put into capitals a-z only.
const QString kTranslateLetters =
    QStringLiteral(",'abcdefghijklmnopqrstuvwxyz','ABCDEFGHIJKLMNOPQRSTUVWXYZ')");

// What a text term looks for: the criterion in capitals, by the full case mapping.
QString ContainsCriterion(const QString& criterion) {
    return criterion.toUpper();
}

// What a number term compares with: the plain decimal text.
QString EqualsCriterion(int criterion) {
    return QString::number(criterion);
}

// One term the criteria ask for, before it is written as XPath or tested on a listing.
struct CriteriaTerm {
    bool contains;      // else: equals
    const char* place;  // "@" + attribute name, or a child element's name
    QString text;       // the text criterion, for contains
    int number;         // the number criterion, for equals
};

// The criteria's terms in the fixed order of the listing's fields; empty criteria give none.
std::vector<CriteriaTerm> CriteriaTerms(const SearchCriteria& c) {
    std::vector<CriteriaTerm> terms;
    const auto text = [&](const char* place, const QString& criterion) {
        if (!criterion.isEmpty())
            terms.push_back({true, place, criterion, 0});
    };
    const auto number = [&](const char* place, int criterion) {
        if (criterion > 0)
            terms.push_back({false, place, QString(), criterion});
    };
    text("@Type", c.Type);
    number("@Year", c.Year);
    number("@Month", c.Month);
    number("@Day", c.Day);
    text("@Venue", c.Venue);
    text("@Show", c.Show);
    text("@Length", c.Length);
    text("@Source", c.Source);
    text("@Grade", c.Grade);
    text("@Format", c.Format);
    text("@Seeder", c.Seeder);
    text("@Stored", c.StoredIn);
    text("SetList", c.SetList);
    text("Notes", c.SetNotes);
    text("Comment", c.Comment);
    return terms;
}

bool JoinsWithOr(const SearchCriteria& criteria) {
    return criteria.SearchType == QLatin1String("or");
}

// translate(x, 'a..z', 'A..Z') of one byte: every other byte of the UTF-8 text stays.
char AsciiCapital(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

// contains(translate(text, 'a..z', 'A..Z'), capitals), byte by byte as pugixml does it.
bool ContainsInCapitals(const char* text, const QByteArray& capitals) {
    if (capitals.isEmpty())
        return true;
    const char first = capitals.at(0);
    for (; *text; ++text) {
        if (AsciiCapital(*text) != first)
            continue;
        int i = 1;
        while (i < capitals.size() && text[i] && AsciiCapital(text[i]) == capitals.at(i))
            ++i;
        if (i == capitals.size())
            return true;
    }
    return false;
}

bool IsText(pugi::xml_node node) {
    return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

// The XPath string-value of an element: all the text beneath it, in document order. A lone
// text child, the usual case, is read where it is.
const char* StringValue(pugi::xml_node element, std::string& joined) {
    const pugi::xml_node first = element.first_child();
    if (!first)
        return "";
    if (IsText(first) && !first.next_sibling())
        return first.value();
    joined.clear();
    pugi::xml_node node = first;
    while (node) {
        if (IsText(node))
            joined += node.value();
        if (const pugi::xml_node child = node.first_child()) {
            node = child;
            continue;
        }
        while (node != element && !node.next_sibling())
            node = node.parent();
        if (node == element)
            break;
        node = node.next_sibling();
    }
    return joined.c_str();
}

bool IsElementNamed(pugi::xml_node node, const char* name) {
    return node.type() == pugi::node_element && std::strcmp(node.name(), name) == 0;
}

// What "/Catalog/Item" starts from: the children of every `Catalog` element at the top.
QVector<pugi::xml_node> CatalogChildren(const pugi::xml_document& document) {
    QVector<pugi::xml_node> children;
    for (const pugi::xml_node top : document.children()) {
        if (IsElementNamed(top, "Catalog"))
            AppendChildren(top, children);
    }
    return children;
}

}  // namespace

QString ContainsTerm(const QString& place, const QString& criterion) {
    if (criterion.isEmpty())
        return {};
    return QStringLiteral("contains(translate(") + place + kTranslateLetters + QLatin1Char(',') +
           XPathLiteral(ContainsCriterion(criterion)) + QLatin1Char(')');
}

QString EqualsTerm(const QString& place, int criterion) {
    if (criterion <= 0)
        return {};
    return place + QLatin1Char('=') + XPathLiteral(EqualsCriterion(criterion));
}

QStringList SearchTerms(const SearchCriteria& criteria) {
    QStringList produced;
    for (const CriteriaTerm& term : CriteriaTerms(criteria)) {
        const QString place = QString::fromLatin1(term.place);
        produced << (term.contains ? ContainsTerm(place, term.text)
                                   : EqualsTerm(place, term.number));
    }
    return produced;
}

QString SearchQuery(const SearchCriteria& criteria) {
    const QStringList terms = SearchTerms(criteria);
    if (terms.isEmpty())
        return {};
    const QString join = JoinsWithOr(criteria) ? QStringLiteral(" or ") : QStringLiteral(" and ");
    return QStringLiteral("/Catalog/Item[") + terms.join(join) + QLatin1Char(']');
}

CatalogSearch::CatalogSearch(const QString& query) try : query_(query.toUtf8().constData()) {
} catch (const pugi::xpath_exception& error) {
    throw AppError(ErrorNumber::XmlQuery,
                   QStringLiteral("The search query could not be compiled: ") +
                       QString::fromUtf8(error.what()));
}

CatalogSearch::CatalogSearch(const SearchCriteria& criteria)
    : CatalogSearch(SearchQuery(criteria)) {
    for (const CriteriaTerm& term : CriteriaTerms(criteria)) {
        const bool attribute = term.place[0] == '@';
        terms_.push_back(
            {term.contains, attribute, QByteArray(term.place + (attribute ? 1 : 0)),
             (term.contains ? ContainsCriterion(term.text) : EqualsCriterion(term.number))
                 .toUtf8()});
    }
    anyTerm_ = JoinsWithOr(criteria);
}

// A term as pugixml evaluates it on the listing. A place names the first attribute of its
// name (pugixml's attribute step stops at the first, should a file repeat one), or every
// child element of its name; a text term reads the first of them, none reads as empty text,
// and an equality holds when any of them has exactly the criterion's text.
bool CatalogSearch::Term::matches(pugi::xml_node item) const {
    const char* name = place.constData();
    if (attribute) {
        for (pugi::xml_attribute a = item.first_attribute(); a; a = a.next_attribute()) {
            if (std::strcmp(a.name(), name) == 0)
                return contains ? ContainsInCapitals(a.value(), criterion) : criterion == a.value();
        }
        return contains && criterion.isEmpty();
    }
    std::string joined;
    for (pugi::xml_node child = item.first_child(); child; child = child.next_sibling()) {
        if (!IsElementNamed(child, name))
            continue;
        if (contains)
            return ContainsInCapitals(StringValue(child, joined), criterion);
        if (criterion == StringValue(child, joined))
            return true;
    }
    return contains && criterion.isEmpty();
}

bool CatalogSearch::matches(pugi::xml_node item) const {
    for (const Term& term : terms_) {
        if (term.matches(item) == anyTerm_)
            return anyTerm_;
    }
    return !anyTerm_;
}

QVector<pugi::xml_node> CatalogSearch::matchesAmong(const pugi::xml_node* first,
                                                    const pugi::xml_node* last) const {
    QVector<pugi::xml_node> found;
    for (; first != last; ++first) {
        if (IsElementNamed(*first, "Item") && matches(*first))
            found << *first;
    }
    return found;
}

QVector<pugi::xml_node> CatalogSearch::run(const CatalogDocument& document) const {
    if (terms_.empty())
        return runQuery(document);
    const QVector<pugi::xml_node> children = CatalogChildren(document.document());
    // Testing a listing waits mostly for memory, so the parts add up even beyond a few
    // threads; a thread is worth its start only for some thousands of listings. The document
    // is only read meanwhile.
    const int count = int(children.size());
    const int ranges = RangeCount(count, 4096);
    std::vector<QVector<pugi::xml_node>> found(static_cast<size_t>(ranges));
    ParallelFor(count, ranges, [&](int range, int begin, int end) {
        found[size_t(range)] = matchesAmong(children.data() + begin, children.data() + end);
    });
    QVector<pugi::xml_node> items;
    for (const QVector<pugi::xml_node>& part : found)
        items += part;
    return items;
}

QVector<pugi::xml_node> CatalogSearch::runQuery(const CatalogDocument& document) const {
    const pugi::xpath_node_set matches = query_.evaluate_node_set(document.document());
    QVector<pugi::xml_node> items;
    items.reserve(int(matches.size()));
    for (const pugi::xpath_node& match : matches)
        items << match.node();
    return items;
}
