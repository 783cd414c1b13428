#include "app/frmMain.h"

#include <QLineEdit>
#include <QResizeEvent>
#include <functional>

#include "editor/ListingEditor.h"
#include "support/FormPosition.h"
#include "support/MainLayout.h"
#include "tree/CatalogTree.h"

namespace {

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
    txtFilter->setParent(client);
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

// The tree fills the left of the client area, the frame keeps its width beside it.
void frmMain::Form_Resize() {
    if (isMinimized() || !trv || !fra || !trv->parentWidget())
        return;
    guarded("Form_Resize", [&] {
        const QWidget* client = trv->parentWidget();
        MainLayoutInput in;
        in.scaleWidth = PixelsToTwips(client->width());
        in.scaleHeight = PixelsToTwips(client->height());
        in.frameWidth = PixelsToTwips(fra->width());
        fra->measureTexts(in);
        const MainLayoutResult out = ComputeMainLayout(in);
        // The filter box stands at the top of the tree's place.
        QRect tree = ToPixels(out.tree);
        const int box = txtFilter->sizeHint().height();
        txtFilter->setGeometry(tree.x(), tree.y(), tree.width(), box);
        tree.setTop(tree.top() + box + TwipsToPixels(60));
        trv->setGeometry(tree);
        fra->setGeometry(ToPixels(out.frame));
        fra->placeTexts(out);
    });
}

void frmMain::LoadFormPosition() {
    guarded("LoadFormPosition",
            [&] { ::LoadFormPosition(this, QStringLiteral("Main"), *SettingsFile_); });
}

void frmMain::SaveFormPosition() {
    guarded("SaveFormPosition",
            [&] { ::SaveFormPosition(this, QStringLiteral("Main"), *SettingsFile_); });
}
