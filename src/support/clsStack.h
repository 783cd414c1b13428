#pragma once

#include <QString>
#include <QVector>

// The chain of running procedures, shown by the error report. Position 0 holds an empty
// entry that is never removed or shown.
class clsStack {
  public:
    // An entry holds its names as texts, or as the program's own constant names: the
    // guard of every procedure adds one, so that costs no allocation.
    struct StackEntry {
        QString ModuleName;
        QString ProcName;
        const char* ModuleLiteral = nullptr;
        const char* ProcLiteral = nullptr;
    };

    clsStack();

    QString StackDump() const;
    void Add(const QString& moduleName, const QString& procName);
    // Names that live as long as the program (string literals).
    void Add(const char* moduleLiteral, const char* procLiteral);
    // Removes the last entry; the names are not compared. Throws when nothing is recorded.
    void Remove(const QString& moduleName, const QString& procName);
    int Depth() const { return entries_.size() - 1; }

  private:
    QVector<StackEntry> entries_;
};

// The process-wide ErrorStack: created when the main window loads, released at unload.
clsStack* ErrorStack();
void SetErrorStack(clsStack* stack);
