/*
 * Starts the main window over a prepared program folder and compares the format box, the popup
 * menu and the tree's image list, first after start-up and again after a catalog brings in an
 * unknown format. Bitmaps, formats.ini and scripted answers have to be in place before the call
 * that uses them, start() or OpenCatalog(). The built-in images are checked on their own, without
 * a window.
 */
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QTest>
#include "tree/CatalogTree.h"

#include "MainWindowFixture.h"
#include "formats/FormatRegistry.h"
#include "formats/ImageList.h"

// The window's format lists: the image list, the format box and the popup entries follow
// the registry, in its order, from start-up on.
class FormatListsTest : public QObject {
    Q_OBJECT

    static QStringList BoxKeys(const QComboBox* box) {
        // Joins an entry's data and text with a bar so that one comparison covers both. The blank
        // first entry comes out as "|".
        QStringList keys;
        for (int i = 0; i < box->count(); ++i)
            keys << box->itemData(i).toString() + QLatin1Char('|') + box->itemText(i);
        return keys;
    }
    static QStringList PopupCaptions(const frmMain& w) {
        QStringList captions;
        for (const QAction* entry : Entries(w, "mnuPopupFormat"))
            captions << entry->text();
        return captions;
    }

  private slots:
    void builtInImagesAreNineDistinctPictures() {
        ImageList images;
        QCOMPARE(images.Keys(), ImageList::BuiltInKeys());
        QCOMPARE(images.Count(), 9);
        QList<QImage> drawn;
        for (const QString& key : ImageList::BuiltInKeys()) {
            const QImage picture = images.Picture(key).toImage();
            QCOMPARE(picture.size(), QSize(16, 16));
            // QImage compares by content, so two keys that draw the same picture are caught even
            // though they are separate images.
            QVERIFY2(!drawn.contains(picture),
                     qPrintable(key + QStringLiteral(" looks like another image")));
            drawn << picture;
        }
    }

    void listsFollowTheRegistry() {
        MainWindowFixture f;
        QDir().mkpath(f.folder.file(QStringLiteral("Formats")));
        QImage bitmap(16, 16, QImage::Format_RGB32);
        bitmap.fill(QColor(192, 192, 192));
        // One red pixel on a silver ground shows that the mask removes the silver and leaves other
        // colours alone.
        bitmap.setPixelColor(5, 5, Qt::red);
        QVERIFY(bitmap.save(f.folder.file(QStringLiteral("Formats/FLAC.bmp")), "BMP"));
        f.folder.write(QStringLiteral("formats.ini"),
                       "[Formats]\r\nFLAC=Lossless\r\nMP3=Lossy\r\n");
        frmMain& w = f.start();

        QCOMPARE(BoxKeys(Find<QComboBox>(w, "icbFormat")),
                 (QStringList{"|", "FLAC|FLAC", "MP3|MP3"}));
        QVERIFY(Find<QComboBox>(w, "icbFormat")->itemIcon(0).isNull());
        QCOMPARE(PopupCaptions(w), (QStringList{"<Don't Have>", "&FLAC", "&MP3"}));
        // Skips the nine built-in images. The format images follow them in registry order.
        QCOMPARE(Tree(w)->images()->Keys().mid(9), (QStringList{"FormatFLAC", "FormatMP3"}));
        const QImage flac = Tree(w)->images()->Picture(QStringLiteral("FormatFLAC")).toImage();
        QCOMPARE(flac.pixelColor(0, 0).alpha(), 0);  // silver is see-through
        QCOMPARE(flac.pixelColor(5, 5), QColor(Qt::red));
        // A format without a bitmap shows the tick of "Checked".
        QCOMPARE(Tree(w)->images()->Picture(QStringLiteral("FormatMP3")).toImage(),
                 Tree(w)->images()->Picture(QStringLiteral("Checked")).toImage());

        // A format met in a catalog joins every list at its end.
        f.dialogs.answerMessage(MsgAnswer::No);
        w.OpenCatalog(
            f.folder.write(QStringLiteral("Shows.xml"),
                           "<Catalog><Item ID=\"1\" Year=\"1994\" Format=\"DAT\"/></Catalog>"));
        QCOMPARE(f.dialogs.last().text,
                 QStringLiteral("Detected a new format type: DAT\r\nIs this a lossless format?"));
        QCOMPARE(BoxKeys(Find<QComboBox>(w, "icbFormat")),
                 (QStringList{"|", "FLAC|FLAC", "MP3|MP3", "DAT|DAT"}));
        QCOMPARE(PopupCaptions(w), (QStringList{"<Don't Have>", "&FLAC", "&MP3", "&DAT"}));
        // "<Don't Have>" takes position 0, FLAC 1 and MP3 2, so DAT gets 3, and the entry's data
        // must agree with that position.
        QCOMPARE(Entry(w, "mnuPopupFormat", 3)->data().toInt(), 3);
        QVERIFY(!Tree(w)
                     ->nodes()
                     .data(Tree(w)->nodes().indexOf(FindNode(w, QStringLiteral("s1"))),
                           Qt::DecorationRole)
                     .value<QIcon>()
                     .isNull());

        // Any other format box can show the same formats, from the registry as formats.ini
        // now holds them (in the file's order).
        FormatRegistry registry(f.dialogs);
        registry.LoadFormats(f.folder.path());
        QComboBox other;
        FillFormatBox(&other, registry, *Tree(w)->images());
        // Sorted because the orders differ. The window appended DAT and shows FLAC, MP3, DAT,
        // while a fresh load takes the FLAC bitmap first and then the sorted keys: FLAC, DAT, MP3.
        QStringList filled = BoxKeys(&other), shown = BoxKeys(Find<QComboBox>(w, "icbFormat"));
        filled.sort();
        shown.sort();
        QCOMPARE(filled, shown);
        // Filling another box must not add entries to the window's popup.
        QCOMPARE(PopupCaptions(w).size(), 4);
    }

    void unreadableBitmapIsReportedAtStartUp() {
        MainWindowFixture f;
        f.folder.write(QStringLiteral("Formats/Broken.bmp"), "not a picture");
        // Announced before start(), since the report is raised while the window loads.
        f.dialogs.expectErrorReport();
        f.start();
        QCOMPARE(f.dialogs.count(ScriptedDialogs::Kind::ErrorReport), 1);
        QVERIFY(f.dialogs.last().information.contains(QStringLiteral("Procedure: Form_Load")));
    }
};

QTEST_MAIN(FormatListsTest)
#include "test_format_lists.moc"
