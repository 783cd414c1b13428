#pragma once

// The controls the tests find by name, so that each test need not include them all.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMenu>
#include <QPlainTextEdit>
#include <QString>
#include <QToolButton>
#include <memory>

#include "ScriptedDialogs.h"
#include "TestHelpers.h"
#include "app/frmMain.h"
#include "editor/ListingEditor.h"
#include "session/CatalogSession.h"
#include "tree/CatalogTree.h"

// The whole program in a temporary folder: the main window with scripted dialogs, a
// recording shell and a fixed clock. Start-up finds a help file unless told otherwise.
struct MainWindowFixture {
    explicit MainWindowFixture(bool withExamples = false, bool withHelp = true);
    ~MainWindowFixture();

    // Creates the window and runs its start-up with the command line.
    frmMain& start(const QString& commandLine = {});
    // Writes formats.ini and the catalog `name` holding `items` into the program folder,
    // starts the window on it and shows it.
    frmMain& openCatalog(const QByteArray& items,
                         const QByteArray& formatsIni = "[Formats]\r\nFLAC=Lossless\r\n",
                         const QString& name = QStringLiteral("Shows.xml"));
    // Closes the window as the user would (the save question may be asked).
    bool close();

    ProgramFolder folder;
    ScriptedDialogs dialogs;
    RecordingShell shell;
    FixedClock clock;
    std::unique_ptr<frmMain> window;
};

// The window's controls and menu entries by their object names, as the user finds them by
// their captions. A name the window does not have stops the test.
QObject* FindNamed(const QObject& window, const QString& name, const QMetaObject& type);
template <typename T>
T* Find(const QObject& window, const QString& name) {
    return static_cast<T*>(FindNamed(window, name, T::staticMetaObject));
}
// The catalog tree `trv` and the editor panel `fra`.
CatalogTree* Tree(const frmMain& window);
ListingEditor* Editor(const frmMain& window);
// The entries of a numbered family ("mnuViewFilter" for mnuViewFilter0, 1, ...) that the
// window's menus hold now, in the order of their numbers; and one of them.
QList<QAction*> Entries(const frmMain& window, const QString& family);
QAction* Entry(const frmMain& window, const QString& family, int index);
// The "Types to Show" entry of a type, by the type's name; null when there is none.
QAction* TypeEntry(const frmMain& window, const QString& typeName);
// The tree's node of that key ("s" and the ID for a listing); null when there is none.
TreeNode* FindNode(const frmMain& window, const QString& key);
// A node's key and image; empty text for no node.
QString NodeKey(const TreeNode* node);
QString NodeImage(const TreeNode* node);
// Where the selected listing's icon is drawn, in the tree's viewport.
QRect SelectedListingIconRect(const frmMain& window);
// Runs one of the window's handlers by its name, as its event does.
void RunHandler(frmMain& window, const char* handler);

// Selects the node with `key` as a click in the tree does.
void SelectNode(frmMain& window, const QString& key);
