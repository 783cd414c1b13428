#include "app/frmMain.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QSignalBlocker>

#include "catalog/CatalogDocument.h"
#include "session/CatalogSession.h"
#include "support/ErrorReport.h"
#include "support/WindowDialogs.h"
#include "support/clsINI.h"

namespace {
const char* const kModule = "frm";
// The six types every catalog has; the entries of the catalog's own types follow them.
constexpr int kBuiltInTypes = 6;

QString ShowKey(const QString& typeName) {
    return QStringLiteral("Show-") + typeName;
}

// A menu shows "&&" as one "&"; the leading "&" makes the first letter the access key.
QString TypeCaption(const QString& typeName) {
    QString shown = typeName;
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return QStringLiteral("&") + shown;
}
}  // namespace

// The check mark comes from the open catalog's section of the settings; before the settings
// are loaded (the built-in entries are made with the menus) every type is shown.
QAction* frmMain::AddTypeMenuItem(const QString& typeName) {
    const int index = mnuEditGroupsItem.size();
    QAction* entry = mnuEditGroups->addAction(TypeCaption(typeName));
    entry->setObjectName(QStringLiteral("mnuEditGroupsItem%1").arg(index));
    entry->setCheckable(true);
    entry->setData(typeName);
    const bool shown =
        !SettingsFile_ || SettingsFile_->ReadBool(CurrentCatalogName(), ShowKey(typeName), true);
    entry->setChecked(shown);
    connect(entry, &QAction::triggered, this, [this, index] { mnuEditGroupsItem_Click(index); });
    mnuEditGroupsItem << entry;
    if (shown && cboType) {
        const QSignalBlocker quiet(cboType);
        cboType->addItem(typeName);
    }
    return entry;
}

// Type names compare exactly; the caption is only for display.
QAction* frmMain::FindTypeMenuItem(const QString& typeName) const {
    for (QAction* entry : mnuEditGroupsItem)
        if (entry->data().toString() == typeName)
            return entry;
    return nullptr;
}

void frmMain::LoadTypes() {
    QVector<pugi::xml_node> typeElements;
    for (const pugi::xpath_node& type : Document().selectNodes(QStringLiteral("/Catalog/Type")))
        typeElements << type.node();
    LoadTypes(typeElements);
}

void frmMain::LoadTypes(const QVector<pugi::xml_node>& typeElements) {
    Guarded(services_.dialogs, kModule, "LoadTypes", [&] {
        // Refilling the Type box is not the user choosing a type for the listing shown.
        const QSignalBlocker quiet(cboType);
        // Later, not now: the entry being removed may be the one whose click runs this.
        while (mnuEditGroupsItem.size() > kBuiltInTypes) {
            QAction* entry = mnuEditGroupsItem.takeLast();
            mnuEditGroups->removeAction(entry);
            entry->deleteLater();
        }
        cboType->clear();
        const QString section = CurrentCatalogName();
        for (int i = 0; i < kBuiltInTypes; ++i) {
            QAction* entry = mnuEditGroupsItem[i];
            const QString typeName = entry->data().toString();
            entry->setChecked(SettingsFile_->ReadBool(section, ShowKey(typeName), true));
            if (entry->isChecked())
                cboType->addItem(typeName);
        }
        for (const pugi::xml_node type : typeElements)
            AddTypeMenuItem(ElementText(type));
    });
}

// The menu has already inverted the entry's check mark when this runs.
void frmMain::mnuEditGroupsItem_Click(int index) {
    Guarded(services_.dialogs, kModule, "mnuEditGroupsItem_Click", [&] {
        QAction* entry = mnuEditGroupsItem.value(index);
        if (!entry)
            return;
        SettingsFile_->WriteBool(CurrentCatalogName(), ShowKey(entry->data().toString()),
                                 entry->isChecked());
        LoadTypes();
        LoadShows();
    });
}
