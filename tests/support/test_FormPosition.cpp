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
        w.move(30, 40);
        QVERIFY(f.close());
        QCOMPARE(MainSection(f), QStringList({"Height=9000", "Left=450", "Top=600", "Width=12000",
                                              "WindowState=0"}));
    }

    void maximizedReopensMaximizedOverItsNormalPlace() {
        MainWindowFixture f;
        StartShown(f).move(30, 40);
        QVERIFY(f.close());

        frmMain& second = StartShown(f);
        QCOMPARE(second.pos(), QPoint(30, 40));
        second.showMaximized();
        QVERIFY(f.close());
        QCOMPARE(MainSection(f), QStringList({"Height=9000", "Left=450", "Top=600", "Width=12000",
                                              "WindowState=2"}));

        frmMain& third = StartShown(f);
        QVERIFY(third.isMaximized());
        third.showNormal();
        QTRY_COMPARE(third.pos(), QPoint(30, 40));
        QCOMPARE(third.size(), QSize(800, 600));
    }

    void minimizedCloseLeavesTheSettings() {
        MainWindowFixture f;
        StartShown(f).move(30, 40);
        QVERIFY(f.close());
        const QStringList before = MainSection(f);

        frmMain& w = StartShown(f);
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

    void treeAndFrameFollowTheWindow() {
        MainWindowFixture f;
        frmMain& w = StartShown(f);
        const QWidget* client = w.centralWidget();
        QCOMPARE(Tree(w)->parentWidget(), client);
        QCOMPARE(Editor(w)->parentWidget(), client);
        const int height = PixelsToTwips(client->height()) - 240;
        // The tree's place: the filter box at its top, the tree below it.
        const QWidget* filterBox = Find<QWidget>(w, "txtFilter");
        const auto treePlace = [&] {
            return Twips(filterBox->geometry().united(Tree(w)->geometry()));
        };
        QVERIFY(filterBox->geometry().bottom() < Tree(w)->geometry().top());
        QCOMPARE(filterBox->width(), Tree(w)->width());
        QCOMPARE(treePlace(), QRect(120, 120, 5385, height));
        QCOMPARE(Twips(Editor(w)->geometry()), QRect(5625, 120, 6255, height));

        // Smaller than designed (the limit lifted) the tree gives way, the frame keeps its width.
        w.setMinimumSize(0, 0);
        w.resize(700, 500);
        const int smaller = PixelsToTwips(client->height()) - 240;
        QCOMPARE(treePlace(), QRect(120, 120, 10500 - 6255 - 360, smaller));
        QCOMPARE(Twips(Editor(w)->geometry()), QRect(120 + 3885 + 120, 120, 6255, smaller));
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
        w.resize(800, 600 + w.height() - w.centralWidget()->height());
        QCOMPARE(w.centralWidget()->size(), QSize(800, 600));
        QCOMPARE(PixelsToTwips(Editor(w)->height()), 8760);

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
