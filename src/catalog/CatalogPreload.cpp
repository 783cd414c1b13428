/*
 * Reads one catalog on a thread started by the constructor and hands the result over at most once.
 * No lock guards identity_ and result_: the worker writes them, and take() joins it before looking
 * at either. The file's stat data is recorded before the load and compared in take(), so a result
 * is given out only while the path still leads to the same unchanged file.
 */
#include "catalog/CatalogPreload.h"

#include <sys/stat.h>
#include <QDir>
#include <QFile>

#include "catalog/CatalogDocument.h"
#include "catalog/ListingSummary.h"
#include "catalog/SummarizedContents.h"

CatalogPreload::CatalogPreload(QString path) : path_(QDir::cleanPath(path)) {
    try {
        worker_ = std::thread([this] { read(); });
    } catch (const std::system_error&) {
        // No thread to spare: nothing is read ahead, and the open reads the file itself.
    }
}

CatalogPreload::~CatalogPreload() {
    // Destroying a std::thread that is still joinable ends the program. After take(), or when no
    // thread could be started, there is nothing to join.
    if (worker_.joinable())
        worker_.join();
}

void CatalogPreload::read() {
    // Must come before the load: a write during the load then shows as a difference in take().
    // Recorded afterwards, it could match the new file while the document holds the old content.
    identity_ = IdentityOf(path_);
    Result result;
    result.document = std::make_unique<CatalogDocument>();
    result.loaded = result.document->load(path_);
    if (result.loaded && result.document->catalog()) {
        SummarizedContents read = ReadSummarizedContents(result.document->catalog());
        result.contents = std::move(read.contents);
        result.summaries = std::move(read.summaries);
    }
    result_ = std::move(result);
}

std::optional<CatalogPreload::Result> CatalogPreload::take(const QString& path) {
    if (worker_.joinable())
        worker_.join();
    // Two missing files compare equal, all fields being zero, so exists is tested as well.
    if (!result_ || QDir::cleanPath(path) != path_ || !(IdentityOf(path_) == identity_) ||
        !identity_.exists) {
        result_.reset();
        return std::nullopt;
    }
    std::optional<Result> taken = std::move(result_);
    // A moved-from optional still counts as holding a value; the reset makes a second call find
    // nothing.
    result_.reset();
    return taken;
}

CatalogPreload::Identity CatalogPreload::IdentityOf(const QString& path) {
    Identity identity;
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return identity;
    identity.exists = true;
    identity.device = static_cast<long long>(status.st_dev);
    identity.inode = static_cast<long long>(status.st_ino);
    identity.size = static_cast<long long>(status.st_size);
    identity.modifiedSeconds = static_cast<long long>(status.st_mtim.tv_sec);
    identity.modifiedNanoseconds = static_cast<long long>(status.st_mtim.tv_nsec);
    return identity;
}

bool CatalogPreload::Identity::operator==(const Identity& other) const {
    return exists == other.exists && device == other.device && inode == other.inode &&
           size == other.size && modifiedSeconds == other.modifiedSeconds &&
           modifiedNanoseconds == other.modifiedNanoseconds;
}
