#include "app/frmMain.h"

#include <QDir>

#include <QAction>
#include <QMenu>

#include "catalog/CatalogDocument.h"
#include "support/ErrorReport.h"
#include "support/Shell.h"
#include "support/WebAddress.h"
#include "support/frmAbout.h"
#include "support/modGlobal.h"

namespace {
// A menu shows "&&" as one "&"; the address itself is kept whole in the entry's data.
QString MenuCaption(const QString& text) {
    QString caption = text;
    caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return caption;
}
}  // namespace

void frmMain::LoadWebSources() {
    QVector<pugi::xml_node> sourceElements;
    for (const pugi::xpath_node& source :
         Document().selectNodes(QStringLiteral("/Catalog/WebSource")))
        sourceElements << source.node();
    LoadWebSources(sourceElements);
}

void frmMain::LoadWebSources(const QVector<pugi::xml_node>& sourceElements) {
    guarded("LoadWebSources", [&] {
        while (mnuWebSourcesOpen.size() > 1)
            delete mnuWebSourcesOpen.takeLast();
        mnuWebSourcesDash->setVisible(false);
        mnuWebSourcesOpen[0]->setVisible(false);
        int i = 0;
        for (const pugi::xml_node source : sourceElements) {
            if (i == 0) {
                mnuWebSourcesDash->setVisible(true);
            } else {
                QAction* entry = new QAction(this);
                entry->setObjectName(QStringLiteral("mnuWebSourcesOpen%1").arg(i));
                mnuWebSources->insertAction(mnuWebSourcesDash, entry);
                connect(entry, &QAction::triggered, this,
                        [this, i] { mnuWebSourcesOpen_Click(i); });
                mnuWebSourcesOpen << entry;
            }
            const QString address = ElementText(source);
            mnuWebSourcesOpen[i]->setText(MenuCaption(address));
            mnuWebSourcesOpen[i]->setData(address);
            mnuWebSourcesOpen[i]->setVisible(true);
            ++i;
        }
    });
}

// The shell gets the address exactly as the catalog holds it, once it is known to be a web
// address: a catalog's web sources come from other collectors and must not start programs
// or open local files.
void frmMain::mnuWebSourcesOpen_Click(int index) {
    QAction* entry = mnuWebSourcesOpen.value(index);
    if (!entry)
        return;
    const QString address = entry->data().toString();
    if (!IsOpenableWebAddress(address)) {
        services_.dialogs.message(
            QStringLiteral("\"") + address +
                QStringLiteral("\" is not a web address, so it was not opened.\r\n\r\n"
                               "Only addresses beginning with http://, https:// or ftp:// "
                               "(or with no scheme at all) are opened."),
            QStringLiteral("Web sources"), MsgButtons::OK, MsgIcon::Exclamation);
        return;
    }
    services_.shell.openAddress(address);
}

void frmMain::mnuHelpContents_Click() {
    ShowHelp(services_.shell, 1000, QString(), HelpFile);
}

void frmMain::mnuHelpAbout_Click() {
    frmAbout about(this);
    // An installed copy keeps its files in the user's folder, a portable one beside itself:
    // the box says which.
    about.setFolderLine(QStringLiteral("Program folder: ") +
                        QDir::toNativeSeparators(services_.programFolder));
    services_.dialogs.runModal(about);
}
