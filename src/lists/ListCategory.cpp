/*
 * Decides from a listing's image key whether it counts for a category list and belongs to it, and
 * builds the list's title, export name and sorted order. PlaceInList undoes the key made by
 * FormatRegistry and asks the given lookup for the flag.
 */
#include "lists/ListCategory.h"

#include <algorithm>

#include "catalog/CatalogDocument.h"
#include "formats/FormatRegistry.h"
#include "support/TextOrder.h"

ListPlacement PlaceInList(ListType list, const QString& imageKey,
                          const LosslessFlagLookup& losslessFlag) {
    // A listing without a format counts in all four lists but belongs only to the two that name
    // something missing.
    if (imageKey == QLatin1String("Unchecked"))
        return {true, list == ListType::NeedLossless || list == ListType::DoNotHave};
    if (!FormatRegistry::IsFormatImageKey(imageKey))
        return {};  // "WrongDate"
    switch (losslessFlag(FormatRegistry::FormatNameFromImageKey(imageKey))) {
        case 1:
            return {true, list == ListType::Lossless};
        case 2:
            // A lossy recording stands in two lists, since a lossless copy is still wanted.
            return {true, list == ListType::Lossy || list == ListType::NeedLossless};
        default:
            return {};
    }
}

QString WithoutAccessKeys(const QString& caption) {
    QString text = caption;
    return text.remove(QLatin1Char('&'));
}

QString ListCaption(const QString& menuCaption, int listed, int counted) {
    return QStringLiteral("List: %1 - %2 out of %3")
        .arg(WithoutAccessKeys(menuCaption))
        .arg(listed)
        .arg(counted);
}

QString ListExportFileName(const QString& menuCaption) {
    return WithoutAccessKeys(menuCaption) + QStringLiteral(".txt");
}

void SortListEntries(QStringList& entries) {
    // The strings are moved into the vector and back, not copied.
    std::vector<QString> sorted(std::make_move_iterator(entries.begin()),
                                std::make_move_iterator(entries.end()));
    ParallelStableSortByFoldedText(sorted, [](const QString& entry) { return QStringView(entry); });
    entries =
        QStringList(std::make_move_iterator(sorted.begin()), std::make_move_iterator(sorted.end()));
}
