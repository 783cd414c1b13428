#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// The words typed into the tree's filter box, and whether a listing's display name holds
// each of them. Letter case and accents do not count: "zurich" finds "Zürich".
class WordFilter {
  public:
    WordFilter() = default;
    explicit WordFilter(const QString& typed);

    // No word typed: every name matches.
    bool isEmpty() const { return words_.isEmpty(); }
    const QStringList& words() const { return words_; }
    // Whether `name` holds every word, each anywhere in it.
    bool matches(QStringView name) const;

    // The text as it is compared: case-folded, letters without their accents.
    static QString Fold(QStringView text);

  private:
    QStringList words_;       // folded
    mutable QString folded_;  // the name being compared, kept to reuse its memory
};
