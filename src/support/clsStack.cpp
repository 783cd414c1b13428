/*
 * Keeps the names of the procedures in progress as a growing list and turns it into text for the
 * error report. Remove takes off whatever was added last, so each Add needs its own Remove, in
 * reverse order. SetErrorStack only stores the pointer: it deletes nothing, and ErrorStack() gives
 * null until it is called.
 */
#include "support/clsStack.h"

#include "support/AppError.h"

namespace {
clsStack* g_errorStack = nullptr;

// A literal wins over the text; entries made from texts leave the literal null.
QString NameOf(const QString& text, const char* literal) {
    return literal ? QString::fromLatin1(literal) : text;
}
}  // namespace

clsStack* ErrorStack() {
    return g_errorStack;
}
void SetErrorStack(clsStack* stack) {
    g_errorStack = stack;
}

clsStack::clsStack() {
    entries_.append(StackEntry{});
}

QString clsStack::StackDump() const {
    QStringList lines;
    for (int i = 1; i < entries_.size(); ++i)
        lines << QStringLiteral("Module: ") +
                     NameOf(entries_[i].ModuleName, entries_[i].ModuleLiteral) +
                     QStringLiteral("\tProc: ") +
                     NameOf(entries_[i].ProcName, entries_[i].ProcLiteral);
    return lines.join(QStringLiteral("\r\n"));
}

void clsStack::Add(const QString& moduleName, const QString& procName) {
    entries_.append(StackEntry{moduleName, procName});
}

void clsStack::Add(const char* moduleLiteral, const char* procLiteral) {
    entries_.append(StackEntry{QString(), QString(), moduleLiteral, procLiteral});
}

void clsStack::Remove(const QString&, const QString&) {
    // Size 1 means only the constructor's entry is left; removing it would make Depth() return -1.
    if (entries_.size() <= 1)
        throw StandardError(ErrorNumber::OutOfRange, QStringLiteral("clsStack"));
    entries_.removeLast();
}
