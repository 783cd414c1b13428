#include "session/CatalogSnapshot.h"

#include <QFile>
#include <QIODevice>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <numeric>
#include <system_error>
#include <thread>
#include <vector>

#include "catalog/CatalogDocument.h"
#include "catalog/SiblingWalk.h"
#include "support/ParallelFor.h"
#include "support/modGlobal.h"

namespace {

struct StringWriter : pugi::xml_writer {
    std::string& text;
    explicit StringWriter(std::string& target) : text(target) {}
    void write(const void* data, size_t size) override {
        text.append(static_cast<const char*>(data), size);
    }
};

using Piece = CatalogSnapshot::Piece;

void PrintNode(pugi::xml_node node, std::string& text) {
    StringWriter writer(text);
    node.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
}

// Children of the root printed by one worker at a time.
constexpr int kPieceNodes = 1000;

std::string Head(pugi::xml_node root) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + StartTagOf(root);
}

}  // namespace

// The walk along the root's children (a linked list) cannot be shared out, but printing
// can: the calling thread cuts the list into pieces and workers print them as they come,
// then the calling thread helps with what is left. The walk also notes the children in
// order, for later snapshots taken from this one. It goes in turns: each ends at a time
// given, with at least one piece cut and one printed, and the next goes on from there. The
// workers wait between turns, touching nothing.
class PiecePrinter {
  public:
    using Deadline = std::chrono::steady_clock::time_point;

    PiecePrinter(pugi::xml_node root, std::deque<Piece>& pieces,
                 std::vector<pugi::xml_node>& children)
        : next_(root.first_child()), pieces_(pieces), children_(children) {}

    ~PiecePrinter() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            quit_ = true;
        }
        more_.notify_all();
        for (std::thread& worker : workers_)
            worker.join();
    }

    // True once every child is cut and printed.
    bool turn(Deadline deadline) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            deadline_ = deadline;
            walked_ = false;
            open_ = true;
            ++turn_;
        }
        more_.notify_all();
        startWorkers();  // for the pieces an earlier turn cut and did not print
        while (next_) {
            Start start{next_, int(children_.size()), 0};
            for (; next_ && start.count < kPieceNodes;
                 next_ = NextSiblingFetchingAhead(next_), ++start.count)
                children_.push_back(next_);
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                starts_.push_back(start);
                pieces_.emplace_back();
            }
            more_.notify_one();
            startWorkers();
            if (Now() >= deadline)
                break;
        }
        std::unique_lock<std::mutex> lock(mutex_);
        walked_ = true;
        more_.notify_all();
        printPieces(lock);
        // The turn ends when no worker prints any more.
        open_ = false;
        idle_.wait(lock, [&] { return busy_ == 0; });
        return !next_ && printed_ == starts_.size();
    }

  private:
    struct Start {
        pugi::xml_node node;
        int first;
        int count;
    };

    static Deadline Now() { return std::chrono::steady_clock::now(); }
    size_t waiting() const { return starts_.size() - printed_; }

    void startWorkers() {
        const int mostWorkers = std::clamp(QThread::idealThreadCount() - 1, 0, 14);
        const std::lock_guard<std::mutex> lock(mutex_);
        while (int(workers_.size()) < mostWorkers && waiting() > size_t(busy_)) {
            try {
                workers_.emplace_back([this] { work(); });
                ++busy_;  // it takes part in this turn
            } catch (const std::system_error&) {
                return;  // no thread to spare: the calling thread prints what the others do not
            }
        }
    }

    void work() {
        std::unique_lock<std::mutex> lock(mutex_);
        unsigned seen = turn_;  // started within this turn, counted busy already
        for (;;) {
            printPieces(lock);
            if (--busy_ == 0)
                idle_.notify_all();
            more_.wait(lock, [&] { return quit_ || (open_ && turn_ != seen); });
            if (quit_)
                return;
            seen = turn_;
            ++busy_;
        }
    }

    // Prints pieces as they come until all are printed or the turn's time is up; `lock` is
    // held on entry and on return.
    void printPieces(std::unique_lock<std::mutex>& lock) {
        for (;;) {
            more_.wait(lock, [&] { return waiting() > 0 || walked_; });
            if (waiting() == 0)
                return;
            const size_t index = printed_++;
            const Start start = starts_[index];
            Piece& piece = pieces_[index];
            lock.unlock();
            piece.first = start.first;
            piece.count = start.count;
            pugi::xml_node node = start.node;
            for (int i = 0; i < start.count; ++i, node = NextSiblingFetchingAhead(node))
                PrintNode(node, piece.text);
            piece.size = qint64(piece.text.size());
            lock.lock();
            if (Now() >= deadline_)
                return;
        }
    }

    pugi::xml_node next_;  // the first child not cut into a piece yet
    std::deque<Piece>& pieces_;
    std::vector<pugi::xml_node>& children_;
    std::deque<Start> starts_;
    size_t printed_ = 0;  // the pieces handed out to print
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable more_;  // a piece to print, a turn begun, or the end
    std::condition_variable idle_;  // no worker prints
    Deadline deadline_;
    unsigned turn_ = 0;
    int busy_ = 0;         // the workers printing in this turn
    bool open_ = false;    // a turn is under way: a waiting worker may join it
    bool walked_ = false;  // no more pieces are cut in this turn
    bool quit_ = false;
};

