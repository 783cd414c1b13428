#pragma once

#include <QString>
#include <atomic>
#include <deque>
#include <pugixml.hpp>
#include <string>

class QIODevice;

// The catalog as the bytes of a file, taken on the user-interface thread so that a worker
// can write them while the user goes on editing. Taking it only prints the elements (on
// several threads, while the calling one walks the listings); it is written without
// indentation, which the program reads like any catalog file.
class CatalogSnapshot {
  public:
    // Empty when the document has no root element.
    static CatalogSnapshot take(const pugi::xml_document& document);

    bool isEmpty() const { return head_.empty(); }
    qint64 size() const;
    // Writes the whole file into `device`; false when a write failed or `cancel` was set
    // (looked at between pieces).
    bool write(QIODevice& device, const std::atomic<bool>* cancel = nullptr) const;
    // The same through the program's safe replace.
    bool writeFile(const QString& path, const std::atomic<bool>* cancel = nullptr,
                   QString* error = nullptr) const;

  private:
    std::string head_;  // the declaration and the root's start tag
    std::deque<std::string> pieces_;
    std::string tail_;
};
