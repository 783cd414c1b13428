#include "app/frmMain.h"

#include <QAction>
#include <QMenu>

QAction* frmMain::AddTypeMenuItem(const QString& typeName) {
    const int index = mnuEditGroupsItem.size();
    QAction* entry = mnuEditGroups->addAction(QStringLiteral("&") + typeName);
    entry->setObjectName(QStringLiteral("mnuEditGroupsItem%1").arg(index));
    entry->setCheckable(true);
    entry->setChecked(true);
    entry->setData(typeName);
    connect(entry, &QAction::triggered, this, [this, index] { mnuEditGroupsItem_Click(index); });
    mnuEditGroupsItem << entry;
    return entry;
}

QAction* frmMain::FindTypeMenuItem(const QString& typeName) const {
    for (QAction* entry : mnuEditGroupsItem)
        if (entry->data().toString() == typeName)
            return entry;
    return nullptr;
}

void frmMain::LoadTypes() {}
void frmMain::mnuEditGroupsItem_Click(int) {}