namespace {

// How many of `changed` (sorted) each piece holds, looked for side by side.
std::vector<int> ChangedInPieces(const std::deque<Piece>& pieces,
                                 const std::vector<pugi::xml_node>& children,
                                 const std::vector<pugi::xml_node>& changed) {
    const int pieceCount = int(pieces.size());
    std::vector<int> found(pieces.size(), 0);
    ParallelFor(pieceCount, RangeCount(pieceCount, 64), [&](int, int begin, int end) {
        for (int p = begin; p < end; ++p) {
            const Piece& piece = pieces[size_t(p)];
            for (int i = piece.first; i < piece.first + piece.count; ++i)
                found[size_t(p)] +=
                    std::binary_search(changed.begin(), changed.end(), children[size_t(i)]);
        }
    });
    return found;
}

// Prints the pieces `which` anew, side by side.
void PrintPieces(std::deque<Piece>& pieces, const std::vector<int>& which,
                 const std::vector<pugi::xml_node>& children) {
    const int count = int(which.size());
    ParallelFor(count, RangeCount(count, 1), [&](int, int begin, int end) {
        for (int i = begin; i < end; ++i) {
            Piece& piece = pieces[size_t(which[size_t(i)])];
            piece.fileOffset = -1;
            piece.text.clear();
            for (int c = piece.first; c < piece.first + piece.count; ++c)
                PrintNode(children[size_t(c)], piece.text);
            piece.size = qint64(piece.text.size());
        }
    });
}

std::vector<pugi::xml_node> SortedOnce(std::vector<pugi::xml_node> nodes) {
    std::sort(nodes.begin(), nodes.end());
    nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
    return nodes;
}

}  // namespace

SnapshotInTurns::SnapshotInTurns(const pugi::xml_document& document)
    : document_(document), children_(std::make_shared<std::vector<pugi::xml_node>>()) {
    if (const pugi::xml_node root = document.document_element())
        printer_ = std::make_unique<PiecePrinter>(root, snapshot_.pieces_, *children_);
}

SnapshotInTurns::~SnapshotInTurns() = default;

bool SnapshotInTurns::takeTurn(std::chrono::steady_clock::time_point deadline) {
    return !printer_ || printer_->turn(deadline);
}

CatalogSnapshot SnapshotInTurns::finish(std::vector<pugi::xml_node> changed) {
    const pugi::xml_node root = document_.document_element();
    if (!root || !printer_)
        return {};
    if (!changed.empty()) {
        changed = SortedOnce(std::move(changed));
        const std::vector<int> found = ChangedInPieces(snapshot_.pieces_, *children_, changed);
        if (std::accumulate(found.begin(), found.end(), 0) != int(changed.size()))
            return CatalogSnapshot::take(document_);
        std::vector<int> toPrint;
        for (int p = 0; p < int(found.size()); ++p)
            if (found[size_t(p)] > 0)
                toPrint.push_back(p);
        PrintPieces(snapshot_.pieces_, toPrint, *children_);
    }
    snapshot_.head_ = Head(root);
    snapshot_.tail_ = std::string("</") + root.name() + ">\n";
    snapshot_.children_ = std::move(children_);
    return std::move(snapshot_);
}

CatalogSnapshot CatalogSnapshot::take(const pugi::xml_document& document) {
    SnapshotInTurns taking(document);
    taking.takeTurn(std::chrono::steady_clock::time_point::max());
    return taking.finish({});
}

