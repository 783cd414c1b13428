#include "Bench.h"
#include "BenchWindow.h"

// File > Save after an edit: the cleaning, the safe write and the panel filled again, for a
// catalog that has all the backups it keeps, where every save also sets the oldest aside for
// removal. One backup is kept (Options > Backups Kept) and one untimed save comes first, so
// that each timed save is in that state from the start: its file written where the disk has
// just let go of an old version, as it is for anyone who has saved as often as backups are
// kept, rather than into ever more gigabytes the disk has not been given back.
double MeasureSave(BenchContext& context) {
    BenchWindow& window = context.openWindow();
    window.dialogs.type = [](const QString& title) -> std::optional<QString> {
        if (title == QStringLiteral("Backups Kept"))
            return QStringLiteral("1");
        return std::nullopt;
    };
    window.trigger(QStringLiteral("mnuOptionsBackupsKept"));
    window.dialogs.type = nullptr;
    const auto save = [&] { window.trigger(QStringLiteral("mnuFileSave")); };
    window.markChanged();
    save();
    return Measure(
        context.repeat, [&] { window.markChanged(); }, save);
}
