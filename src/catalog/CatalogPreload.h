#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <thread>

#include "catalog/CatalogContents.h"

class CatalogDocument;
class ListingSummaries;

// The catalog the program was started with, read on a worker while the application and its
// window are being made: the parse, the walk over the catalog's children and the summaries of
// its listings for the tree. Opening that file takes what was read instead of reading it again,
// as long as the file has not changed since.
class CatalogPreload {
  public:
    // Starts reading `path` (an absolute path) on a worker.
    explicit CatalogPreload(QString path);
    // Waits for the worker.
    ~CatalogPreload();
    CatalogPreload(const CatalogPreload&) = delete;
    CatalogPreload& operator=(const CatalogPreload&) = delete;

    struct Result {
        std::unique_ptr<CatalogDocument> document;
        bool loaded = false;  // as CatalogDocument::load answered
        CatalogContents contents;
        // Of contents.listings; null when the document was not loaded or holds no catalog.
        std::unique_ptr<ListingSummaries> summaries;
    };
    // What was read, once, when `path` names the file that was read and that file is still
    // the one it was (same size, time of change and file); nothing otherwise. Waits for the
    // worker.
    std::optional<Result> take(const QString& path);

  private:
    struct Identity {
        bool exists = false;
        long long device = 0, inode = 0, size = 0, modifiedSeconds = 0, modifiedNanoseconds = 0;
        bool operator==(const Identity& other) const;
    };
    static Identity IdentityOf(const QString& path);
    void read();

    QString path_;
    Identity identity_;
    std::optional<Result> result_;
    std::thread worker_;
};