std::optional<CatalogSnapshot> CatalogSnapshot::takeChanged(const pugi::xml_document& document,
                                                            const CatalogSnapshot& written,
                                                            std::vector<pugi::xml_node> changed,
                                                            int appended) {
    const pugi::xml_node root = document.document_element();
    const std::vector<pugi::xml_node>* before = written.children_.get();
    // A child added or removed at either end is seen here; every other change of the
    // children comes with a step that asks for the whole document.
    if (!root || !written.copiesFromFile() || !before || before->empty() ||
        root.first_child() != before->front() ||
        (appended == 0 && root.last_child() != before->back()))
        return std::nullopt;
    // The listings added follow the last child that was: exactly as many as were added.
    auto children = std::make_shared<std::vector<pugi::xml_node>>();
    if (appended > 0) {
        children->reserve(before->size() + size_t(appended));
        children->assign(before->begin(), before->end());
        for (pugi::xml_node node = before->back().next_sibling(); node;
             node = node.next_sibling()) {
            if (int(children->size() - before->size()) == appended)
                return std::nullopt;
            children->push_back(node);
        }
        if (int(children->size() - before->size()) != appended)
            return std::nullopt;
    }
    const std::vector<pugi::xml_node>& now = appended > 0 ? *children : *before;

    // The pieces of the written snapshot are kept but the last one when listings follow it;
    // that one and the listings after it are cut into pieces anew.
    std::deque<Piece> pieces = written.pieces_;
    if (appended > 0) {
        const int from = pieces.back().first;
        pieces.pop_back();
        for (int first = from; first < int(now.size()); first += kPieceNodes) {
            Piece& piece = pieces.emplace_back();
            piece.first = first;
            piece.count = std::min(kPieceNodes, int(now.size()) - first);
        }
    }

    // The pieces that hold a changed listing.
    changed = SortedOnce(std::move(changed));
    const int pieceCount = int(pieces.size());
    const std::vector<int> found = ChangedInPieces(pieces, now, changed);
    std::vector<int> toPrint;
    for (int p = 0; p < pieceCount; ++p)
        if (found[size_t(p)] > 0 || pieces[size_t(p)].fileOffset < 0)
            toPrint.push_back(p);
    const int printCount = int(toPrint.size());
    if (std::accumulate(found.begin(), found.end(), 0) != int(changed.size()) ||
        printCount * 2 > pieceCount)
        return std::nullopt;

    CatalogSnapshot snapshot;
    snapshot.head_ = Head(root);
    if (snapshot.head_ != written.head_)
        return std::nullopt;
    snapshot.tail_ = written.tail_;
    snapshot.children_ = appended > 0 ? std::move(children) : written.children_;
    snapshot.basisSize_ = written.size();
    snapshot.basisModified_ = written.basisModified_;
    snapshot.pieces_ = std::move(pieces);
    PrintPieces(snapshot.pieces_, toPrint, now);
    return snapshot;
}

CatalogSnapshot CatalogSnapshot::asWritten(const QDateTime& modified) const {
    CatalogSnapshot written;
    written.basisModified_ = modified;
    written.head_ = head_;
    written.tail_ = tail_;
    written.children_ = children_;
    written.basisSize_ = size();
    qint64 offset = qint64(head_.size());
    for (const Piece& piece : pieces_) {
        Piece& copy = written.pieces_.emplace_back();
        copy.first = piece.first;
        copy.count = piece.count;
        copy.size = piece.size;
        copy.fileOffset = offset;
        offset += piece.size;
    }
    return written;
}

qint64 CatalogSnapshot::size() const {
    qint64 size = qint64(head_.size() + tail_.size());
    for (const Piece& piece : pieces_)
        size += piece.size;
    return size;
}

bool CatalogSnapshot::copiesFromFile() const {
    return printedPieces() < int(pieces_.size());
}

int CatalogSnapshot::printedPieces() const {
    return int(std::count_if(pieces_.begin(), pieces_.end(),
                             [](const Piece& piece) { return piece.fileOffset < 0; }));
}

bool CatalogSnapshot::canCopyFrom(const QString& path) const {
    if (!copiesFromFile())
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() != basisSize_ ||
        file.fileTime(QFileDevice::FileModificationTime) != basisModified_)
        return false;
    return file.read(qint64(head_.size())) == QByteArray::fromStdString(head_);
}

bool CatalogSnapshot::write(QIODevice& device, QIODevice* replaced,
                            const std::atomic<bool>* cancel) const {
    const auto put = [&](const char* data, qint64 size) {
        if (cancel && cancel->load())
            return false;
        return device.write(data, size) == size;
    };
    if (!put(head_.data(), qint64(head_.size())))
        return false;
    QByteArray copied;
    for (const Piece& piece : pieces_) {
        if (piece.fileOffset < 0) {
            if (!put(piece.text.data(), piece.size))
                return false;
            continue;
        }
        // A piece of the file being replaced, read where the written snapshot put it.
        if (!replaced || !replaced->seek(piece.fileOffset))
            return false;
        copied = replaced->read(piece.size);
        if (copied.size() != piece.size || !put(copied.constData(), piece.size))
            return false;
    }
    return put(tail_.data(), qint64(tail_.size()));
}

bool CatalogSnapshot::writeFile(const QString& path, const std::atomic<bool>* cancel,
                                QString* error) const {
    return ReplaceFile(
        path,
        [&](QIODevice& file) {
            if (!copiesFromFile())
                return write(file, nullptr, cancel);
            // The file being replaced is read before the new one takes its place.
            QFile replaced(path);
            if (!replaced.open(QIODevice::ReadOnly) || replaced.size() != basisSize_)
                return false;
            return write(file, &replaced, cancel);
        },
        error);
}
