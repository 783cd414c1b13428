#include "app/frmMain.h"

#include "support/FormPosition.h"

void frmMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    Form_Resize();
}

void frmMain::Form_Resize() {}
void frmMain::LoadFormPosition() { ::LoadFormPosition(this, QStringLiteral("Main"), *SettingsFile_); }
void frmMain::SaveFormPosition() { ::SaveFormPosition(this, QStringLiteral("Main"), *SettingsFile_); }
