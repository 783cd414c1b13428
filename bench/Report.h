#pragma once

// The benchmark's table in Markdown: each figure at each size beside the row it is held
// against, its goal and verdict, and its growth from one size to the next beside its floor's.
#include <QString>
#include <QVector>
#include <map>
#include <optional>
#include <vector>

#include "Bench.h"

struct Results {
    QVector<int> sizes;
    // By row name, one entry per size: the figure of each pass (none where not measured).
    std::map<QString, std::vector<std::vector<double>>> passes;
    // By row name, one entry per size: the mean of its passes (empty where not measured).
    std::map<QString, std::vector<std::optional<double>>> values;

    // Fills `values` from `passes`.
    void takeMeans();
    std::optional<double> at(const QString& row, int sizeIndex) const;
};

// Prints the table and the lines under it; true when every judged goal was met.
bool PrintReport(const std::vector<Measurement>& table, const Results& results, int questions);
