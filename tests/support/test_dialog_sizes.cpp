/*
 * Opens the program's dialogs for real and measures them against their title, their controls and
 * the text their fields must hold. Prompts and file dialogs block the call that opens them, so
 * WhenOpens is called first to queue the checks, which then run inside the dialog's event loop and
 * also close it. The other windows are built and shown directly, and measured once they are
 * exposed.
 */
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTimer>
#include <QTreeView>
#include <QtTest>
#include <memory>

#include "ScriptedDialogs.h"
#include "TestHelpers.h"
#include "catalog/CatalogDocument.h"
#include "export/frmViewAsWebpage.h"
#include "lists/frmSetup.h"
#include "search/frmSearch.h"
#include "support/DialogSize.h"
#include "support/QtDialogs.h"
#include "support/clsINI.h"
#include "support/frmError.h"
#include "support/frmSelectCatalog.h"

namespace {

// Runs `drive` on the modal window of type Window once it is open and laid out.
template <typename Window>
void WhenOpens(std::function<void(Window&)> drive) {
    // The timer fires once an event loop runs, which is that of the dialog about to open, so
    // WhenOpens has to be called before the blocking call.
    QTimer::singleShot(0, [drive] {
        auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
        if (!window) {
            QTest::qFail("the expected window did not open", __FILE__, __LINE__);
            return;
        }
        // Delivers waiting layout requests, so that the sizes measured are the final ones.
        QCoreApplication::sendPostedEvents();
        drive(*window);
    });
}

// Whether every control of `window` lies inside it.
bool ControlsInside(const QWidget& window) {
    for (const QWidget* child : window.findChildren<QWidget*>()) {
        // Popups and other child windows have places of their own, and hidden controls take no
        // space that matters here.
        if (child->isWindow() || !child->isVisible())
            continue;
        // A child's position is relative to its parent, so nested controls are mapped to the
        // window before the comparison.
        const QRect place(child->mapTo(&window, QPoint()), child->size());
        if (!window.rect().contains(place))
            return false;
    }
    return true;
}

}  // namespace

