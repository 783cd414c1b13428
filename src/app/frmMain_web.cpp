#include "app/frmMain.h"

void frmMain::LoadWebSources() {}
void frmMain::mnuWebSourcesOpen_Click(int) {}
void frmMain::mnuHelpContents_Click() {}
void frmMain::mnuHelpAbout_Click() {}
