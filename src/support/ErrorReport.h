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
// returns `fallback`. The caller carries on. The names are string literals: the ErrorStack
// keeps them as they are.
template <typename Result, typename Body>
Result Guarded(Dialogs& dialogs, const char* moduleName, const char* procName, Result fallback,
               Body&& body) {
    // The names are texts only when a report needs them: guards run by the 100,000.
    clsStack* stack = ErrorStack();
    if (stack)
        stack->Add(moduleName, procName);
    try {
        Result result = std::forward<Body>(body)();
        if (stack)
            stack->Remove(QString(), QString());
        return result;
    } catch (...) {
        ShowErrorReport(dialogs, QString::fromLatin1(moduleName), QString::fromLatin1(procName),
                        ToAppError(std::current_exception()));
        if (stack)
            stack->Remove(QString(), QString());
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
