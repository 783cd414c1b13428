#include "app/frmMain.h"

#include <QAction>
#include <QMenu>
#include <algorithm>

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

const QString kShowPrefix = QStringLiteral("Show-");

// A menu shows "&&" as one "&"; the leading "&" makes the first letter the access key.
QString TypeCaption(const QString& typeName) {
    QString shown = typeName;
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return QStringLiteral("&") + shown;
}

// The first position a submenu holds.
int FirstOfSubmenu(int submenu) {
    return kBuiltInTypes + kTypesPerMenu * (submenu + 1);
}

QString SubmenuTitle(int firstType, int lastType) {
    return QStringLiteral("Types %1 to %2").arg(firstType).arg(lastType);
}
}  // namespace

// A menu's entries are kept in a list that each new entry is looked up in, so a menu of many
// entries costs the square of their number to fill: past the first kTypesPerMenu of the
// catalog's own types, they go into submenus of that many each. Making a million entries
// would still take seconds: a submenu's entries are made when it is first shown.
int frmMain::AppendTypeEntry(const QString& typeName, bool shown) {
    const int position = typeNames_.append(typeName);
    typeShown_.append(shown);
    const int catalogTypes = position - kBuiltInTypes;
    if (catalogTypes < kTypesPerMenu) {
        mnuEditGroupsItem << MakeTypeEntry(position, mnuEditGroups);
        return position;
    }
    if (catalogTypes % kTypesPerMenu == 0) {
        const int submenu = typeSubmenus_.size();
        // Named as if full; NameLastTypeSubmenu ends the last one's range where its types end.
        QMenu* more =
            mnuEditGroups->addMenu(SubmenuTitle(catalogTypes + 1, catalogTypes + kTypesPerMenu));
        more->setObjectName(QStringLiteral("mnuEditGroupsMore%1").arg(submenu));
        connect(more, &QMenu::aboutToShow, this, [this, submenu] { FillTypeSubmenu(submenu); });
        typeSubmenus_ << more;
    }
    mnuEditGroupsItem << nullptr;
    return position;
}

QAction* frmMain::MakeTypeEntry(int position, QMenu* menu) {
    const QString& typeName = typeNames_.at(position);
    QAction* entry = menu->addAction(TypeCaption(typeName));
    entry->setObjectName(QStringLiteral("mnuEditGroupsItem%1").arg(position));
    entry->setCheckable(true);
    entry->setData(typeName);
    entry->setChecked(typeShown_[position]);
    connect(entry, &QAction::triggered, this,
            [this, position] { mnuEditGroupsItem_Click(position); });
    return entry;
}

// Each time it is shown: a type may have joined the submenu since it was last shown.
void frmMain::FillTypeSubmenu(int submenu) {
    const int first = FirstOfSubmenu(submenu);
    const int end = std::min(first + kTypesPerMenu, typeNames_.size());
    for (int position = first; position < end; ++position)
        if (!mnuEditGroupsItem[position])
            mnuEditGroupsItem[position] = MakeTypeEntry(position, typeSubmenus_[submenu]);
}

void frmMain::NameLastTypeSubmenu() {
    if (typeSubmenus_.isEmpty())
        return;
    const int first = FirstOfSubmenu(typeSubmenus_.size() - 1) - kBuiltInTypes + 1;
    typeSubmenus_.last()->setTitle(SubmenuTitle(first, typeNames_.size() - kBuiltInTypes));
}

// A section's "Show-" keys are looked up for every type, which for a catalog of many types
// costs more than the rest of its opening when each is a search of the section.
void frmMain::ReadTypeSettings() {
    typeSettingsSection_ = CurrentCatalogName();
    typeSettings_.clear();
    for (const clsINI::INIKey& key : SettingsFile_->Keys(*typeSettingsSection_))
        if (key.Name.startsWith(kShowPrefix)) {
            const QString typeName = key.Name.mid(kShowPrefix.size());
            if (!typeSettings_.contains(typeName))  // the first of a name is the one read
                typeSettings_.insert(typeName, clsINI::TruthValue(key.Value));
        }
}

// Before the settings are loaded (the built-in entries are made with the menus) every type is
// shown.
bool frmMain::ShownBySettings(const QString& typeName) {
    if (!SettingsFile_)
        return true;
    if (typeSettingsSection_ != CurrentCatalogName())
        ReadTypeSettings();
    return typeSettings_.value(typeName, true);
}

int frmMain::AddTypeMenuItem(const QString& typeName) {
    const bool shown = ShownBySettings(typeName);
    const int position = AppendTypeEntry(typeName, shown);
    NameLastTypeSubmenu();
    if (shown && fra)
        fra->addType(typeName);
    return position;
}

// Type names compare exactly; the caption is only for display.
int frmMain::FindTypeMenuItem(const QString& typeName) const {
    return typeNames_.find(typeName);
}

// An entry that is made has the check mark the user sees.
bool frmMain::TypeShownAt(int position) const {
    const QAction* entry = mnuEditGroupsItem.value(position);
    return entry ? entry->isChecked() : typeShown_.value(position);
}

QStringList frmMain::TypeCaptions() const {
    QStringList captions;
    captions.reserve(typeNames_.size());
    for (const QString& typeName : typeNames_.names())
        captions << TypeCaption(typeName);
    return captions;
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
            if (entry && entry->parent() == mnuEditGroups) {
                mnuEditGroups->removeAction(entry);
                entry->deleteLater();
            }
        }
        typeNames_.clear();
        typeShown_.clear();
        typeNames_.reserve(kBuiltInTypes + typeElements.size());
        typeShown_.reserve(kBuiltInTypes + typeElements.size());
        mnuEditGroupsItem.reserve(kBuiltInTypes + typeElements.size());
        ReadTypeSettings();
        QStringList shownTypes;
        for (int i = 0; i < kBuiltInTypes; ++i) {
            const QString typeName = mnuEditGroupsItem[i]->data().toString();
            const bool shown = typeSettings_.value(typeName, true);
            typeNames_.append(typeName);
            typeShown_.append(shown);
            mnuEditGroupsItem[i]->setChecked(shown);
            if (shown)
                shownTypes << typeName;
        }
        for (const pugi::xml_node element : typeElements) {
            const QString typeName = ElementText(element);
            const bool shown = typeSettings_.value(typeName, true);
            AppendTypeEntry(typeName, shown);
            if (shown)
                shownTypes << typeName;
        }
        NameLastTypeSubmenu();
        fra->setTypes(shownTypes);
    });
}

// The menu has already inverted the entry's check mark when this runs.
void frmMain::mnuEditGroupsItem_Click(int index) {
    guarded("mnuEditGroupsItem_Click", [&] {
        QAction* entry = mnuEditGroupsItem.value(index);
        if (!entry)
            return;
        SettingsFile_->WriteBool(CurrentCatalogName(), kShowPrefix + entry->data().toString(),
                                 entry->isChecked());
        LoadTypes();
        LoadShows();
    });
}

// A type the catalog does not list yet joins its types; this is no edit of the user's, so
// Save stays as it is, and the next Save writes the element.
bool frmMain::IsTypeShown(const QString& typeName) {
    int position = FindTypeMenuItem(typeName);
    if (position < 0) {
        SetElementText(Document().catalog().append_child("Type"), typeName);
        position = AddTypeMenuItem(typeName);
    }
    return TypeShownAt(position);
}
