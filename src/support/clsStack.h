#pragma once

#include <QString>
#include <QVector>

// The chain of running procedures, shown by the error report. Position 0 holds an empty
// entry that is never removed or shown.
class clsStack {
  public:
    struct StackEntry {
        QString ModuleName;
        QString ProcName;
    };

    clsStack();

    QString StackDump() const;
    void Add(const QString& moduleName, const QString& procName);
    // Removes the last entry; the names are not compared. Throws when nothing is recorded.
    void Remove(const QString& moduleName, const QString& procName);
    int Depth() const { return entries_.size() - 1; }

  private:
    QVector<StackEntry> entries_;
};

// The process-wide ErrorStack: created when the main window loads, released at unload.
clsStack* ErrorStack();
void SetErrorStack(clsStack* stack);
