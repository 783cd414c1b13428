#pragma once

#include <QString>

// The criteria of the last search. One record lives for the whole process: the search
// dialog writes it, and the Search command builds its query from it. An empty text and a
// number of 0 or less mean "no criterion".
struct SearchCriteria {
    QString Type;
    int Year = 0;
    int Month = 0;
    int Day = 0;
    QString Venue;
    QString Show;
    QString Length;
    QString Source;
    QString Grade;
    QString Format;
    QString Seeder;
    QString StoredIn;
    QString SetList;
    QString SetNotes;
    QString Comment;
    // "and" or "or": how the terms are joined.
    QString SearchType;
};

// The process-wide record, empty at start-up; never written to a file.
SearchCriteria& LastSearchCriteria();

// The leading decimal number of a box's text: leading blanks skipped, an optional sign,
// digits with an optional fraction; 0 when the text does not start with a number.
double LeadingDecimal(const QString& text);

// A date box's text as a criterion: its leading decimal number rounded to the nearest
// integer, halves to even. Values beyond the 32-bit range saturate.
int DateCriterion(const QString& text);
