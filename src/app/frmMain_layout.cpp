#include "app/frmMain.h"

#include <QLineEdit>
#include <QResizeEvent>
#include <QSplitter>
#include <QVBoxLayout>
#include <functional>

#include "editor/ListingEditor.h"
#include "support/FormPosition.h"
#include "support/MainLayout.h"
#include "support/clsINI.h"
#include "tree/CatalogTree.h"

namespace {

// A splitter that tells when it has laid out its parts after a change of its size, so
// that they can be given their shares again.
class SharingSplitter : public QSplitter {
  public:
    explicit SharingSplitter(std::function<void()> resized)
        : QSplitter(Qt::Horizontal), resized_(std::move(resized)) {}

  protected:
    void resizeEvent(QResizeEvent* event) override {
        QSplitter::resizeEvent(event);
        resized_();
    }

  private:
    std::function<void()> resized_;
};

const QString kSplitterKey = QStringLiteral("Splitter");

}  // namespace

void frmMain::BuildMainLayout() {
    // The filter box above the tree on the left, the editor frame on the right, a splitter
    // between them; the client area keeps the design's margin of 120 twips around them.
    auto* treeSide = new QWidget;
    treeSide->setObjectName(QStringLiteral("treeSide"));
    auto* column = new QVBoxLayout(treeSide);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(TwipsToPixels(60));
    column->addWidget(txtFilter);
    column->addWidget(trv, 1);
    splMain = new SharingSplitter([this] { Form_Resize(); });
    splMain->setObjectName(QStringLiteral("splMain"));
    splMain->setChildrenCollapsible(false);
    splMain->setHandleWidth(TwipsToPixels(120));
    splMain->addWidget(treeSide);
    splMain->addWidget(fra);
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    auto* margins = new QVBoxLayout(client);
    const int margin = TwipsToPixels(120);
    margins->setContentsMargins(margin, margin, margin, margin);
    margins->addWidget(splMain);
    setCentralWidget(client);
    // The user's move of the splitter sets the share the tree keeps as the window resizes.
    connect(splMain, &QSplitter::splitterMoved, this, [this] {
        const QList<int> sizes = splMain->sizes();
        const int total = sizes.value(0) + sizes.value(1);
        if (total > 0)
            treeShare_ = double(sizes.value(0)) / total;
    });
}

void frmMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    Form_Resize();
}

// The splitter keeps the tree's share of the width; the design's widths give the share at
// first (the frame 6255 twips wide at the design size). The frame's fields stretch with it.
void frmMain::Form_Resize() {
    if (isMinimized() || !splMain)
        return;
    guarded("Form_Resize", [&] {
        const QList<int> sizes = splMain->sizes();
        const int total = sizes.value(0) + sizes.value(1);
        if (total <= 0)
            return;
        if (treeShare_ < 0) {
            MainLayoutInput design;  // the design's client area: 12000 x 9000 twips
            design.scaleWidth = 12000;
            design.scaleHeight = 9000;
            const MainLayoutResult out = ComputeMainLayout(design);
            treeShare_ = double(out.tree.width) / (out.tree.width + out.frame.width);
        }
        const int tree = int(total * treeShare_ + 0.5);
        splMain->setSizes({tree, total - tree});

        // A frame without a layout manager has its three text boxes placed here.
        MainLayoutInput in;
        in.scaleWidth = PixelsToTwips(centralWidget()->width());
        in.scaleHeight = PixelsToTwips(centralWidget()->height());
        in.frameWidth = PixelsToTwips(fra->width());
        fra->measureTexts(in);
        fra->placeTexts(ComputeMainLayout(in));
    });
}

void frmMain::LoadFormPosition() {
    guarded("LoadFormPosition", [&] {
        ::LoadFormPosition(this, QStringLiteral("Main"), *SettingsFile_);
        // The splitter's place: the tree's share of the width, in thousandths.
        const int share = SettingsFile_->ReadLong(QStringLiteral("Main"), kSplitterKey, -1);
        if (share > 0 && share < 1000)
            treeShare_ = share / 1000.0;
        Form_Resize();
    });
}

void frmMain::SaveFormPosition() {
    guarded("SaveFormPosition", [&] {
        ::SaveFormPosition(this, QStringLiteral("Main"), *SettingsFile_);
        if (treeShare_ > 0)
            SettingsFile_->WriteValue(QStringLiteral("Main"), kSplitterKey,
                                      QString::number(int(treeShare_ * 1000 + 0.5)));
    });
}
