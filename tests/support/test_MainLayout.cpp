/*
 * Feeds ComputeMainLayout with sizes in twips and compares the places it returns with fixed
 * figures, so no window is needed. One test varies the client area and looks at tree and frame;
 * the other varies the frame's height and the label heights and looks at the boxes stacked inside
 * the frame. The unit conversions are checked separately.
 */
#include <QtTest>

#include "support/MainLayout.h"

// The main window's arrangement of tree, frame and the three multi-line boxes, in twips.
class TestMainLayout : public QObject {
    Q_OBJECT
  private slots:
    void treeAndFrameShareTheWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("treeWidth");
        QTest::addColumn<int>("frameLeft");
        QTest::addColumn<int>("height2");
        // Margin 120 + tree 5385 + gap 120 + frame 6255 + margin 120 = 12000. The frame's width is
        // fixed, so in the wider row all 3000 extra twips go to the tree: 5385 + 3000 = 8385.
        QTest::newRow("design size") << 12000 << 9000 << 5385 << 5625 << 8760;
        QTest::newRow("wider") << 15000 << 10500 << 8385 << 8625 << 10260;
    }
    void treeAndFrameShareTheWidth() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, treeWidth);
        QFETCH(int, frameLeft);
        QFETCH(int, height2);
        MainLayoutInput in;
        in.scaleWidth = width;
        in.scaleHeight = height;
        const MainLayoutResult out = ComputeMainLayout(in);
        QCOMPARE(out.tree.left, 120);
        QCOMPARE(out.tree.top, 120);
        QCOMPARE(out.tree.width, treeWidth);
        QCOMPARE(out.tree.height, height2);
        QCOMPARE(out.frame.left, frameLeft);
        QCOMPARE(out.frame.top, 120);
        QCOMPARE(out.frame.width, 6255);
        QCOMPARE(out.frame.height, height2);
    }

    void boxesShareTheFrameHeight_data() {
        QTest::addColumn<int>("frameHeight");
        QTest::addColumn<int>("notesLabelHeight");
        QTest::addColumn<int>("commentsLabelHeight");
        QTest::addColumn<int>("box");
        QTest::addColumn<int>("notesLabelTop");
        QTest::addColumn<int>("notesTop");
        QTest::addColumn<int>("commentsLabelTop");
        // In the row with differing labels the box is (8760 - 2640 - 360 - 800) / 3 = 1653. From
        // there 2640 + 1653 + 120 = 4413, + 300 = 4713, + 1653 + 120 = 6486, + 400 = 6886.
        QTest::addColumn<int>("commentTop");
        // (8760 - 2640 - 360 - 630) / 3 = 1710
        QTest::newRow("design") << 8760 << 315 << 315 << 1710 << 4470 << 4785 << 6615 << 6930;
        // the remainder is dropped: 5131 / 3
        QTest::newRow("remainder") << 8761 << 315 << 315 << 1710 << 4470 << 4785 << 6615 << 6930;
        // twice the comments label is set aside, whatever the notes label's height
        QTest::newRow("labels differ")
            << 8760 << 300 << 400 << 1653 << 4413 << 4713 << 6486 << 6886;
        // a frame too low for the boxes: the division truncates towards zero
        QTest::newRow("too low") << 2760 << 315 << 315 << -290 << 2470 << 2785 << 2615 << 2930;
    }
    void boxesShareTheFrameHeight() {
        QFETCH(int, frameHeight);
        QFETCH(int, notesLabelHeight);
        QFETCH(int, commentsLabelHeight);
        QFETCH(int, box);
        QFETCH(int, notesLabelTop);
        QFETCH(int, notesTop);
        QFETCH(int, commentsLabelTop);
        QFETCH(int, commentTop);
        MainLayoutInput in;
        in.scaleWidth = 12000;
        // The frame is 240 lower than the client area, 120 above and below, so this yields exactly
        // the wanted frame height.
        in.scaleHeight = frameHeight + 240;
        in.setNotesLabelHeight = notesLabelHeight;
        in.commentsLabelHeight = commentsLabelHeight;
        const MainLayoutResult out = ComputeMainLayout(in);
        QCOMPARE(out.frame.height, frameHeight);
        QCOMPARE(out.setListHeight, box);
        QCOMPARE(out.setNotesLabelTop, notesLabelTop);
        QCOMPARE(out.setNotesLeft, 120);
        QCOMPARE(out.setNotesTop, notesTop);
        QCOMPARE(out.setNotesHeight, box);
        QCOMPARE(out.commentsLabelTop, commentsLabelTop);
        QCOMPARE(out.commentLeft, 120);
        QCOMPARE(out.commentTop, commentTop);
        QCOMPARE(out.commentHeight, box);
    }

    void twipsAndPixels() {
        // 15 twips to a pixel: 800 * 15 = 12000 and 6255 / 15 = 417; negative places convert as
        // well.
        QCOMPARE(PixelsToTwips(800), 12000);
        QCOMPARE(TwipsToPixels(6255), 417);
        QCOMPARE(TwipsToPixels(-300), -20);
        QCOMPARE(TwipsToPixels(22), 1);  // nearest pixel
    }
};

// Plain arithmetic without widgets, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestMainLayout)
#include "test_MainLayout.moc"
