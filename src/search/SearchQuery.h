#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <pugixml.hpp>
#include <vector>

#include "search/SearchCriteria.h"

class CatalogDocument;

// A text term: true when the place's text, with a-z made capitals, contains the criterion
// put into capitals (full case mapping). `place` is "@" + an attribute name or a child
// element's name. Empty text when the criterion is empty (no term).
QString ContainsTerm(const QString& place, const QString& criterion);

// A number term: the attribute's text equals the criterion's plain decimal text ("5"
// matches 5, not "05"). Empty text when the criterion is 0 or less (no term).
QString EqualsTerm(const QString& place, int criterion);

// The terms the criteria produce, in the fixed order of the listing's fields.
QStringList SearchTerms(const SearchCriteria& criteria);

// The query over "/Catalog/Item" with the terms joined by the criteria's search type ("or"
// joins with or, anything else with and). Empty text when no criterion produces a term.
QString SearchQuery(const SearchCriteria& criteria);

// A search made once and run over the whole document.
class CatalogSearch {
  public:
    // A search for any query, run by pugixml's XPath evaluation. Throws AppError when the
    // query cannot be compiled. `query` must not be empty.
    explicit CatalogSearch(const QString& query);
    // The search for SearchQuery(criteria), which must not be empty. It finds exactly what
    // that query finds, but tests each listing's values directly, as the query's terms
    // define them, instead of having pugixml evaluate the query: over a large catalog that
    // is many times faster. The query is still compiled, so that criteria it cannot hold
    // fail here as they would in the XPath search.
    explicit CatalogSearch(const SearchCriteria& criteria);

    // The matching `Item` elements in document order.
    QVector<pugi::xml_node> run(const CatalogDocument& document) const;

  private:
    // One term of the criteria, as the listing's test reads it.
    struct Term {
        bool contains = true;   // else: equals
        bool attribute = true;  // else: the place is a child element
        QByteArray place;       // the attribute's or element's name
        QByteArray criterion;   // UTF-8, in capitals for contains
        bool matches(pugi::xml_node item) const;
    };
    bool matches(pugi::xml_node item) const;
    // The matching `Item` elements among the nodes from `first` up to `last`.
    QVector<pugi::xml_node> matchesAmong(const pugi::xml_node* first,
                                         const pugi::xml_node* last) const;
    // The query evaluated by pugixml.
    QVector<pugi::xml_node> runQuery(const CatalogDocument& document) const;

    pugi::xpath_query query_;
    // Empty for a search of a query given as text.
    std::vector<Term> terms_;
    bool anyTerm_ = false;  // joined with "or"
};
