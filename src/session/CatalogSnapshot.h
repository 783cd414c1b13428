#pragma once

#include <QDateTime>
#include <QString>
#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <vector>

class QIODevice;
class PiecePrinter;

// The catalog as the bytes of a file, taken on the user-interface thread so that a worker
// can write them while the user goes on editing. Taking it only prints the elements (on
// several threads, while the calling one walks the listings); it is written without
// indentation, which the program reads like any catalog file.
//
// The bytes are kept in pieces of a thousand of the root's children. After a snapshot went
// into its file, the next one can be taken from that file: when only the content of some
// listings changed, only the pieces holding them are printed again, and the others are
// copied from the file the new one replaces.
class CatalogSnapshot {
  public:
    // Empty when the document has no root element.
    static CatalogSnapshot take(const pugi::xml_document& document);
    // The document again, where since `written` was taken nothing changed but the attributes
    // and elements within the listings `changed` (which are still in the document), and
    // `appended` listings were added after the root's last child. `written` is as its file
    // holds it (asWritten()), and the new snapshot is to replace that file. Nothing when the
    // whole document is to be printed: the root's first child (or, with nothing appended,
    // its last) is not the one `written` saw, or not exactly `appended` children follow the
    // last one it saw, or a listing of `changed` is not among the children, or most pieces
    // would be printed again.
    static std::optional<CatalogSnapshot> takeChanged(const pugi::xml_document& document,
                                                      const CatalogSnapshot& written,
                                                      std::vector<pugi::xml_node> changed,
                                                      int appended = 0);
    // This snapshot as its file holds it, once written (the file last modified at
    // `modified`): the pieces' texts are let go, and a snapshot taken from it copies them
    // from the file.
    CatalogSnapshot asWritten(const QDateTime& modified) const;

    bool isEmpty() const { return head_.empty(); }
    qint64 size() const;
    // The pieces printed, as opposed to copied from the file being replaced.
    int printedPieces() const;
    // Whether the file at `path` can be the one this snapshot copies from: it has the size,
    // the time and the beginning of the one written. Always true when nothing is copied.
    bool canCopyFrom(const QString& path) const;
    // Writes the whole file into `device`, copying from `replaced` what is not printed; false
    // when a read or a write failed or `cancel` was set (looked at between pieces).
    bool write(QIODevice& device, QIODevice* replaced = nullptr,
               const std::atomic<bool>* cancel = nullptr) const;
    // The same through the program's safe replace, copying from the file being replaced.
    bool writeFile(const QString& path, const std::atomic<bool>* cancel = nullptr,
                   QString* error = nullptr) const;

    // Up to a thousand of the root's children, printed or to be copied.
    struct Piece {
        int first = 0;  // the index of its first child in children_
        int count = 0;
        qint64 size = 0;
        qint64 fileOffset = -1;  // where it is in the file being replaced, when not printed
        std::string text;        // the printed bytes
    };

  private:
    friend class SnapshotInTurns;
    // Whether a piece is to be copied from the file being replaced.
    bool copiesFromFile() const;

    std::string head_;  // the declaration and the root's start tag
    std::deque<Piece> pieces_;
    std::string tail_;
    // The root's children when it was taken, in order.
    std::shared_ptr<const std::vector<pugi::xml_node>> children_;
    // The file the pieces not printed are copied from, as it was written.
    qint64 basisSize_ = -1;
    QDateTime basisModified_;
};

// The whole document taken as by CatalogSnapshot::take(), a little at a time, so that the
// calling thread (the window's) can go on with other work between turns. Between turns the
// document may change only within listings, and those changed are named to finish(); after
// any other change, what was taken is no good, and the snapshot is to be taken anew.
class SnapshotInTurns {
  public:
    explicit SnapshotInTurns(const pugi::xml_document& document);
    ~SnapshotInTurns();
    SnapshotInTurns(const SnapshotInTurns&) = delete;
    SnapshotInTurns& operator=(const SnapshotInTurns&) = delete;

    // Takes on until `deadline`, doing some work however late it is; true once all is
    // taken.
    bool takeTurn(std::chrono::steady_clock::time_point deadline);
    // Once takeTurn() returned true: the snapshot, with the pieces that hold the listings
    // `changed` since the first turn printed again (the whole document printed again at
    // once when one of them is not among the root's children). Empty when the document has
    // no root element.
    CatalogSnapshot finish(std::vector<pugi::xml_node> changed);

  private:
    const pugi::xml_document& document_;
    CatalogSnapshot snapshot_;
    std::shared_ptr<std::vector<pugi::xml_node>> children_;
    std::unique_ptr<PiecePrinter> printer_;
};
