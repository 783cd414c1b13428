/*
 * Reads and changes how many backups are kept of each catalog. The prompt starts with the value
 * the reader gives, already brought into range, and an answer is written back only when it lies in
 * that same range.
 */
#include "session/BackupSettings.h"

#include <algorithm>

#include "session/BackupStore.h"
#include "support/Dialogs.h"
#include "support/clsINI.h"

namespace {
const QString kSection = QStringLiteral("Settings");
const QString kTitle = QStringLiteral("Backups Kept");
constexpr int kMost = 1000;
}  // namespace

int BackupsKept(const clsINI& settings) {
    // A stored 0 gives 1 and a stored 5000 gives 1000, so a settings file edited by hand cannot
    // ask for no backups.
    return std::clamp(int(settings.ReadLong(kSection, kBackupsKeptKey, kDefaultBackupsKept)), 1,
                      kMost);
}

bool AskBackupsKept(Dialogs& dialogs, clsINI& settings) {
    const std::optional<QString> answer = dialogs.prompt(
        QStringLiteral("How many backups of each catalog should be kept?  Each Save keeps the "
                       "file it replaces; the oldest beyond this number are removed."),
        kTitle, QString::number(BackupsKept(settings)));
    if (!answer)
        return false;
    bool isNumber = false;
    const int kept = answer->trimmed().toInt(&isNumber);
    if (!isNumber || kept < 1 || kept > kMost) {
        dialogs.message(QStringLiteral("Please enter a whole number from 1 to %1.").arg(kMost),
                        kTitle, MsgButtons::OK, MsgIcon::Information);
        return false;
    }
    settings.WriteValue(kSection, kBackupsKeptKey, QString::number(kept));
    return true;
}
