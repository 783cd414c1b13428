#include "support/DialogSize.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLayout>
#include <QWidget>
#include <algorithm>

namespace {

// Grows its dialog when it is shown: by then its texts and fonts are final.
class FitOnShow : public QObject {
  public:
    FitOnShow(QWidget* dialog, int minimumWidth) : QObject(dialog), minimumWidth_(minimumWidth) {
        dialog->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            Fit(static_cast<QWidget*>(watched));
        return false;
    }

  private:
    void Fit(QWidget* dialog) const {
        QLayout* layout = dialog->layout();
        const bool fixed = dialog->minimumSize() == dialog->maximumSize() ||
                           (layout && layout->sizeConstraint() == QLayout::SetFixedSize);
        QSize size = dialog->size().expandedTo(dialog->minimumSizeHint());
        if (fixed)
            size = size.expandedTo(dialog->sizeHint());
        size.setWidth(
            std::max({size.width(), TitleBarWidth(dialog->windowTitle()), minimumWidth_}));
        if (size == dialog->size())
            return;
        if (fixed) {
            // A layout that fixes the size would take the dialog back to its hint.
            if (layout)
                layout->setSizeConstraint(QLayout::SetMinimumSize);
            dialog->setFixedSize(size);
        } else {
            dialog->resize(size);
        }
    }

    const int minimumWidth_;
};

}  // namespace

int TitleBarWidth(const QString& title) {
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);  // as most window managers draw it, the widest of their choices
    const QFontMetrics metrics(font);
    // The icon and the three buttons take about a line's height each, with their spacing.
    return metrics.horizontalAdvance(title) + 8 * metrics.height();
}

int AddressFieldWidth(const QWidget& field) {
    return 60 * field.fontMetrics().averageCharWidth();
}

void FitToContentAndTitle(QWidget* dialog, int minimumWidth) {
    new FitOnShow(dialog, minimumWidth);
}
