#include "search/SearchQuery.h"

#include "catalog/CatalogDocument.h"
#include "support/AppError.h"

namespace {

// XPath 1.0 has no case mapping of its own: the catalog's text is put into capitals a-z only.
const QString kTranslateLetters =
    QStringLiteral(",'abcdefghijklmnopqrstuvwxyz','ABCDEFGHIJKLMNOPQRSTUVWXYZ')");

}  // namespace

QString ContainsTerm(const QString& place, const QString& criterion) {
    if (criterion.isEmpty())
        return {};
    return QStringLiteral("contains(translate(") + place + kTranslateLetters + QLatin1Char(',') +
           XPathLiteral(criterion.toUpper()) + QLatin1Char(')');
}

QString EqualsTerm(const QString& place, int criterion) {
    if (criterion <= 0)
        return {};
    return place + QLatin1Char('=') + XPathLiteral(QString::number(criterion));
}

QStringList SearchTerms(const SearchCriteria& c) {
    const QString terms[] = {
        ContainsTerm(QStringLiteral("@Type"), c.Type),
        EqualsTerm(QStringLiteral("@Year"), c.Year),
        EqualsTerm(QStringLiteral("@Month"), c.Month),
        EqualsTerm(QStringLiteral("@Day"), c.Day),
        ContainsTerm(QStringLiteral("@Venue"), c.Venue),
        ContainsTerm(QStringLiteral("@Show"), c.Show),
        ContainsTerm(QStringLiteral("@Length"), c.Length),
        ContainsTerm(QStringLiteral("@Source"), c.Source),
        ContainsTerm(QStringLiteral("@Grade"), c.Grade),
        ContainsTerm(QStringLiteral("@Format"), c.Format),
        ContainsTerm(QStringLiteral("@Seeder"), c.Seeder),
        ContainsTerm(QStringLiteral("@Stored"), c.StoredIn),
        ContainsTerm(QStringLiteral("SetList"), c.SetList),
        ContainsTerm(QStringLiteral("Notes"), c.SetNotes),
        ContainsTerm(QStringLiteral("Comment"), c.Comment),
    };
    QStringList produced;
    for (const QString& term : terms) {
        if (!term.isEmpty())
            produced << term;
    }
    return produced;
}

QString SearchQuery(const SearchCriteria& criteria) {
    const QStringList terms = SearchTerms(criteria);
    if (terms.isEmpty())
        return {};
    const QString join = criteria.SearchType == QLatin1String("or") ? QStringLiteral(" or ")
                                                                    : QStringLiteral(" and ");
    return QStringLiteral("/Catalog/Item[") + terms.join(join) + QLatin1Char(']');
}

CatalogSearch::CatalogSearch(const QString& query) try : query_(query.toUtf8().constData()) {
} catch (const pugi::xpath_exception& error) {
    throw AppError(ErrorNumber::XmlQuery,
                   QStringLiteral("The search query could not be compiled: ") +
                       QString::fromUtf8(error.what()));
}

QVector<pugi::xml_node> CatalogSearch::run(const CatalogDocument& document) const {
    const pugi::xpath_node_set matches = query_.evaluate_node_set(document.document());
    QVector<pugi::xml_node> items;
    items.reserve(int(matches.size()));
    for (const pugi::xpath_node& match : matches)
        items << match.node();
    return items;
}
