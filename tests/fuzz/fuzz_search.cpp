// The search from arbitrary criteria (the input's texts between NUL bytes, in the order of
// the search dialog's boxes): the query always compiles and runs. A listing that holds
// exactly the criteria is found, and a listing without values
// never is, however the terms are joined. The search that tests each listing directly finds
// exactly what pugixml's evaluation of the query finds, also in listings made of the
// input's texts in other places and with element texts in several pieces.
#include "FuzzSupport.h"
#include "catalog/CatalogDocument.h"
#include "search/SearchCriteria.h"
#include "search/SearchQuery.h"
#include "support/AppError.h"

namespace {

// The catalog's side of a text term maps a-z only: a criterion whose capitals differ from
// that mapping cannot be found by its own text.
bool CapitalsAreAscii(const QString& text) {
    QString ascii = text;
    for (QChar& c : ascii)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return ascii == text.toUpper();
}

struct Field {
    const char* place;  // attribute name, or child element name when `element`
    QString SearchCriteria::*text;
    bool element;
};

const Field kTextFields[] = {
    {"Type", &SearchCriteria::Type, false},       {"Venue", &SearchCriteria::Venue, false},
    {"Show", &SearchCriteria::Show, false},       {"Length", &SearchCriteria::Length, false},
    {"Source", &SearchCriteria::Source, false},   {"Grade", &SearchCriteria::Grade, false},
    {"Format", &SearchCriteria::Format, false},   {"Seeder", &SearchCriteria::Seeder, false},
    {"Stored", &SearchCriteria::StoredIn, false}, {"SetList", &SearchCriteria::SetList, true},
    {"Notes", &SearchCriteria::SetNotes, true},   {"Comment", &SearchCriteria::Comment, true},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QStringList texts = SplitInput(data, size, 16);
    SearchCriteria criteria;
    criteria.Year = DateCriterion(texts[0]);
    criteria.Month = DateCriterion(texts[1]);
    criteria.Day = DateCriterion(texts[2]);
    criteria.SearchType = texts[3];
    for (int i = 0; i < int(std::size(kTextFields)); ++i)
        criteria.*kTextFields[i].text = texts[4 + i];

    const QString query = SearchQuery(criteria);
    bool anyCriterion = criteria.Year > 0 || criteria.Month > 0 || criteria.Day > 0;
    bool findable = true;
    for (const Field& field : kTextFields) {
        const QString& text = criteria.*field.text;
        anyCriterion = anyCriterion || !text.isEmpty();
        findable = findable && CapitalsAreAscii(text);
    }
    FUZZ_CHECK(query.isEmpty() == !anyCriterion);
    if (query.isEmpty())
        return 0;

    CatalogDocument document;
    document.createEmptyCatalog();
    pugi::xml_node empty = document.catalog().append_child("Item");
    pugi::xml_node full = document.catalog().append_child("Item");
    const std::pair<const char*, int> numbers[] = {
        {"Year", criteria.Year}, {"Month", criteria.Month}, {"Day", criteria.Day}};
    for (const auto& [name, value] : numbers)
        SetAttributeText(full, name, QString::number(value));
    for (const Field& field : kTextFields) {
        const QString& text = criteria.*field.text;
        if (field.element)
            SetElementText(full.append_child(field.place), text);
        else
            SetAttributeText(full, field.place, text);
    }

    // Each field holds another field's text; the element texts come in two pieces.
    for (int shift = 1; shift <= 3; ++shift) {
        pugi::xml_node mixed = document.catalog().append_child("Item");
        for (int i = 0; i < int(std::size(kTextFields)); ++i) {
            const Field& field = kTextFields[i];
            const QString& text = texts[4 + (i + shift) % int(std::size(kTextFields))];
            if (!field.element) {
                SetAttributeText(mixed, field.place, text);
                continue;
            }
            pugi::xml_node element = mixed.append_child(field.place);
            SetElementText(element, text.left(text.size() / 2));
            SetElementText(element.append_child("Part"), text.mid(text.size() / 2));
        }
        SetAttributeText(mixed, "Year", texts[(shift - 1) % 3]);
    }

    QVector<pugi::xml_node> found;
    try {
        found = CatalogSearch(query).run(document);
        FUZZ_CHECK(CatalogSearch(criteria).run(document) == found);
    } catch (const AppError&) {
        FUZZ_CHECK(false);
    }
    FUZZ_CHECK(!found.contains(empty));
    if (findable)
        FUZZ_CHECK(found.contains(full));
    return 0;
}
