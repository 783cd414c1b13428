#include "session/CatalogSnapshot.h"

#include <QIODevice>
#include <QThread>
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "support/modGlobal.h"

namespace {

struct StringWriter : pugi::xml_writer {
    std::string& text;
    explicit StringWriter(std::string& target) : text(target) {}
    void write(const void* data, size_t size) override {
        text.append(static_cast<const char*>(data), size);
    }
};

// Children of the root printed by one worker at a time.
constexpr int kPieceNodes = 1000;

std::string StartTag(pugi::xml_node root) {
    // pugixml prints the element with its attributes escaped as it escapes them in a save;
    // a copy without children gives the start tag as an empty element.
    pugi::xml_document shell;
    pugi::xml_node copy = shell.append_child(root.name());
    for (pugi::xml_attribute attribute : root.attributes())
        copy.append_copy(attribute);
    std::string tag;
    StringWriter writer(tag);
    copy.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
    while (!tag.empty() && (tag.back() == '>' || tag.back() == '/' || tag.back() == ' '))
        tag.pop_back();
    return tag + ">";
}

// The walk along the root's children (a linked list) cannot be shared out, but printing
// can: the calling thread cuts the list into pieces and workers print them as they come,
// then the calling thread helps with what is left.
class PiecePrinter {
  public:
    explicit PiecePrinter(std::deque<std::string>& pieces) : pieces_(pieces) {}

    void run(pugi::xml_node root) {
        const int mostWorkers = std::clamp(QThread::idealThreadCount() - 1, 0, 7);
        for (pugi::xml_node node = root.first_child(); node;) {
            Piece piece{node, 0};
            for (; node && piece.count < kPieceNodes; node = node.next_sibling())
                ++piece.count;
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                starts_.push_back(piece);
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
    struct Piece {
        pugi::xml_node first;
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
            const Piece piece = starts_[index];
            std::string& text = pieces_[index];
            lock.unlock();
            StringWriter writer(text);
            pugi::xml_node node = piece.first;
            for (int i = 0; i < piece.count; ++i, node = node.next_sibling())
                node.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
        }
    }

    std::deque<std::string>& pieces_;
    std::deque<Piece> starts_;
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
    snapshot.head_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + StartTag(root);
    PiecePrinter(snapshot.pieces_).run(root);
    snapshot.tail_ = std::string("</") + root.name() + ">\n";
    return snapshot;
}

qint64 CatalogSnapshot::size() const {
    qint64 size = qint64(head_.size() + tail_.size());
    for (const std::string& piece : pieces_)
        size += qint64(piece.size());
    return size;
}

bool CatalogSnapshot::write(QIODevice& device, const std::atomic<bool>* cancel) const {
    const auto put = [&](const std::string& text) {
        if (cancel && cancel->load())
            return false;
        return device.write(text.data(), qint64(text.size())) == qint64(text.size());
    };
    if (!put(head_))
        return false;
    for (const std::string& piece : pieces_)
        if (!put(piece))
            return false;
    return put(tail_);
}

bool CatalogSnapshot::writeFile(const QString& path, const std::atomic<bool>* cancel,
                                QString* error) const {
    return ReplaceFile(
        path, [&](QIODevice& file) { return write(file, cancel); }, error);
}
