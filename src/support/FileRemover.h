#pragma once

#include <QStringList>
#include <thread>

// Removes files on a thread of its own, for files that take the system a while to let go of:
// a backup of a catalog of a million listings is half a gigabyte, whose removal takes this
// kind of machine a seventh of a second. What is handed over is removed before the remover
// goes.
class FileRemover {
  public:
    FileRemover() = default;
    FileRemover(const FileRemover&) = delete;
    FileRemover& operator=(const FileRemover&) = delete;
    ~FileRemover() { wait(); }

    // Starts removing `paths`, once the files handed over before are removed (waiting for
    // them). A file that cannot be removed is left.
    void remove(const QStringList& paths);
    // Returns once every file handed over is removed or left.
    void wait();

  private:
    std::thread thread_;
};
