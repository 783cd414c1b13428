/*
 * Supplies the tests with files, folders and a child process for provoking system failures.
 * ProgramFolder places its content in a temporary directory that is deleted along with the object.
 * RunInChildProcess confines limits and dropped privileges to a fork, so the test process keeps
 * its own.
 */
#include "TestHelpers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

ProgramFolder::ProgramFolder(bool withExamples) {
    if (withExamples)
        CopyFolder(QStringLiteral(TAPESHELF_EXAMPLES_DIR), dir_.path());
}

QString ProgramFolder::file(const QString& name) const {
    return dir_.filePath(name);
}

// Creates missing subfolders and replaces an existing file. The path comes back even if the file
// could not be opened.
QString ProgramFolder::write(const QString& name, const QByteArray& content) const {
    const QString path = file(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile out(path);
    if (out.open(QIODevice::WriteOnly))
        out.write(content);
    return path;
}

QString ProgramFolder::copyFixture(const QString& fixture, const QString& asName) const {
    const QString target = file(asName.isEmpty() ? QFileInfo(fixture).fileName() : asName);
    // QFile::copy refuses to overwrite, so an earlier copy has to go first.
    QFile::remove(target);
    QFile::copy(QStringLiteral(TAPESHELF_FIXTURES_DIR "/") + fixture, target);
    // The copy inherits the source's permissions, and a read-only source would leave a file the
    // program cannot save.
    QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return target;
}

void ProgramFolder::addHelpFile(const QString& exeName) const {
    write(exeName + QStringLiteral(".html"), "<html><body>Help</body></html>");
}

QStringList RowTexts(const QAbstractItemModel* rows) {
    QStringList texts;
    for (int row = 0; row < rows->rowCount(); ++row)
        texts << rows->index(row, 0).data().toString();
    return texts;
}

// An unreadable file and an empty one both give an empty array.
QByteArray ReadFileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

void CopyFolder(const QString& from, const QString& to) {
    QDir source(from);
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The relative path keeps the subfolders. Only files are visited, so empty folders are not
        // recreated.
        const QString target = QDir(to).filePath(source.relativeFilePath(path));
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(path, target);
        QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

// The body works on a copy of the process's memory, so changes to captured variables are lost;
// results return only through the exit code or files. The code keeps 8 bits (256 arrives as 0),
// and 90, 91 and 93 also report a failed limit, failed privilege drop and an exception.
int RunInChildProcess(const std::function<int()>& body, ChildLimits limits) {
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        if (limits.fileSizeLimit >= 0) {
            // Without the signal a write past the limit fails with EFBIG, as on a full disk.
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{rlim_t(limits.fileSizeLimit), rlim_t(limits.fileSizeLimit)};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                _exit(90);
        }
        if (limits.unprivileged && geteuid() == 0) {
            const gid_t nobodyGroup = 65534;
            const uid_t nobody = 65534;
            // The groups must change before the user, because after setuid the child no longer has
            // the right to change them.
            if (setgroups(0, nullptr) != 0 || setgid(nobodyGroup) != 0 || setuid(nobody) != 0)
                _exit(91);
        }
        int result = 92;
        try {
            result = body();
        } catch (...) {
            result = 93;
        }
        // _exit skips the exit handlers and destructors copied from the parent, which could
        // otherwise delete its temporary folders or flush its buffers twice.
        _exit(result);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// The execute bits stay so that the folder can still be entered. Root ignores these permissions,
// hence the unprivileged option for child processes.
void MakeFolderReadOnly(const QString& path) {
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                    QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                    QFileDevice::ReadOther | QFileDevice::ExeOther);
}

// Restores the write bit, without which an ordinary user cannot delete the folder's contents
// during cleanup.
void MakeFolderWritable(const QString& path) {
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                    QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                    QFileDevice::ExeOther);
}
