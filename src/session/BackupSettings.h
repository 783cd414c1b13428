#pragma once

class clsINI;
class Dialogs;

// Options > Backups Kept: asks how many backups of each catalog Save keeps and writes the
// answer to the settings; false when the user cancelled or the answer was no number in range.
bool AskBackupsKept(Dialogs& dialogs, clsINI& settings);

// The number of backups kept of each catalog, as the settings give it (at least one).
int BackupsKept(const clsINI& settings);
