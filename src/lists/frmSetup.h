#pragma once

#include <QDialog>
#include <QStringList>

class CatalogDocument;
class Dialogs;
class QListWidget;
class QPushButton;

// Edits one of the open catalog's two lists of names, the recording types or the web
// sources. Every change goes straight into the document; there is no cancel.
class frmSetup : public QDialog {
    Q_OBJECT
  public:
    enum SetupScreenType { WebSources = 0, RecordingTypes = 1 };

    // `reservedWords` are the built-in recording types, which no list may take as a new entry.
    frmSetup(Dialogs& dialogs, CatalogDocument& document, QStringList reservedWords,
             QWidget* parent = nullptr);
    ~frmSetup() override;

    void LoadScreen(int screenType);

    QString ElementName;
    QString ItemNoun;
    QString PromptText;

    QListWidget* lst = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdOK = nullptr;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void LoadElements();
    void lst_Click();
    void lst_DblClick();
    void cmdAdd_Click();
    void cmdDelete_Click();
    void Form_Resize();
    QStringList ListedEntries() const;

    Dialogs& dialogs_;
    CatalogDocument& document_;
    QStringList reservedWords_;
};
