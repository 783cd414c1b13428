#pragma once

#include <QString>
#include <exception>

// The one failure type of the program: a number and a description in the spirit of the
// classic run-time errors, and the source that raised it.
class AppError : public std::exception {
  public:
    AppError(int number, QString description, QString source = QStringLiteral("Tapeshelf"))
        : number_(number), description_(std::move(description)), source_(std::move(source)) {}

    int number() const { return number_; }
    const QString& description() const { return description_; }
    const QString& source() const { return source_; }
    const char* what() const noexcept override { return "Tapeshelf error"; }

  private:
    int number_;
    QString description_;
    QString source_;
};

// Stable numbers of the program's own failures, with their classic descriptions.
namespace ErrorNumber {
constexpr int InvalidArgument = 5;      // "Invalid procedure call or argument"
constexpr int Overflow = 6;             // "Overflow"
constexpr int OutOfMemory = 7;          // "Out of memory"
constexpr int OutOfRange = 9;           // "Subscript out of range"
constexpr int TypeMismatch = 13;        // "Type mismatch"
constexpr int InternalError = 51;       // "Internal error"
constexpr int FileNotFound = 53;        // "File not found"
constexpr int FileAlreadyOpen = 55;     // "File already open"
constexpr int DiskFull = 61;            // "Disk full"
constexpr int PermissionDenied = 70;    // "Permission denied"
constexpr int PathFileAccess = 75;      // "Path/File access error"
constexpr int PathNotFound = 76;        // "Path not found"
constexpr int ObjectRequired = 424;     // "Object required"
constexpr int InvalidPicture = 481;     // "Invalid picture"
constexpr int ElementNotFound = 35601;  // "Element not found"
constexpr int DuplicateKey = 35602;     // "Key is not unique in collection"
constexpr int XmlQuery = 1001;          // an XPath query the document could not evaluate
}  // namespace ErrorNumber

// The standing description of a failure number ("File not found" for 53); empty text for a
// number that has none.
inline QString ErrorDescription(int number) {
    switch (number) {
        case ErrorNumber::InvalidArgument:
            return QStringLiteral("Invalid procedure call or argument");
        case ErrorNumber::Overflow:
            return QStringLiteral("Overflow");
        case ErrorNumber::OutOfMemory:
            return QStringLiteral("Out of memory");
        case ErrorNumber::OutOfRange:
            return QStringLiteral("Subscript out of range");
        case ErrorNumber::TypeMismatch:
            return QStringLiteral("Type mismatch");
        case ErrorNumber::InternalError:
            return QStringLiteral("Internal error");
        case ErrorNumber::FileNotFound:
            return QStringLiteral("File not found");
        case ErrorNumber::FileAlreadyOpen:
            return QStringLiteral("File already open");
        case ErrorNumber::DiskFull:
            return QStringLiteral("Disk full");
        case ErrorNumber::PermissionDenied:
            return QStringLiteral("Permission denied");
        case ErrorNumber::PathFileAccess:
            return QStringLiteral("Path/File access error");
        case ErrorNumber::PathNotFound:
            return QStringLiteral("Path not found");
        case ErrorNumber::ObjectRequired:
            return QStringLiteral("Object required");
        case ErrorNumber::ElementNotFound:
            return QStringLiteral("Element not found");
        case ErrorNumber::InvalidPicture:
            return QStringLiteral("Invalid picture");
        case ErrorNumber::DuplicateKey:
            return QStringLiteral("Key is not unique in collection");
        default:
            return QString();
    }
}

// A failure of one of the numbers above with its standing description.
inline AppError StandardError(int number, QString source = QStringLiteral("Tapeshelf")) {
    return AppError(number, ErrorDescription(number), std::move(source));
}
