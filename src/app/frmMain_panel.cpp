#include "app/frmMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QTreeWidget>

#include "support/Clock.h"
#include "support/modGlobalUi.h"

namespace {
template <typename Widget>
Widget* Named(Widget* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}
}  // namespace

void frmMain::BuildPanel() {
    fra = Named(new QFrame(this), "fra");
    lblType = Named(new QLabel(QStringLiteral("&Type:"), fra), "lblType");
    cboType = Named(new QComboBox(fra), "cboType");
    lblYear = Named(new QLabel(QStringLiteral("&Year:"), fra), "lblYear");
    cboYear = Named(new QComboBox(fra), "cboYear");
    cboYear->setEditable(true);
    lblMonth = Named(new QLabel(QStringLiteral("Month:"), fra), "lblMonth");
    cboMonth = Named(new QComboBox(fra), "cboMonth");
    cboMonth->setEditable(true);
    lblDay = Named(new QLabel(QStringLiteral("Day:"), fra), "lblDay");
    cboDay = Named(new QComboBox(fra), "cboDay");
    cboDay->setEditable(true);
    lblVenue = Named(new QLabel(QStringLiteral("Ven&ue"), fra), "lblVenue");
    txtVenue = Named(new QLineEdit(fra), "txtVenue");
    lblShow = Named(new QLabel(QStringLiteral("&Concert:"), fra), "lblShow");
    txtShow = Named(new QLineEdit(fra), "txtShow");
    lblLength = Named(new QLabel(QStringLiteral("&Length:"), fra), "lblLength");
    txtLength = Named(new QLineEdit(fra), "txtLength");
    lblSource = Named(new QLabel(QStringLiteral("Sou&rce:"), fra), "lblSource");
    txtSource = Named(new QLineEdit(fra), "txtSource");
    lblGrade = Named(new QLabel(QStringLiteral("&Grade:"), fra), "lblGrade");
    txtGrade = Named(new QLineEdit(fra), "txtGrade");
    chkWrongDate = Named(new QCheckBox(QStringLiteral("Wrong Date"), fra), "chkWrongDate");
    lblFormat = Named(new QLabel(QStringLiteral("For&mat:"), fra), "lblFormat");
    icbFormat = Named(new QComboBox(fra), "icbFormat");
    lblSeeder = Named(new QLabel(QStringLiteral("&Seeder:"), fra), "lblSeeder");
    txtSeeder = Named(new QLineEdit(fra), "txtSeeder");
    lblStoredIn = Named(new QLabel(QStringLiteral("Stored &in:"), fra), "lblStoredIn");
    txtStoredIn = Named(new QLineEdit(fra), "txtStoredIn");
    lblDateLabel = Named(new QLabel(QStringLiteral("Date Added:"), fra), "lblDateLabel");
    lblDateAdded = Named(new QLabel(fra), "lblDateAdded");
    cmdClearDate = Named(new QToolButton(fra), "cmdClearDate");
    cmdClearDate->setToolTip(QStringLiteral("Clear date added."));
    lblSetList = Named(new QLabel(QStringLiteral("&Track list"), fra), "lblSetList");
    txtSetList = Named(new QPlainTextEdit(fra), "txtSetList");
    lblSetNotes = Named(new QLabel(QStringLiteral("Set/Show &Notes"), fra), "lblSetNotes");
    txtSetNotes = Named(new QPlainTextEdit(fra), "txtSetNotes");
    lblComments = Named(new QLabel(QStringLiteral("Recording &Comments:"), fra), "lblComments");
    txtComment = Named(new QPlainTextEdit(fra), "txtComment");

    auto* form = new QFormLayout(fra);
    for (auto [label, field] : std::initializer_list<std::pair<QLabel*, QWidget*>>{
             {lblType, cboType}, {lblYear, cboYear}, {lblMonth, cboMonth}, {lblDay, cboDay},
             {lblVenue, txtVenue}, {lblShow, txtShow}, {lblLength, txtLength},
             {lblSource, txtSource}, {lblGrade, txtGrade}, {nullptr, chkWrongDate},
             {lblFormat, icbFormat}, {lblSeeder, txtSeeder}, {lblStoredIn, txtStoredIn},
             {lblDateLabel, lblDateAdded}, {nullptr, cmdClearDate}, {lblSetList, txtSetList},
             {lblSetNotes, txtSetNotes}, {lblComments, txtComment}}) {
        if (label)
            label->setBuddy(field);
        form->addRow(label, field);
    }

    BuildMainLayout();
}

void frmMain::ConnectPanel() {}

void frmMain::FillDateBoxes() { ::FillDateBoxes(cboYear, cboMonth, cboDay, services_.clock.today()); }

void frmMain::MakeGradeUpperCase() { MakeUpperCase(txtGrade); }

void frmMain::ShowHideInfoFrame(bool show) { fra->setVisible(show); }
void frmMain::trv_NodeClick(QTreeWidgetItem*) {}
