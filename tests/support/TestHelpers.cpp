#include "TestHelpers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

ProgramFolder::ProgramFolder(bool withExamples) {
    if (withExamples)
        CopyFolder(QStringLiteral(TAPESHELF_EXAMPLES_DIR), dir_.path());
}

QString ProgramFolder::file(const QString& name) const { return dir_.filePath(name); }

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
    QFile::remove(target);
    QFile::copy(QStringLiteral(TAPESHELF_FIXTURES_DIR "/") + fixture, target);
    QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return target;
}

void ProgramFolder::addHelpFile(const QString& exeName) const {
    write(exeName + QStringLiteral(".html"), "<html><body>Help</body></html>");
}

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
        const QString target = QDir(to).filePath(source.relativeFilePath(path));
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(path, target);
        QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}
