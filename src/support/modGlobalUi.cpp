#include "support/modGlobalUi.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>

void FillDateBoxes(QComboBox* year, QComboBox* month, QComboBox* day, const QDate& today) {
    for (int y = today.year(); y >= 1940; --y)
        year->addItem(QString::number(y));
    for (int m = 1; m <= 12; ++m)
        month->addItem(QString::number(m));
    for (int d = 1; d <= 31; ++d)
        day->addItem(QString::number(d));
}

void MakeUpperCase(QLineEdit* box) {
    QObject::connect(box, &QLineEdit::textEdited, box, [box](const QString& text) {
        const QString upper = text.toUpper();
        if (upper == text)
            return;
        const int cursor = box->cursorPosition();
        box->setText(upper);
        box->setCursorPosition(std::min(cursor, int(upper.size())));
        // setText does not count as the user's edit; the box's edit handlers see the
        // upper-case text through textEdited once more.
        emit box->textEdited(upper);
    });
}

void SetRedraw(QWidget* window, bool on) {
    window->setUpdatesEnabled(on);
    if (on)
        window->update();
}

void ClearTree(QTreeWidget* tree) {
    tree->clear();
}
