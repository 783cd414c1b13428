#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class CliRun;

// The exit codes of every command.
enum CliExit {
    kExitOk = 0,           // the command did its work
    kExitError = 1,        // it could not: one line on standard error names the file and why
    kExitUsage = 2,        // the command line was wrong
    kExitDifferences = 3,  // it ran and found differences or failed checks
};

struct CliOption {
    QString name;       // "--shown"
    QString valueName;  // "C" for an option that takes a value; empty for a switch
    QString help;
};

// One command of tapeshelf-cli. Each lives in a file of its own and is listed once in
// CliCommands.cpp.
struct CliCommand {
    QString name;           // "export-csv"
    QStringList arguments;  // the names of its file arguments: "CATALOG.xml", "OUT.csv"
    QVector<CliOption> options;
    QString description;  // what it does, in a few plain lines
    std::function<int(CliRun&)> run;
};

// Every command, in the order the help lists them.
const QVector<CliCommand>& CliCommands();
