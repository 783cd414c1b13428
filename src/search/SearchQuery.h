#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <pugixml.hpp>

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

// A search compiled once and run over the whole document in one evaluation.
class CatalogSearch {
  public:
    // Throws AppError when the query cannot be compiled. `query` must not be empty.
    explicit CatalogSearch(const QString& query);

    // The matching `Item` elements in document order.
    QVector<pugi::xml_node> run(const CatalogDocument& document) const;

  private:
    pugi::xpath_query query_;
};
