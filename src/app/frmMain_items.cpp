#include "app/frmMain.h"

void frmMain::mnuFileNewItem_Click() {}
void frmMain::mnuEditCopyListing_Click() {}
void frmMain::mnuEditDeleteListing_Click() {}
