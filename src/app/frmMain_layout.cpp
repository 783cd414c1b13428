#include <QLabel>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <functional>
#include "tree/CatalogTree.h"

#include "app/frmMain.h"
#include "support/ErrorReport.h"
#include "support/FormPosition.h"
#include "support/MainLayout.h"
#include "support/WindowDialogs.h"

namespace {

const char* const kModule = "frm";

// Runs `onResize` whenever the watched widget changes size.
class ResizeWatcher : public QObject {
  public:
    ResizeWatcher(QObject* parent, std::function<void()> onResize)
        : QObject(parent), onResize_(std::move(onResize)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize)
            onResize_();
        return false;
    }

  private:
    std::function<void()> onResize_;
};

QRect ToPixels(const TwipsRect& r) {
    return QRect(TwipsToPixels(r.left), TwipsToPixels(r.top), std::max(0, TwipsToPixels(r.width)),
                 std::max(0, TwipsToPixels(r.height)));
}

}  // namespace

void frmMain::BuildMainLayout() {
    // The tree and the editor frame sit on a plain client area and are placed by Form_Resize.
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    trv->setParent(client);
    fra->setParent(client);
    const MainLayoutInput design;
    trv->move(TwipsToPixels(120), TwipsToPixels(design.treeTop));
    fra->resize(TwipsToPixels(design.frameWidth), fra->height());
    setCentralWidget(client);
    client->installEventFilter(new ResizeWatcher(client, [this] { Form_Resize(); }));
}

void frmMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    Form_Resize();
}

void frmMain::Form_Resize() {
    if (isMinimized() || !trv || !fra || !trv->parentWidget())
        return;
    Guarded(services_.dialogs, kModule, "Form_Resize", [&] {
        const QWidget* client = trv->parentWidget();
        MainLayoutInput in;
        in.scaleWidth = PixelsToTwips(client->width());
        in.scaleHeight = PixelsToTwips(client->height());
        in.treeTop = PixelsToTwips(trv->y());
        in.frameWidth = PixelsToTwips(fra->width());
        in.setListTop = PixelsToTwips(txtSetList->y());
        in.setNotesLabelHeight = PixelsToTwips(lblSetNotes->height());
        in.commentsLabelHeight = PixelsToTwips(lblComments->height());
        const MainLayoutResult out = ComputeMainLayout(in);

        trv->setGeometry(ToPixels(out.tree));
        fra->setGeometry(ToPixels(out.frame));
        // A frame arranged by a layout manager sizes its boxes itself.
        if (fra->layout())
            return;
        txtSetList->resize(txtSetList->width(), std::max(0, TwipsToPixels(out.setListHeight)));
        lblSetNotes->move(lblSetNotes->x(), TwipsToPixels(out.setNotesLabelTop));
        txtSetNotes->setGeometry(TwipsToPixels(out.setNotesLeft), TwipsToPixels(out.setNotesTop),
                                 txtSetNotes->width(),
                                 std::max(0, TwipsToPixels(out.setNotesHeight)));
        lblComments->move(lblComments->x(), TwipsToPixels(out.commentsLabelTop));
        txtComment->setGeometry(TwipsToPixels(out.commentLeft), TwipsToPixels(out.commentTop),
                                txtComment->width(), std::max(0, TwipsToPixels(out.commentHeight)));
    });
}

void frmMain::LoadFormPosition() {
    Guarded(services_.dialogs, kModule, "LoadFormPosition",
            [&] { ::LoadFormPosition(this, QStringLiteral("Main"), *SettingsFile_); });
}

void frmMain::SaveFormPosition() {
    Guarded(services_.dialogs, kModule, "SaveFormPosition",
            [&] { ::SaveFormPosition(this, QStringLiteral("Main"), *SettingsFile_); });
}
