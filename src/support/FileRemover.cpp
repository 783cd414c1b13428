/*
 * Runs one removal thread at a time: a new batch first joins the thread of the one before.
 */
#include "support/FileRemover.h"

#include <QFile>
#include <system_error>

namespace {

void RemoveAll(const QStringList& paths) {
    for (const QString& path : paths)
        QFile::remove(path);
}

}  // namespace

void FileRemover::remove(const QStringList& paths) {
    // Assigning to a std::thread that is still joinable would terminate the program.
    wait();
    if (paths.isEmpty())
        return;
    try {
        thread_ = std::thread([paths] { RemoveAll(paths); });  // a shared copy
    } catch (const std::system_error&) {
        RemoveAll(paths);  // no thread to spare: removed here
    }
}

void FileRemover::wait() {
    if (thread_.joinable())
        thread_.join();
}
