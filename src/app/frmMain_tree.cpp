#include "app/frmMain.h"

#include <QHeaderView>
#include <QTreeWidget>

#include "support/modGlobalUi.h"

void frmMain::BuildTree() {
    trv = new QTreeWidget(this);
    trv->setObjectName(QStringLiteral("trv"));
    trv->setHeaderHidden(true);
    trv->setColumnCount(1);
}

void frmMain::ConnectTree() {}

void frmMain::ClearTree() {
    ::ClearTree(trv);
    nodesByKey_.clear();
}

void frmMain::LoadShows() {}
void frmMain::UpdateCaption() {}
void frmMain::UpdateListName() {}
