#include "app/frmMain.h"

void frmMain::mnuEditSearch_Click() {}
