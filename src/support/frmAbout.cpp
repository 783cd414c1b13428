/*
 * Builds the about box in code and places its controls by hand, at a fixed width and with a height
 * that follows the texts. The constructor creates the controls, then Form_Load fills in the icon
 * and texts and calls ArrangeControls. The layout runs again when the folder line changes and when
 * the box is shown; it starts from the same constants each time, so repeating it is harmless.
 */
#include "support/frmAbout.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "support/Dialogs.h"
#include "support/MainLayout.h"

namespace {

// What the program says about itself.
const char* const kDescription =
    "Keeps a collector's catalog of music recordings (concert recordings, albums, "
    "interviews, outtakes and videos) in one XML file.";
const char* const kLegalNotice =
    "Tapeshelf comes without any warranty; use it at your own risk. Copyright (C) 2026";
const char* const kCompany = "the Tapeshelf developers";

constexpr int kClientWidth = 6000;  // twips
constexpr int kIconSize = 32;       // pixels

int Px(int twips) {
    return TwipsToPixels(twips);
}

// The text can be selected with the mouse, so a user can copy the version or the folder.
QLabel* NewLabel(QWidget* parent, const char* name, bool wrap) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(wrap);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Places a label at (left, top), `width` wide and as high as its text needs there.
void PlaceLabel(QLabel* label, int left, int top, int width) {
    // The -1 stands for "no height for this width" and makes the next line fall back on the size
    // hint, as it does for a label without wrapping.
    const int height = label->wordWrap() ? label->heightForWidth(width) : -1;
    label->setGeometry(left, top, width, height > 0 ? height : label->sizeHint().height());
}

}  // namespace

QString ProgramVersionText() {
    return QStringLiteral("Version %1.%2.%3")
        .arg(TAPESHELF_VERSION_MAJOR)
        .arg(TAPESHELF_VERSION_MINOR)
        .arg(TAPESHELF_VERSION_PATCH);
}

frmAbout::frmAbout(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    imgIcon = NewLabel(this, "imgIcon", false);
    lblTitle = NewLabel(this, "lblTitle", false);
    QFont bold = lblTitle->font();
    bold.setBold(true);
    lblTitle->setFont(bold);
    lblVersion = NewLabel(this, "lblVersion", false);
    lblDescription = NewLabel(this, "lblDescription", true);
    lblFolder = NewLabel(this, "lblFolder", true);
    // Hidden explicitly, so that ArrangeControls leaves no room for it until setFolderLine
    // supplies a text.
    lblFolder->hide();
    for (int i = 0; i < 2; ++i) {
        lin[i] = new QFrame(this);
        lin[i]->setObjectName(QStringLiteral("lin%1").arg(i));
        // Without this the frame would not paint its own Window colour, and the line would stay
        // invisible.
        lin[i]->setAutoFillBackground(true);
        QPalette colour = lin[i]->palette();
        colour.setColor(QPalette::Window, i == 0 ? QColor(Qt::white) : QColor(Qt::gray));
        lin[i]->setPalette(colour);
    }
    lblDisclaimer = NewLabel(this, "lblDisclaimer", true);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // Enter answers the default button, Escape closes the box as well.
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    // The pointer is the normal arrow over the box, whatever the owner shows.
    setCursor(Qt::ArrowCursor);
    // Must come last: it ends in ArrangeControls, which uses every control created above.
    Form_Load();
}

void frmAbout::Form_Load() {
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    // The owner's window icon is preferred; without an owner, or when its icon is null, the
    // application's icon serves for both the title bar and the picture.
    const QIcon icon =
        owner && !owner->windowIcon().isNull() ? owner->windowIcon() : QApplication::windowIcon();
    setWindowIcon(icon);
    imgIcon->setPixmap(icon.pixmap(kIconSize, kIconSize));
    setWindowTitle(QStringLiteral("About ") + kProgramTitle);
    lblTitle->setText(kProgramTitle);
    lblVersion->setText(ProgramVersionText());
    lblDescription->setText(QString::fromUtf8(kDescription));
    lblDisclaimer->setText(QString::fromUtf8(kLegalNotice) + QStringLiteral(" by ") +
                           QString::fromUtf8(kCompany));
    ArrangeControls();
}

void frmAbout::setFolderLine(const QString& text) {
    lblFolder->setText(text);
    // The visibility has to be set before the layout runs, because ArrangeControls decides by it
    // whether the line takes up space.
    lblFolder->setVisible(!text.isEmpty());
    ArrangeControls();
}

void frmAbout::showEvent(QShowEvent* event) {
    ArrangeControls();  // the fonts are final now
    QDialog::showEvent(event);
}

void frmAbout::ArrangeControls() {
    const int margin = Px(120);
    const int width = Px(kClientWidth);
    imgIcon->setGeometry(margin, margin, kIconSize, kIconSize);
    const int textLeft = margin + kIconSize + margin;
    const int textWidth = width - textLeft - margin;
    PlaceLabel(lblTitle, textLeft, margin, textWidth);
    // QRect::bottom() is the last row inside the rectangle, hence the + 1: a label at top 8 with
    // height 16 has bottom 23, and the next one starts at 24.
    PlaceLabel(lblVersion, textLeft, lblTitle->geometry().bottom() + 1, textWidth);
    PlaceLabel(lblDescription, textLeft, lblVersion->geometry().bottom() + 1 + margin / 2,
               textWidth);
    int textBottom = lblDescription->geometry().bottom() + 1;
    // isHidden() rather than !isVisible(): before the box is shown all its children count as not
    // visible, but only an explicitly hidden one counts as hidden.
    if (!lblFolder->isHidden()) {
        PlaceLabel(lblFolder, textLeft, textBottom + margin / 2, textWidth);
        textBottom = lblFolder->geometry().bottom() + 1;
    }

    // The separator goes below the icon or the text, whichever reaches further down.
    const int lineTop = std::max(textBottom, imgIcon->geometry().bottom() + 1) + margin;
    // The white and the gray strip touch each other and together look like one engraved line.
    lin[0]->setGeometry(margin, lineTop, width - 2 * margin, Px(15));
    lin[1]->setGeometry(margin, lineTop + Px(15), width - 2 * margin, Px(15));

    // The button has a minimum size in twips but grows when its style or font needs more.
    const QSize button = cmdOK->sizeHint().expandedTo(QSize(Px(1215), Px(375)));
    const int disclaimerTop = lineTop + margin;
    cmdOK->setGeometry(width - button.width() - margin, disclaimerTop, button.width(),
                       button.height());
    // The three margins are the one left of the notice, the one between notice and button, and the
    // one right of the button.
    PlaceLabel(lblDisclaimer, margin, disclaimerTop, width - button.width() - 3 * margin);
    // The client area ends below the button, and below a notice that runs longer.
    const int bottom = std::max(cmdOK->geometry().bottom(), lblDisclaimer->geometry().bottom());
    setFixedSize(width, bottom + 1 + margin);
}
