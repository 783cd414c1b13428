/*
 * Keeps the one record of the last search and turns typed text into numbers. DateCriterion builds
 * on LeadingDecimal, so text that does not start with a number ends up as 0, which counts as no
 * criterion.
 */
#include "search/SearchCriteria.h"

#include <cmath>
#include <limits>

SearchCriteria& LastSearchCriteria() {
    static SearchCriteria criteria;
    return criteria;
}

double LeadingDecimal(const QString& text) {
    const auto isDigit = [&](int i) {
        return i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9');
    };
    int start = 0;
    while (start < text.size() && text.at(start) == QLatin1Char(' '))
        ++start;
    int end = start;
    if (end < text.size() && (text.at(end) == QLatin1Char('-') || text.at(end) == QLatin1Char('+')))
        ++end;
    bool digits = false;
    for (; isDigit(end); ++end)
        digits = true;
    if (end < text.size() && text.at(end) == QLatin1Char('.')) {
        for (++end; isDigit(end); ++end)
            digits = true;
    }
    return digits ? text.mid(start, end - start).toDouble() : 0.0;
}

int DateCriterion(const QString& text) {
    const double value = std::nearbyint(LeadingDecimal(text));
    // The bounds are tested while the value is still a double, because converting an out-of-range
    // double to int is undefined: 3000000000 gives 2147483647.
    if (value >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(value);
}
