#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUndoCommand>
#include <QVector>
#include <optional>
#include <pugixml.hpp>

class CatalogHistory;

// The kinds of step of the catalog's history (see CatalogHistory).

// A step of the catalog: the first redo() is skipped when the change was made before the
// step was pushed, and only undo and later redos notify.
class CatalogStep : public QUndoCommand {
  public:
    CatalogStep(CatalogHistory& history, const QString& text, bool alreadyDone);
    void redo() final;
    void undo() final;
    // How many listings the step's last run added after the catalog's last child, when that
    // is all it did (the recovery file then prints only them); 0 otherwise.
    virtual int lastRunAppended() const { return 0; }

  protected:
    // Makes the change (`forward`) or takes it back; `replay` outside the first run.
    virtual void apply(bool forward, bool replay) = 0;
    CatalogHistory& history_;

  private:
    bool firstRun_ = true;
    bool alreadyDone_;
};

// One field of a listing: an attribute, or the text of a child element (`SetList`, `Notes`,
// `Comment`). No value: the attribute is missing (a text reads as empty).
struct FieldChange {
    QByteArray name;
    bool isText = false;
    std::optional<QString> before;
    std::optional<QString> after;

    // The change of `item`'s attribute `name` to `after`, its value now being the before.
    static FieldChange attribute(pugi::xml_node item, const char* name,
                                 std::optional<QString> after);
    static FieldChange text(pugi::xml_node item, const char* name, const QString& after);
};

// Changed fields of one listing, e.g. "Venue change" or a format with its date added.
// A step with a typing round merges with the next one of the same round, listing and field.
class ListingFieldsStep : public CatalogStep {
  public:
    static constexpr int kTypingId = 1;
    // `item` is the listing changed, found again by its `ID` when the step runs again.
    ListingFieldsStep(CatalogHistory& history, pugi::xml_node item, const QString& text,
                      QVector<FieldChange> changes, bool alreadyDone, int typingRound = -1);
    int id() const override { return typingRound_ >= 0 ? kTypingId : -1; }
    bool mergeWith(const QUndoCommand* other) override;
    const QString& listingId() const { return listingId_; }
    // The listing the step's last run changed (null when it found none). Held only until the
    // next step: a later one may free it.
    pugi::xml_node changedListing() const { return changed_; }

  protected:
    void apply(bool forward, bool replay) override;

  private:
    QString listingId_;
    QVector<FieldChange> changes_;
    int typingRound_;
    pugi::xml_node changed_;
};

// A listing added (New Source, Copy) or removed (Delete). A removed listing comes back where
// it was in the document, with its `ID`.
class ListingPresenceStep : public CatalogStep {
  public:
    // `item` is in the catalog: just added (`added`, the step is done), or about to be
    // removed (the step's first run removes it).
    ListingPresenceStep(CatalogHistory& history, pugi::xml_node item, const QString& text,
                        bool added);
    int lastRunAppended() const override { return appended_ ? 1 : 0; }

  protected:
    void apply(bool forward, bool replay) override;

  private:
    void insert();
    void remove();
    bool added_;
    QString listingId_;
    // Where it goes back: at the end, or beside the nearest unique listing (found again by
    // its `ID`).
    bool last_ = false;
    QString nextId_, previousId_;
    pugi::xml_document kept_;
    bool appended_;
};

// Listings appended together (an import, a scan): undone by removing them, redone by
// appending them again. The window builds everything again either way.
class ListingsAddedStep : public CatalogStep {
  public:
    // The listings are in the catalog already.
    ListingsAddedStep(CatalogHistory& history, const QVector<pugi::xml_node>& items,
                      const QString& text);
    int lastRunAppended() const override { return appended_; }

  protected:
    void apply(bool forward, bool replay) override;

  private:
    QStringList ids_;
    pugi::xml_document kept_;
    int appended_;
};

// The entries of one of the catalog's lists (`Type` or `WebSource` elements) before and
// after the list setup.
class ListEntriesStep : public CatalogStep {
  public:
    ListEntriesStep(CatalogHistory& history, const QString& elementName, QStringList before,
                    QStringList after, const QString& text);

  protected:
    void apply(bool forward, bool replay) override;

  private:
    QByteArray elementName_;
    QStringList before_, after_;
};

// The whole catalog replaced by other content (a backup restored, recovered changes); the
// bytes of both are kept.
class CatalogReplacedStep : public CatalogStep {
  public:
    CatalogReplacedStep(CatalogHistory& history, QByteArray before, QByteArray after,
                        const QString& text);

  protected:
    void apply(bool forward, bool replay) override;

  private:
    QByteArray before_, after_;
};
