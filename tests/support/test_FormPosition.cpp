/*
 * Drives the real main window through a fixture and checks where it opens, what it stores on
 * closing and how tree and editor frame are placed. The window works in pixels while stored places
 * and design figures are in twips, 15 to a pixel, so the helpers convert before comparing. Tests
 * that reopen the window keep one fixture throughout, because its settings file carries the place
 * from one close to the next start.
 */
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QScreen>
#include <QtTest>
#include "tree/CatalogTree.h"

#include "MainWindowFixture.h"
#include "support/MainLayout.h"
#include "support/clsINI.h"

namespace {

QString SettingsPath(const MainWindowFixture& f) {
    return f.folder.file("tapeshelf.ini");
}

// The [Main] section as the settings file holds it now.
QStringList MainSection(MainWindowFixture& f) {
    // Loads the file anew on each call, so it shows what a close has written. Order counts when
    // the tests compare the lists.
    clsINI ini(f.dialogs);
    ini.LoadINI(SettingsPath(f));
    QStringList keys;
    for (int i = 0; i < ini.NumberOfKeys("Main"); ++i) {
        const QString key = ini.KeyName("Main", i);
        keys << key + "=" + ini.ReadString("Main", key);
    }
    return keys;
}

frmMain& StartShown(MainWindowFixture& f) {
    frmMain& w = f.start();
    w.show();
    // Just a warning, since QVERIFY returns without a value and cannot stand in a function that
    // returns a reference.
    if (!QTest::qWaitForWindowExposed(&w))
        qWarning("main window not exposed");
    return w;
}

QRect Twips(const QRect& pixels) {
    return QRect(PixelsToTwips(pixels.x()), PixelsToTwips(pixels.y()),
                 PixelsToTwips(pixels.width()), PixelsToTwips(pixels.height()));
}

}  // namespace

// Where the main window opens, how large it may be, and how it lays out tree and panel.
class TestFormPosition : public QObject {
    Q_OBJECT
  private slots:
    void normalCloseStoresThePlaceInTwips() {
        MainWindowFixture f;
        frmMain& w = StartShown(f);
        // At 15 twips a pixel, 30 and 40 become Left=450 and Top=600, and 800 x 600 becomes 12000
        // x 9000. Splitter is 5385 / (5385 + 6255) = 0.4626, rounded to 463 thousandths.
        w.move(30, 40);
        QVERIFY(f.close());
        // The splitter's place too: the tree's share of the width in thousandths.
        QCOMPARE(MainSection(f), QStringList({"Height=9000", "Left=450", "Splitter=463", "Top=600",
                                              "Width=12000", "WindowState=0"}));
    }

    void maximizedReopensMaximizedOverItsNormalPlace() {
        MainWindowFixture f;
        StartShown(f).move(30, 40);
        QVERIFY(f.close());

        frmMain& second = StartShown(f);
        QCOMPARE(second.pos(), QPoint(30, 40));
        // Closing maximized changes WindowState to 2 but keeps the normal place, not the
        // screen-filling one.
        second.showMaximized();
        QVERIFY(f.close());
        QCOMPARE(MainSection(f), QStringList({"Height=9000", "Left=450", "Splitter=463", "Top=600",
                                              "Width=12000", "WindowState=2"}));

        frmMain& third = StartShown(f);
        QVERIFY(third.isMaximized());
        third.showNormal();
        // The window system may apply the change a little later, so the position is polled.
        QTRY_COMPARE(third.pos(), QPoint(30, 40));
        QCOMPARE(third.size(), QSize(800, 600));
    }

    void minimizedCloseLeavesTheSettings() {
        MainWindowFixture f;
        StartShown(f).move(30, 40);
        QVERIFY(f.close());
        const QStringList before = MainSection(f);

        frmMain& w = StartShown(f);
        // This move would have stored Left=1350; after a minimized close neither it nor the
        // minimized state may appear.
        w.move(90, 90);
        w.showMinimized();
        QVERIFY(w.isMinimized());
        QVERIFY(f.close());
        QCOMPARE(MainSection(f), before);
    }

