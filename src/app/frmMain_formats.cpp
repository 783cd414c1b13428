#include "app/frmMain.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>

#include "formats/FormatRegistry.h"
#include "formats/ImageList.h"
#include "support/WindowDialogs.h"

namespace {
const QString kDontHave = QStringLiteral("<Don't Have>");
}

// The registry is read once at start-up; from then on it only grows, and every format list
// of the window grows with it (AddFormatToLists).
void frmMain::LoadFormats() {
    if (!iml_)
        iml_ = std::make_shared<ImageList>();
    if (!Formats_) {
        Formats_ = std::make_unique<FormatRegistry>(services_.dialogs);
        Formats_->setIconLoader([this](const QString& name, const QString& bitmapPath) {
            iml_->Add(FormatRegistry::ImageKey(name), ImageList::LoadBitmap(bitmapPath));
        });
        Formats_->setAddedHandler(
            [this](int index, bool hasIcon) { AddFormatToLists(index, hasIcon); });
    }
    iml_->RemoveFormatImages();
    icbFormat->clear();
    icbFormat->addItem(QIcon(), QString(), QString());
    if (mnuPopupFormat.isEmpty())
        AddPopupFormatEntry(kDontHave);
    mnuPopupFormat[0]->setText(kDontHave);
    Formats_->LoadFormats(services_.programFolder);
}

void frmMain::AddFormatToLists(int index, bool hasIcon) {
    const FormatEntry& format = Formats_->Entry(index);
    if (!hasIcon)
        iml_->Add(FormatRegistry::ImageKey(format.Name), iml_->Picture(QStringLiteral("Checked")));
    AddFormatBoxItem(icbFormat, format, *iml_);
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

void frmMain::FillFormatBoxes() {
    FillFormatBox(icbFormat, *Formats_, *iml_);
    if (mnuPopupFormat.isEmpty())
        AddPopupFormatEntry(kDontHave);
    for (int k = 0; k < Formats_->Count(); ++k) {
        const QString caption = QStringLiteral("&") + Formats_->Entry(k).Name;
        if (k + 1 < mnuPopupFormat.size())
            mnuPopupFormat[k + 1]->setText(caption);
        else
            AddPopupFormatEntry(caption);
    }
}
