#include "app/frmMain.h"

#include <QKeyEvent>

void frmMain::keyPressEvent(QKeyEvent* event) { QMainWindow::keyPressEvent(event); }
bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    return QMainWindow::eventFilter(watched, event);
}
void frmMain::mnuEditSelectAll_Click() {}