    void storedPlaceIsKeptOnTheScreenAndAtTheDesignSize_data() {
        QTest::addColumn<QByteArray>("main");
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<QSize>("size");
        QTest::newRow("negative position")
            << QByteArray("Left=-300\r\nTop=-50\r\n") << QPoint(0, 0) << QSize(800, 600);
        // 6000 x 4500 twips are 400 x 300 pixels and are raised to the design size; the place, 150
        // and 300 twips, is kept as 10 and 20.
        QTest::newRow("too small")
            << QByteArray("Left=150\r\nTop=300\r\nWidth=6000\r\nHeight=4500\r\n") << QPoint(10, 20)
            << QSize(800, 600);
        QTest::newRow("nothing stored") << QByteArray() << QPoint(0, 0) << QSize(800, 600);
    }
    void storedPlaceIsKeptOnTheScreenAndAtTheDesignSize() {
        QFETCH(QByteArray, main);
        QFETCH(QPoint, pos);
        QFETCH(QSize, size);
        MainWindowFixture f;
        f.folder.write("tapeshelf.ini", "[Main]\r\n" + main);
        frmMain& w = f.start();
        // Checked before and after showing, since the place must be right from the start and must
        // not shift when the window appears.
        QCOMPARE(w.pos(), pos);
        QCOMPARE(w.size(), size);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.pos(), pos);
        QCOMPARE(w.size(), size);
    }

    void sizeIsLimitedToTheDesignAndTheScreen() {
        MainWindowFixture f;
        frmMain& w = StartShown(f);
        QCOMPARE(w.minimumSize(), QSize(800, 600));
        QCOMPARE(w.maximumSize(), QGuiApplication::primaryScreen()->size());
        w.resize(400, 300);
        QCOMPARE(w.size(), QSize(800, 600));
    }

    // The tree (with the filter box above it) and the frame share the client area inside its
    // margin of 120 twips, a splitter between them; the design's widths give the frame 6255
    // twips at first, and a resize keeps their shares.
    void treeAndFrameFollowTheWindow() {
        MainWindowFixture f;
        frmMain& w = StartShown(f);
        const QWidget* client = w.centralWidget();
        // mapTo() is needed because the parts may sit in nested containers, where geometry() is
        // relative to the direct parent.
        const auto inClient = [client](const QWidget* part) {
            return Twips(QRect(part->mapTo(client, QPoint()), part->size()));
        };
        const QWidget* filterBox = Find<QWidget>(w, "txtFilter");
        QVERIFY(filterBox->geometry().bottom() < Tree(w)->geometry().top());
        QCOMPARE(filterBox->width(), Tree(w)->width());
        const int height = PixelsToTwips(client->height()) - 240;
        // Across the client's 12000: margin 120, tree 5385, gap 120, frame 6255, margin 120.
        QCOMPARE(inClient(filterBox).united(inClient(Tree(w))), QRect(120, 120, 5385, height));
        QCOMPARE(inClient(Editor(w)), QRect(5625, 120, 6255, height));

        // Larger (the limits lifted) both grow in their shares.
        w.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        w.resize(1400, 900);
        const double share = 5385.0 / (5385 + 6255);
        const int parts = Tree(w)->width() + Editor(w)->width();
        QVERIFY2(qAbs(Tree(w)->width() - parts * share) <= 1,
                 qPrintable(QStringLiteral("%1 of %2").arg(Tree(w)->width()).arg(parts)));
        // QRect::right() is left + width - 1, hence the added 1.
        QCOMPARE(inClient(Editor(w)).right() + 1, PixelsToTwips(client->width()) - 120);
        QCOMPARE(PixelsToTwips(Editor(w)->height()), PixelsToTwips(client->height()) - 240);
    }

    void boxesShareTheFrameBelowTheTrackList() {
        MainWindowFixture f;
        frmMain& w = StartShown(f);
        // The frame as designed: its controls at fixed places, no layout manager.
        delete Editor(w)->layout();
        Find<QPlainTextEdit>(w, "txtSetList")->move(8, 2640 / 15);
        Find<QLabel>(w, "lblSetNotes")->resize(Find<QLabel>(w, "lblSetNotes")->width(), 315 / 15);
        Find<QLabel>(w, "lblComments")->resize(Find<QLabel>(w, "lblComments")->width(), 315 / 15);
        // A client area of 12000 x 9000 twips gives a frame 8760 high.
        w.setMinimumSize(0, 0);
        w.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        // Adds what the window needs besides its client area, so that the client gets exactly 600
        // pixels.
        w.resize(800, 600 + w.height() - w.centralWidget()->height());
        QCOMPARE(w.centralWidget()->size(), QSize(800, 600));
        QCOMPARE(PixelsToTwips(Editor(w)->height()), 8760);

        // Stacked downwards: list at 2640 + 1710 + gap 120 = label 4470, + 315 = notes 4785, +
        // 1710 + 120 = label 6615, + 315 = comment 6930; its end at 8640 leaves 120 below.
        QCOMPARE(PixelsToTwips(Find<QPlainTextEdit>(w, "txtSetList")->height()), 1710);
        QCOMPARE(PixelsToTwips(Find<QLabel>(w, "lblSetNotes")->y()), 4470);
        QCOMPARE(Twips(Find<QPlainTextEdit>(w, "txtSetNotes")->geometry()).topLeft(),
                 QPoint(120, 4785));
        QCOMPARE(PixelsToTwips(Find<QPlainTextEdit>(w, "txtSetNotes")->height()), 1710);
        QCOMPARE(PixelsToTwips(Find<QLabel>(w, "lblComments")->y()), 6615);
        QCOMPARE(Twips(Find<QPlainTextEdit>(w, "txtComment")->geometry()).topLeft(),
                 QPoint(120, 6930));
        QCOMPARE(PixelsToTwips(Find<QPlainTextEdit>(w, "txtComment")->height()), 1710);
    }
};

QTEST_MAIN(TestFormPosition)
#include "test_FormPosition.moc"
