/*
 * Runs the main window inside a temporary program folder and gives tests ways to reach its parts.
 * The folder has to be filled before start creates the window and runs its start-up; openCatalog
 * does both and then shows the window. The free functions look up controls, menu entries and tree
 * nodes in the live window on each call, so they reflect its present state.
 */
#include "MainWindowFixture.h"

#include <QAction>
#include <QMenu>
#include <QMetaObject>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>

#include "editor/ListingEditor.h"
#include "tree/CatalogTree.h"

MainWindowFixture::MainWindowFixture(bool withExamples, bool withHelp) : folder(withExamples) {
    if (withHelp)
        folder.addHelpFile();
}

// Hiding sends no close event, so a test that ends with unsaved changes raises no save question
// here. The window is the last member and is therefore destroyed first, while the dialogs, shell
// and clock still exist.
MainWindowFixture::~MainWindowFixture() {
    if (window && window->isVisible())
        window->hide();
}

// A second call replaces the window, and references to the earlier one are then dangling.
frmMain& MainWindowFixture::start(const QString& commandLine) {
    MainServices services{dialogs,
                          shell,
                          clock,
                          folder.path(),
                          QStringLiteral("tapeshelf"),
                          QStringLiteral("/usr/bin/tapeshelf")};
    window = std::make_unique<frmMain>(services);
    window->Form_Load(commandLine);
    return *window;
}

// False means the window refused to close. With no window there is nothing to refuse.
bool MainWindowFixture::close() {
    if (!window)
        return true;
    return window->close();
}

// The items go in as raw XML without escaping. Both files are written before start so that
// start-up finds them in place.
frmMain& MainWindowFixture::openCatalog(const QByteArray& items, const QByteArray& formatsIni,
                                        const QString& name) {
    folder.write(QStringLiteral("formats.ini"), formatsIni);
    const QString path =
        folder.write(name, "<?xml version=\"1.0\"?>\n<Catalog>" + items + "</Catalog>\n");
    frmMain& w = start(path);
    w.show();
    return w;
}

QObject* FindNamed(const QObject& window, const QString& name, const QMetaObject& type) {
    // The type check passes over objects that share the name but have another class; it also makes
    // the static_cast in Find valid. Subclasses of the type are accepted.
    for (QObject* child : window.findChildren<QObject*>(name))
        if (child->metaObject()->inherits(&type))
            return child;
    // qFatal ends the process, so callers need no null check.
    qFatal("The window has no %s named %s", type.className(), qPrintable(name));
    return nullptr;
}

CatalogTree* Tree(const frmMain& window) {
    return Find<CatalogTree>(window, QStringLiteral("trv"));
}

ListingEditor* Editor(const frmMain& window) {
    return Find<ListingEditor>(window, QStringLiteral("fra"));
}

QList<QAction*> Entries(const frmMain& window, const QString& family) {
    // Anchoring requires the whole name to be the family plus digits: mnuViewFilter3 matches,
    // mnuViewFilterAll3 does not.
    const QRegularExpression numbered(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(family) + QStringLiteral("(\\d+)")));
    QList<std::pair<int, QAction*>> found;
    for (const QMenu* menu : window.findChildren<QMenu*>())
        for (QAction* entry : menu->actions())
            if (const auto match = numbered.match(entry->objectName()); match.hasMatch())
                found.append({match.captured(1).toInt(), entry});
    // Sorted as numbers, so entry 2 comes before entry 10.
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<QAction*> entries;
    for (const auto& [number, entry] : found)
        entries << entry;
    return entries;
}

QAction* Entry(const frmMain& window, const QString& family, int index) {
    const QString name = family + QString::number(index);
    for (QAction* entry : Entries(window, family))
        if (entry->objectName() == name)
            return entry;
    qFatal("The window's menus have no entry %s", qPrintable(name));
    return nullptr;
}

// Compares the data stored in the action, not its caption. Unlike Entry it returns null for a
// missing entry, so a test can check for absence.
QAction* TypeEntry(const frmMain& window, const QString& typeName) {
    for (QAction* entry : Entries(window, QStringLiteral("mnuEditGroupsItem")))
        if (entry->data().toString() == typeName)
            return entry;
    return nullptr;
}

TreeNode* FindNode(const frmMain& window, const QString& key) {
    return Tree(window)->nodes().findNode(key);
}

QString NodeKey(const TreeNode* node) {
    return node ? node->key() : QString();
}

QString NodeImage(const TreeNode* node) {
    return node ? node->image() : QString();
}

QRect SelectedListingIconRect(const frmMain& window) {
    const CatalogTree* tree = Tree(window);
    TreeNode* node = tree->currentNode();
    // The current node can be unselected, and it can be something other than a listing; both give
    // an empty rectangle, as does having no current node.
    if (!node || !tree->isNodeSelected(node) || !node->keyView().startsWith(QLatin1Char('s')))
        return {};
    return tree->iconRect(node);
}

void RunHandler(frmMain& window, const char* handler) {
    // The lookup goes through the meta-object, so the handler must be a slot or invokable method
    // callable without arguments. The direct connection means it has finished when this returns.
    if (!QMetaObject::invokeMethod(&window, handler, Qt::DirectConnection))
        qFatal("The window has no handler %s", handler);
}

void SelectNode(frmMain& window, const QString& key) {
    TreeNode* node = FindNode(window, key);
    // On failure QVERIFY2 leaves only this function; the calling test goes on with the selection
    // unchanged.
    QVERIFY2(node, qPrintable(key));
    Tree(window)->setCurrentNode(node);
}
