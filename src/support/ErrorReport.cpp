/*
 * Turns a caught exception into an AppError and lays an AppError out as the texts of the report
 * window. Guarded calls both from its catch block while its ErrorScope still stands, so the call
 * stack shown includes the failing procedure.
 */
#include "support/ErrorReport.h"

#include <pugixml.hpp>

void ShowErrorReport(Dialogs& dialogs, const QString& moduleName, const QString& procName,
                     const AppError& error, int lineNumber) {
    const QString crlf = QStringLiteral("\r\n");
    QString information = QStringLiteral("Error #") + QString::number(error.number()) + crlf +
                          QStringLiteral("Module: ") + moduleName + crlf +
                          QStringLiteral("Procedure: ") + procName + crlf;
    // Zero, the default, leaves the line number out.
    if (lineNumber > 0)
        information += QStringLiteral("Line #") + QString::number(lineNumber) + crlf;
    QString details = QStringLiteral("Description: ") + error.description() + crlf +
                      QStringLiteral("Source: ") + error.source();
    if (clsStack* stack = ErrorStack())
        details += crlf + crlf + QStringLiteral("CallStack:") + crlf + stack->StackDump();
    dialogs.errorReport(kProgramTitle + QStringLiteral(" Error"), information, details);
}

// `failure` must hold an exception: rethrowing a null pointer is undefined.
AppError ToAppError(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const AppError& error) {
        return error;
    } catch (const pugi::xpath_exception& error) {
        return AppError(ErrorNumber::XmlQuery, QString::fromUtf8(error.what()),
                        QStringLiteral("pugixml"));
    } catch (const std::bad_alloc&) {
        return StandardError(ErrorNumber::OutOfMemory);
    } catch (const std::exception& error) {
        // Handlers are tried in order, so this one stays below those for xpath_exception and
        // bad_alloc, which derive from std::exception.
        return AppError(ErrorNumber::InvalidArgument, QString::fromLocal8Bit(error.what()));
    } catch (...) {
        return StandardError(ErrorNumber::InternalError);
    }
}
