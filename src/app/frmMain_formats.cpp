#include "app/frmMain.h"

#include <QAction>
#include <QMenu>

#include "editor/ListingEditor.h"
#include "formats/FormatRegistry.h"
#include "formats/ImageList.h"

namespace {
const QString kDontHave = QStringLiteral("<Don't Have>");
}

// The registry is read once at start-up; from then on it only grows, and every format list
// of the window grows with it (AddFormatToLists).
void frmMain::LoadFormats() {
    iml_->RemoveFormatImages();
    fra->clearFormats();
    if (mnuPopupFormat.isEmpty())
        AddPopupFormatEntry(kDontHave);
    mnuPopupFormat[0]->setText(kDontHave);
    Formats_->LoadFormats(services_.programFolder);
}

void frmMain::AddFormatToLists(int index, bool hasIcon) {
    const FormatEntry& format = Formats_->Entry(index);
    if (!hasIcon)
        iml_->Add(FormatRegistry::ImageKey(format.Name), iml_->Picture(QStringLiteral("Checked")));
    fra->addFormat(format, *iml_);
    if (mnuPopupFormat.size() - 1 < Formats_->Count())
        AddPopupFormatEntry(QStringLiteral("&") + format.Name);
}

// Each entry carries its index (0 is "<Don't Have>", k + 1 the registry's entry k), so the
// popup's handler can be connected once to the menu's triggered signal.
void frmMain::AddPopupFormatEntry(const QString& caption) {
    const int index = mnuPopupFormat.size();
    QAction* entry = mnuPopup->addAction(caption);
    entry->setObjectName(QStringLiteral("mnuPopupFormat%1").arg(index));
    entry->setData(index);
    mnuPopupFormat << entry;
}
