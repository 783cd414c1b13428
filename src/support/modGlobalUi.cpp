#include "support/modGlobalUi.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QThreadPool>

namespace {

constexpr int kFirstYear = 1940;

// Hands the box each typed key with its text in upper case, so that the box makes one edit
// of the capital letter (and its textEdited shows it), as if it had been typed so. Text set
// by the program is left as it is.
class UpperCaseFilter : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const QString upper = key->text().toUpper();
        if (upper == key->text())
            return false;
        QKeyEvent capital(QEvent::KeyPress, key->key(), key->modifiers(), upper,
                          key->isAutoRepeat(), ushort(key->count()));
        QCoreApplication::sendEvent(watched, &capital);
        key->setAccepted(capital.isAccepted());
        return true;
    }
};

}  // namespace

void FillDateBoxes(QComboBox* year, QComboBox* month, QComboBox* day, const QDate& today) {
    for (int y = today.year(); y >= kFirstYear; --y)
        year->addItem(QString::number(y));
    for (int m = 1; m <= 12; ++m)
        month->addItem(QString::number(m));
    for (int d = 1; d <= 31; ++d)
        day->addItem(QString::number(d));
}

void MakeUpperCase(QLineEdit* box) {
    const char* const installed = "tapeshelfUpperCase";
    if (box->property(installed).toBool())
        return;
    box->setProperty(installed, true);
    box->installEventFilter(new UpperCaseFilter(box));
}

void SetRedraw(QWidget* window, bool on) {
    window->setUpdatesEnabled(on);
    if (on)
        window->update();
}

void DrawWithOneHelperThread() {
    // Qt's raster engine fills a gradient of more than about a hundred lines (a scroll bar's
    // groove, say) in pieces on the threads of the global pool, one piece each, and waits for
    // them. Waking a dozen threads for a few thousand pixels can take longer than the fill: on
    // a virtual machine of 15 cores, the undo of a typed venue in a million listings (the tree
    // scrolled and drawn again, its scroll bar too) took 4.1 to 4.7 ms with one thread against
    // 5.6 to 6.3 ms with fifteen. The program starts no work of its own on that pool.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
}
