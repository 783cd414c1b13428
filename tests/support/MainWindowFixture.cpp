#include "MainWindowFixture.h"

#include <QTest>
#include "tree/CatalogTree.h"

MainWindowFixture::MainWindowFixture(bool withExamples, bool withHelp) : folder(withExamples) {
    if (withHelp)
        folder.addHelpFile();
}

MainWindowFixture::~MainWindowFixture() {
    if (window && window->isVisible())
        window->hide();
}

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

bool MainWindowFixture::close() {
    if (!window)
        return true;
    return window->close();
}

frmMain& MainWindowFixture::openCatalog(const QByteArray& items, const QByteArray& formatsIni,
                                        const QString& name) {
    folder.write(QStringLiteral("formats.ini"), formatsIni);
    const QString path =
        folder.write(name, "<?xml version=\"1.0\"?>\n<Catalog>" + items + "</Catalog>\n");
    frmMain& w = start(path);
    w.show();
    return w;
}

void SelectNode(frmMain& window, const QString& key) {
    TreeNode* node = window.FindNode(key);
    QVERIFY2(node, qPrintable(key));
    window.trv->setCurrentNode(node);
}
