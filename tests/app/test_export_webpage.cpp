#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include "tree/CatalogTree.h"

#include "MainWindowFixture.h"
#include "ScriptedDialogs.h"
#include "export/frmViewAsWebpage.h"

// View > As Webpage from the main window: the page holds what the tree shows, in its order.
class ExportWebPageTest : public QObject {
    Q_OBJECT

    struct Opened {
        MainWindowFixture f;
        QString page;
        frmMain* w = nullptr;
        Opened() {
            f.folder.write(QStringLiteral("formats.ini"),
                           "[Formats]\r\nCD=Lossless\r\nFLAC=Lossless\r\nMP3=Lossy\r\n");
            const QString catalog = f.folder.copyFixture(QStringLiteral("webpage/Shows.xml"),
                                                         QStringLiteral("My Shows.xml"));
            page = f.folder.file(QStringLiteral("myshows.html"));
            w = &f.start(catalog);
        }
        // Runs the command; the dialog's View button is clicked with its boxes as they are.
        QStringList exportPage() {
            f.dialogs.driveModal(QStringLiteral("frmViewAsWebpage"), [](QDialog& dialog) {
                QTest::mouseClick(static_cast<frmViewAsWebpage&>(dialog).cmdView, Qt::LeftButton);
                return dialog.result();
            });
            f.dialogs.answerSaveFile(page).driveModal(QStringLiteral("frmScanProgress"),
                                                      WaitForWork);
            Find<QAction>(*w, "mnuViewAsWebPage")->trigger();
            return QString::fromUtf8(ReadFileBytes(page)).split(QStringLiteral("\r\n"));
        }
        // The venue and colour of each listing row group, in page order.
        static QStringList Rows(const QStringList& lines) {
            QStringList rows;
            for (int i = 0; i + 4 < lines.size(); ++i)
                if (lines[i].startsWith(QLatin1String("<tbody")) &&
                    lines[i + 2].contains(QLatin1String("<td>")))
                    rows << lines[i + 4].mid(15).chopped(5) + QLatin1Char(' ') +
                                lines[i].mid(16, 7);
            return rows;
        }
    };

  private slots:
    void pageFollowsTheTree() {
        Opened o;
        const QStringList lines = o.exportPage();
        // The dialog, the file, the progress.
        QCOMPARE(o.f.dialogs.asked().size(), 3);
        QCOMPARE(o.f.dialogs.asked()[1].request.fileName, QStringLiteral("myshows.html"));
        QCOMPARE(lines.value(1),
                 QStringLiteral("<head><meta charset=\"utf-8\"><title>My Shows</title></head>"));
        // Groups 0 (no format) and 1990 (wrong date) give nothing; then 1994, 1995, Albums,
        // Bootlegs.
        QCOMPARE(Opened::Rows(lines),
                 (QStringList{"Bar &amp; Grill &lt;East&gt; #FFFFCC", "Arena #CCFFFF",
                              "Studio #FFCC88", "Club #CCFFFF"}));
        QCOMPARE(o.f.shell.openedFiles, QStringList{o.page});
        QCOMPARE(o.f.dialogs.pending(), 0);
        QCOMPARE(o.f.dialogs.failures(), QStringList());
    }

    void listingsLeftOutOfTheTreeAreNotExported() {
        Opened o;
        Entry(*o.w, "mnuViewFilter", 1)->trigger();  // Lossless Only
        QCOMPARE(Opened::Rows(o.exportPage()), (QStringList{"Bar &amp; Grill &lt;East&gt; #FFFFCC",
                                                            "Arena #CCFFFF", "Club #FFFFCC"}));
        QCOMPARE(o.f.dialogs.failures(), QStringList());
    }
};

QTEST_MAIN(ExportWebPageTest)
#include "test_export_webpage.moc"
