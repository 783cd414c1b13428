#include "app/frmMain.h"

#include <QAction>
#include <QMenu>

#include "catalog/CatalogDocument.h"
#include "editor/ListingEditor.h"
#include "session/CatalogSession.h"
#include "support/ErrorReport.h"
#include "support/clsINI.h"

namespace {
// The six types every catalog has; the entries of the catalog's own types follow them.
constexpr int kBuiltInTypes = 6;
// The most entries of the catalog's own types one menu holds.
constexpr int kTypesPerMenu = 200;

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

// The menu that takes the next type entry. A menu's entries are kept in a list that each new
// entry is looked up in, so a menu of many entries costs the square of their number to fill:
// past the first kTypesPerMenu of the catalog's own types, they go into submenus of that
// many each.
QMenu* frmMain::TypeMenuForNextEntry() {
    const int catalogTypes = mnuEditGroupsItem.size() - kBuiltInTypes;
    if (catalogTypes < kTypesPerMenu)
        return mnuEditGroups;
    if (catalogTypes % kTypesPerMenu == 0) {
        QMenu* more = mnuEditGroups->addMenu(QString());
        more->setObjectName(QStringLiteral("mnuEditGroupsMore%1").arg(typeSubmenus_.size()));
        typeSubmenus_ << more;
    }
    // Named by the positions of the types it holds, the one about to come included.
    QMenu* more = typeSubmenus_.last();
    more->setTitle(QStringLiteral("Types %1 to %2")
                       .arg(catalogTypes - catalogTypes % kTypesPerMenu + 1)
                       .arg(catalogTypes + 1));
    return more;
}

// The check mark comes from the open catalog's section of the settings; before the settings
// are loaded (the built-in entries are made with the menus) every type is shown.
QAction* frmMain::AddTypeMenuItem(const QString& typeName) {
    const int index = mnuEditGroupsItem.size();
    QAction* entry = TypeMenuForNextEntry()->addAction(TypeCaption(typeName));
    entry->setObjectName(QStringLiteral("mnuEditGroupsItem%1").arg(index));
    entry->setCheckable(true);
    entry->setData(typeName);
    const bool shown =
        !SettingsFile_ || SettingsFile_->ReadBool(CurrentCatalogName(), ShowKey(typeName), true);
    entry->setChecked(shown);
    connect(entry, &QAction::triggered, this, [this, index] { mnuEditGroupsItem_Click(index); });
    mnuEditGroupsItem << entry;
    if (!typeEntries_.contains(typeName))  // the first entry of a name stays the one found
        typeEntries_.insert(typeName, entry);
    if (shown && fra)
        fra->addType(typeName);
    return entry;
}

// Type names compare exactly; the caption is only for display.
QAction* frmMain::FindTypeMenuItem(const QString& typeName) const {
    return typeEntries_.value(typeName);
}

void frmMain::LoadTypes() {
    QVector<pugi::xml_node> typeElements;
    for (const pugi::xpath_node& type : Document().selectNodes(QStringLiteral("/Catalog/Type")))
        typeElements << type.node();
    LoadTypes(typeElements);
}

void frmMain::LoadTypes(const QVector<pugi::xml_node>& typeElements) {
    guarded("LoadTypes", [&] {
        // Later, not now: the entry being removed may be the one whose click runs this. The
        // submenus go whole, with their entries.
        for (QMenu* more : std::exchange(typeSubmenus_, {})) {
            mnuEditGroups->removeAction(more->menuAction());
            more->deleteLater();
        }
        while (mnuEditGroupsItem.size() > kBuiltInTypes) {
            QAction* entry = mnuEditGroupsItem.takeLast();
            if (entry->parent() == mnuEditGroups) {
                mnuEditGroups->removeAction(entry);
                entry->deleteLater();
            }
        }
        typeEntries_.clear();
        for (int i = 0; i < kBuiltInTypes; ++i)
            typeEntries_.insert(mnuEditGroupsItem[i]->data().toString(), mnuEditGroupsItem[i]);
        fra->clearTypes();
        const QString section = CurrentCatalogName();
        for (int i = 0; i < kBuiltInTypes; ++i) {
            QAction* entry = mnuEditGroupsItem[i];
            const QString typeName = entry->data().toString();
            entry->setChecked(SettingsFile_->ReadBool(section, ShowKey(typeName), true));
            if (entry->isChecked())
                fra->addType(typeName);
        }
        for (const pugi::xml_node type : typeElements)
            AddTypeMenuItem(ElementText(type));
    });
}

// The menu has already inverted the entry's check mark when this runs.
void frmMain::mnuEditGroupsItem_Click(int index) {
    guarded("mnuEditGroupsItem_Click", [&] {
        QAction* entry = mnuEditGroupsItem.value(index);
        if (!entry)
            return;
        SettingsFile_->WriteBool(CurrentCatalogName(), ShowKey(entry->data().toString()),
                                 entry->isChecked());
        LoadTypes();
        LoadShows();
    });
}

// A type the catalog does not list yet joins its types; this is no edit of the user's, so
// Save stays as it is, and the next Save writes the element.
bool frmMain::IsTypeShown(const QString& typeName) {
    QAction* entry = FindTypeMenuItem(typeName);
    if (!entry) {
        SetElementText(Document().catalog().append_child("Type"), typeName);
        entry = AddTypeMenuItem(typeName);
    }
    return entry && entry->isChecked();
}
