#pragma once

#include <QFile>
#include <QProcess>
#include <QStringList>

#include "TestHelpers.h"

// tapeshelf-cli as its users meet it: a process with arguments, exit codes, messages on
// standard error and summary lines on standard output.

struct CliResult {
    int code = -1;
    QStringList out;  // lines
    QStringList err;
};

// A program folder holding a copy of the tool, formats.ini and the catalogs of a test.
struct CliFolder {
    ProgramFolder folder;
    QString cli;
    CliFolder() {
        cli = folder.file("tapeshelf-cli");
        QFile::copy(TAPESHELF_CLI, cli);
        folder.write("formats.ini", "[Formats]\r\nFLAC=Lossless\r\nMP3=Lossy\r\n");
    }
    QString path(const QString& name) const { return folder.file(name); }
    QString write(const QString& name, const QByteArray& bytes) const {
        return folder.write(name, bytes);
    }
    QByteArray read(const QString& name) const { return ReadFileBytes(path(name)); }

    CliResult run(const QStringList& arguments) const {
        QProcess process;
        process.setWorkingDirectory(folder.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", folder.path());  // no per-user folder of the machine
        process.setProcessEnvironment(environment);
        process.start(cli, arguments);
        CliResult result;
        if (!process.waitForFinished(60000))
            return result;
        result.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        const auto lines = [](const QByteArray& bytes) {
            return QString::fromUtf8(bytes).split('\n', Qt::SkipEmptyParts);
        };
        result.out = lines(process.readAllStandardOutput());
        result.err = lines(process.readAllStandardError());
        return result;
    }
};
