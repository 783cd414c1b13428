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

// Records module and procedure on the ErrorStack while it lives, so that no way out of a
// procedure (a return, an exception) leaves its entry behind. The names are string literals:
// the ErrorStack keeps them as they are, and turns them into texts only when a report needs
// them (guards run by the 100,000).
class ErrorScope {
  public:
    ErrorScope(const char* moduleName, const char* procName) : stack_(ErrorStack()) {
        if (stack_)
            stack_->Add(moduleName, procName);
    }
    ~ErrorScope() {
        if (stack_)
            stack_->Remove(QString(), QString());
    }
    ErrorScope(const ErrorScope&) = delete;
    ErrorScope& operator=(const ErrorScope&) = delete;

  private:
    clsStack* stack_;
};

// A recording procedure: runs the body inside an ErrorScope; a failure shows the error report
// (naming the procedure and the ones that called it) and the procedure returns `fallback`.
// The caller carries on.
template <typename Result, typename Body>
Result Guarded(Dialogs& dialogs, const char* moduleName, const char* procName, Result fallback,
               Body&& body) {
    const ErrorScope scope(moduleName, procName);
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        ShowErrorReport(dialogs, QString::fromLatin1(moduleName), QString::fromLatin1(procName),
                        ToAppError(std::current_exception()));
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
