#include "session/CatalogSnapshot.h"

#include <QFile>
#include <QIODevice>
#include <QThread>
#include <algorithm>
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

// The walk along the root's children (a linked list) cannot be shared out, but printing
// can: the calling thread cuts the list into pieces and workers print them as they come,
// then the calling thread helps with what is left. The walk also notes the children in
// order, for later snapshots taken from this one.
class PiecePrinter {
  public:
    PiecePrinter(std::deque<Piece>& pieces, std::vector<pugi::xml_node>& children)
        : pieces_(pieces), children_(children) {}

    void run(pugi::xml_node root) {
        const int mostWorkers = std::clamp(QThread::idealThreadCount() - 1, 0, 14);
        for (pugi::xml_node node = root.first_child(); node;) {
            Start start{node, int(children_.size()), 0};
            for (; node && start.count < kPieceNodes;
                 node = NextSiblingFetchingAhead(node), ++start.count)
                children_.push_back(node);
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                starts_.push_back(start);
                pieces_.emplace_back();
            }
            more_.notify_one();
            if (int(workers_.size()) < mostWorkers && starts_.size() > workers_.size())
                startWorker();
        }
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            walked_ = true;
        }
        more_.notify_all();
        print();
        for (std::thread& worker : workers_)
            worker.join();
    }

  private:
    struct Start {
        pugi::xml_node node;
        int first;
        int count;
    };

    void startWorker() {
        try {
            workers_.emplace_back([this] { print(); });
        } catch (const std::system_error&) {
            // No thread to spare: the calling thread prints what the others do not.
        }
    }

    void print() {
        for (;;) {
            std::unique_lock<std::mutex> lock(mutex_);
            more_.wait(lock, [&] { return next_ < starts_.size() || walked_; });
            if (next_ >= starts_.size())
                return;
            const size_t index = next_++;
            const Start start = starts_[index];
            Piece& piece = pieces_[index];
            lock.unlock();
            piece.first = start.first;
            piece.count = start.count;
            pugi::xml_node node = start.node;
            for (int i = 0; i < start.count; ++i, node = NextSiblingFetchingAhead(node))
                PrintNode(node, piece.text);
            piece.size = qint64(piece.text.size());
        }
    }

    std::deque<Piece>& pieces_;
    std::vector<pugi::xml_node>& children_;
    std::deque<Start> starts_;
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable more_;
    size_t next_ = 0;
    bool walked_ = false;
};

}  // namespace

CatalogSnapshot CatalogSnapshot::take(const pugi::xml_document& document) {
    CatalogSnapshot snapshot;
    const pugi::xml_node root = document.document_element();
    if (!root)
        return snapshot;
    snapshot.head_ = Head(root);
    auto children = std::make_shared<std::vector<pugi::xml_node>>();
    PiecePrinter(snapshot.pieces_, *children).run(root);
    snapshot.children_ = std::move(children);
    snapshot.tail_ = std::string("</") + root.name() + ">\n";
    return snapshot;
}

CatalogSnapshot CatalogSnapshot::takeChanged(const pugi::xml_document& document,
                                             const CatalogSnapshot& written,
                                             std::vector<pugi::xml_node> changed, int appended) {
    const pugi::xml_node root = document.document_element();
    const std::vector<pugi::xml_node>* before = written.children_.get();
    // A child added or removed at either end is seen here; every other change of the
    // children comes with a step that asks for the whole document.
    if (!root || !written.copiesFromFile() || !before || before->empty() ||
        root.first_child() != before->front() ||
        (appended == 0 && root.last_child() != before->back()))
        return take(document);
    // The listings added follow the last child that was: exactly as many as were added.
    auto children = std::make_shared<std::vector<pugi::xml_node>>();
    if (appended > 0) {
        children->reserve(before->size() + size_t(appended));
        children->assign(before->begin(), before->end());
        for (pugi::xml_node node = before->back().next_sibling(); node;
             node = node.next_sibling()) {
            if (int(children->size() - before->size()) == appended)
                return take(document);
            children->push_back(node);
        }
        if (int(children->size() - before->size()) != appended)
            return take(document);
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

    // The pieces that hold a changed listing, found side by side.
    std::sort(changed.begin(), changed.end());
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    const int pieceCount = int(pieces.size());
    std::vector<int> found(pieces.size(), 0);  // changed listings in each piece
    ParallelFor(pieceCount, RangeCount(pieceCount, 64), [&](int, int begin, int end) {
        for (int p = begin; p < end; ++p) {
            const Piece& piece = pieces[size_t(p)];
            for (int i = piece.first; i < piece.first + piece.count; ++i)
                found[size_t(p)] +=
                    std::binary_search(changed.begin(), changed.end(), now[size_t(i)]);
        }
    });
    std::vector<int> toPrint;
    for (int p = 0; p < pieceCount; ++p)
        if (found[size_t(p)] > 0 || pieces[size_t(p)].fileOffset < 0)
            toPrint.push_back(p);
    const int printCount = int(toPrint.size());
    if (std::accumulate(found.begin(), found.end(), 0) != int(changed.size()) ||
        printCount * 2 > pieceCount)
        return take(document);

    CatalogSnapshot snapshot;
    snapshot.head_ = Head(root);
    if (snapshot.head_ != written.head_)
        return take(document);
    snapshot.tail_ = written.tail_;
    snapshot.children_ = appended > 0 ? std::move(children) : written.children_;
    snapshot.basisSize_ = written.size();
    snapshot.basisModified_ = written.basisModified_;
    snapshot.pieces_ = std::move(pieces);
    ParallelFor(printCount, RangeCount(printCount, 1), [&](int, int begin, int end) {
        for (int i = begin; i < end; ++i) {
            Piece& piece = snapshot.pieces_[size_t(toPrint[size_t(i)])];
            piece.fileOffset = -1;
            for (int c = piece.first; c < piece.first + piece.count; ++c)
                PrintNode(now[size_t(c)], piece.text);
            piece.size = qint64(piece.text.size());
        }
    });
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
