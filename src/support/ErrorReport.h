#pragma once

#include <QString>
#include <exception>
#include <utility>

#include "support/AppError.h"
#include "support/Dialogs.h"
#include "support/clsStack.h"

// Shows the error report for a failure in module/procedure, with the running procedures.
void ShowErrorReport(Dialogs& dialogs, const QString& moduleName, const QString& procName,
                     const AppError& error, int lineNumber = 0);

// Turns any exception caught by a guard into the program's error type.
AppError ToAppError(std::exception_ptr failure);

// A recording procedure: records module and procedure on the ErrorStack, runs the body,
// removes the entry on every way out; a failure shows the error report and the procedure
// returns `fallback`. The caller carries on.
template <typename Result, typename Body>
Result Guarded(Dialogs& dialogs, const char* moduleName, const char* procName, Result fallback,
               Body&& body) {
    const QString module = QString::fromLatin1(moduleName);
    const QString proc = QString::fromLatin1(procName);
    clsStack* stack = ErrorStack();
    if (stack)
        stack->Add(module, proc);
    try {
        Result result = std::forward<Body>(body)();
        if (stack)
            stack->Remove(module, proc);
        return result;
    } catch (...) {
        ShowErrorReport(dialogs, module, proc, ToAppError(std::current_exception()));
        if (stack)
            stack->Remove(module, proc);
        return fallback;
    }
}

template <typename Body>
void Guarded(Dialogs& dialogs, const char* moduleName, const char* procName, Body&& body) {
    Guarded(dialogs, moduleName, procName, true, [&] {
        std::forward<Body>(body)();
        return true;
    });
}