// Dialogs open at a size that shows their title, their controls and what their fields hold.
class DialogSizeTest : public QObject {
    Q_OBJECT
  private slots:
    void promptShowsItsTitleAndAWholeAddress_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("new type") << "New recording type"
                                  << "Enter type:";
        QTest::newRow("edit address") << "Edit web source"
                                      << "Enter address:";
        QTest::newRow("shortcut") << "Shortcut Name"
                                  << "Please enter a name.";
    }
    void promptShowsItsTitleAndAWholeAddress() {
        QFETCH(QString, title);
        QFETCH(QString, text);
        const QString address =
            QStringLiteral("https://archive.example.org/details/gd77-05-08.sbd");
        QtDialogs dialogs(QDir::tempPath());
        // Stays false if the checks were not reached, which the last line of the test reports.
        bool checked = false;
        WhenOpens<QInputDialog>([&](QInputDialog& d) {
            // Answered whatever the checks find, so that the test goes on.
            const auto answer = qScopeGuard([&] {
                // A failed QVERIFY leaves just the lambda, so without this the prompt would keep
                // blocking. As it runs last, the field is measured before the address is entered.
                d.setTextValue(address);
                d.accept();
            });
            checked = true;
            QCOMPARE(d.windowTitle(), title);
            QVERIFY2(
                d.width() >= TitleBarWidth(title),
                qPrintable(QStringLiteral("%1 < %2").arg(d.width()).arg(TitleBarWidth(title))));
            auto* field = d.findChild<QLineEdit*>();
            QVERIFY(field);
            QVERIFY(field->width() >= AddressFieldWidth(*field));
            // Strictly wider than the text, as the field's frame takes some room too.
            QVERIFY(field->width() > field->fontMetrics().horizontalAdvance(address));
            QVERIFY(ControlsInside(d));
        });
        // Blocks until the queued lambda accepts the prompt, which then hands back the address;
        // the locals it captured by reference are still alive at that time.
        QCOMPARE(dialogs.prompt(text, title, QString()), std::optional<QString>(address));
        QVERIFY(checked);
    }

    // The file dialog lists a long file name, the size and the date of each file whole.
    void fileDialogShowsNameSizeAndDate() {
        ProgramFolder folder;
        folder.write(QStringLiteral("Grateful Dead Concert Tapes 1965-1995.xml"), "<Catalog/>");
        QtDialogs dialogs(folder.path());
        FileDialogRequest request;
        request.filter = QStringLiteral("Catalogs (*.xml)|*.xml");
        request.title = QStringLiteral("Open Catalog");
        request.folder = folder.path();
        bool checked = false;
        WhenOpens<QFileDialog>([&](QFileDialog& d) {
            // Cancelling is what makes openFile return an empty string below.
            const auto cancel = qScopeGuard([&] { d.reject(); });
            checked = true;
            // Qt's own file dialog names its detailed list treeView; a native dialog or the plain
            // list view would fail here.
            auto* list = d.findChild<QTreeView*>(QStringLiteral("treeView"));
            QVERIFY(list);
            QVERIFY(list->isVisible());
            const QHeaderView* header = list->header();
            const QFontMetrics metrics = list->fontMetrics();
            // Day, month, hour and minute all have two digits, so the short format comes out at
            // full length.
            const QString date = QLocale().toString(QDateTime(QDate(2026, 12, 28), QTime(23, 58)),
                                                    QLocale::ShortFormat);
            // Name, Size, Type, Date Modified: the name, size and date columns in view.
            for (int column : {0, 1, 3}) {
                QVERIFY(!header->isSectionHidden(column));
                // A column's right edge is its position plus its width. It must not pass the
                // viewport's edge, or the user would have to scroll to read the column.
                QVERIFY2(header->sectionViewportPosition(column) + header->sectionSize(column) <=
                             list->viewport()->width(),
                         qPrintable(QStringLiteral("column %1 ends at %2, the list at %3")
                                        .arg(column)
                                        .arg(header->sectionViewportPosition(column) +
                                             header->sectionSize(column))
                                        .arg(list->viewport()->width())));
            }
            // The name beside its icon.
            QVERIFY(header->sectionSize(0) >=
                    metrics.horizontalAdvance("Grateful Dead Concert Tapes 1965-1995.xml") +
                        list->iconSize().width());
            QVERIFY(header->sectionSize(3) > metrics.horizontalAdvance(date));
        });
        QCOMPARE(dialogs.openFile(request), QString());
        QVERIFY(checked);
    }

    // Each dialog of the program, as it is shown: its title whole, its controls inside.
    void dialogsShowTheirTitleAndControls_data() {
        QTest::addColumn<QString>("dialog");
        // The names also steer the test: the word after frmSetup picks the screen, and the last
        // branch takes frmError.
        for (const char* name : {"frmViewAsWebpage", "frmSetup types", "frmSetup web sources",
                                 "frmSearch", "frmSelectCatalog", "frmError"})
            QTest::newRow(name) << name;
    }
    void dialogsShowTheirTitleAndControls() {
        QFETCH(QString, dialog);
        ProgramFolder folder;
        ScriptedDialogs dialogs;
        RecordingShell shell;
        clsINI settings(dialogs);
        settings.LoadINI(folder.file(QStringLiteral("tapeshelf.ini")));
        CatalogDocument document;
        QVERIFY(document.loadBytes("<Catalog/>"));
        QWidget owner;
        // Declared after owner so that the boxes are destroyed first; otherwise owner would delete
        // its children, which live on the stack.
        QComboBox ownerType(&owner);
        QComboBox ownerFormat(&owner);

        // Declared last, so the window goes before the dialogs, settings and document it was
        // given.
        std::unique_ptr<QWidget> window;
        if (dialog == QLatin1String("frmViewAsWebpage")) {
            window = std::make_unique<frmViewAsWebpage>(
                dialogs, shell, settings,
                WebPageSource{"Shows", folder.path(), [] { return QVector<WebPageListing>(); }});
        } else if (dialog.startsWith(QLatin1String("frmSetup"))) {
            auto setup = std::make_unique<frmSetup>(dialogs, document, QStringList());
            // The screen is chosen before show(), so the window is measured with it loaded.
            setup->LoadScreen(dialog.endsWith(QLatin1String("types")) ? frmSetup::RecordingTypes
                                                                      : frmSetup::WebSources);
            window = std::move(setup);
        } else if (dialog == QLatin1String("frmSearch")) {
            window = std::make_unique<frmSearch>(&owner, ownerType, ownerFormat, QDate(2010, 6, 15),
                                                 dialogs);
        } else if (dialog == QLatin1String("frmSelectCatalog")) {
            window = std::make_unique<frmSelectCatalog>(folder.path());
        } else {
            auto report = std::make_unique<frmError>(dialogs, folder.path());
            // A long title, set before show(), so the opening size has to allow for it.
            report->setWindowTitle(QStringLiteral("A fatal error has occurred in Tapeshelf"));
            window = std::move(report);
        }
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const int titleWidth = TitleBarWidth(window->windowTitle());
        QVERIFY2(window->width() >= titleWidth,
                 qPrintable(QStringLiteral("%1 is %2 wide, its title needs %3")
                                .arg(window->windowTitle())
                                .arg(window->width())
                                .arg(titleWidth)));
        // The opening size may not fall below what the layout needs for its controls.
        QVERIFY(window->width() >= window->minimumSizeHint().width());
        QVERIFY(window->height() >= window->minimumSizeHint().height());
        QVERIFY(ControlsInside(*window));
    }
};

// Widgets need a QApplication, which QTEST_MAIN creates here.
QTEST_MAIN(DialogSizeTest)
#include "test_dialog_sizes.moc"
