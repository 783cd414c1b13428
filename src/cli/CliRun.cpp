/*
 * Turns the words of a command line into one run of a command and keeps what that run shares.
 * RunCli finds the command, sorts the words into options and arguments, builds a CliRun and calls
 * the command's function, whose return value becomes the exit code. Settings, formats and program
 * folder are made when first asked for, the session by openCatalog. Settings, session and formats
 * get the same CliDialogs, so a message raised while a catalog is opened can be printed as the
 * reason of the failure.
 */
#include "cli/CliRun.h"

#include <QFileInfo>

#include "formats/FormatRegistry.h"
#include "session/CatalogSession.h"
#include "support/ProgramLocation.h"
#include "support/clsINI.h"
#include "support/modGlobal.h"

namespace {

// simplified() also trims the ends and folds each run of blanks into one: "A\r\n\r\n B " becomes
// "A B".
QString OneLine(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.simplified();
}

// The pointer leads into the static command list, so it stays valid for the whole program; null
// when no name matches exactly.
const CliCommand* FindCommand(const QString& name) {
    for (const CliCommand& command : CliCommands()) {
        if (command.name == name)
            return &command;
    }
    return nullptr;
}

const CliOption* FindOption(const CliCommand& command, const QString& name) {
    for (const CliOption& option : command.options) {
        if (option.name == name)
            return &option;
    }
    return nullptr;
}

void PrintOverview(QTextStream& stream) {
    stream << "Usage: tapeshelf-cli COMMAND ARGUMENTS... (tapeshelf-cli COMMAND --help tells "
              "more)\n\nCommands:\n";
    for (const CliCommand& command : CliCommands())
        stream << "  " << CliUsage(command) << "\n";
    stream << "\nExit codes: 0 done, 1 an error (named on standard error), 2 a wrong command "
              "line, 3 differences or failed checks found.\n";
}

void PrintHelp(const CliCommand& command, QTextStream& stream) {
    stream << "Usage: " << CliUsage(command) << "\n\n" << command.description << "\n";
    if (!command.options.isEmpty()) {
        stream << "\nOptions:\n";
        for (const CliOption& option : command.options) {
            QString name = option.name;
            if (!option.valueName.isEmpty())
                name += QLatin1Char(' ') + option.valueName;
            // leftJustified pads but does not cut: "--list mine|other|both" has 22 characters, so
            // its help text simply starts further right.
            stream << "  " << name.leftJustified(16) << " " << option.help << "\n";
        }
    }
}

}  // namespace

MsgAnswer CliDialogs::message(const QString& text, const QString&, MsgButtons buttons, MsgIcon) {
    last_ = OneLine(text);
    switch (buttons) {
        case MsgButtons::OK:
            return MsgAnswer::OK;
        case MsgButtons::YesNo:
            return MsgAnswer::No;
        case MsgButtons::OKCancel:
        case MsgButtons::YesNoCancel:
            return MsgAnswer::Cancel;
    }
    // Reached only when `buttons` holds none of the values above; it too gets an answer that
    // agrees to nothing.
    return MsgAnswer::Cancel;
}

void CliDialogs::errorReport(const QString& title, const QString& information,
                             const QString& details) {
    // The title and details stand in only when there is no information text.
    last_ = OneLine(information.isEmpty() ? title + QLatin1Char(' ') + details : information);
}

CliRun::CliRun(const CliCommand& command, QHash<QString, QString> options, QStringList arguments,
               QTextStream& out, QTextStream& err)
    : command_(command),
      options_(std::move(options)),
      arguments_(std::move(arguments)),
      out_(out),
      err_(err) {}

// Defined here because the header only forward-declares the classes its unique_ptr members own,
// and deleting them needs the complete types.
CliRun::~CliRun() = default;

int CliRun::fail(const QString& file, const QString& reason) {
    err_ << file << ": " << reason << "\n";
    err_.flush();
    return kExitError;
}

int CliRun::usageError(const QString& reason) {
    err_ << "tapeshelf-cli " << command_.name << ": " << reason << "\n"
         << "Usage: " << CliUsage(command_) << "\n";
    err_.flush();
    return kExitUsage;
}

void CliRun::summary(const QString& label, qint64 count) {
    out_ << label << ": " << count << "\n";
}

const QString& CliRun::programFolder() {
    // Empty means not resolved yet, so the location is looked up once and then reused.
    if (programFolder_.isEmpty())
        programFolder_ = ResolveThisProgramLocation().folder;
    return programFolder_;
}

const clsINI& CliRun::settings() {
    if (!settings_) {
        settings_ = std::make_unique<clsINI>(dialogs_);
        // Saving is switched off before the file is loaded, so the settings are at no point in use
        // with saving allowed.
        settings_->setAllowSaveFile(false);
        settings_->LoadINI(InFolder(programFolder(), QStringLiteral("tapeshelf.ini")));
    }
    return *settings_;
}

// The run owns the session. A second call that gets as far as making a session destroys the first
// one, and with it the pointer returned earlier.
CatalogSession* CliRun::openCatalog(int index) {
    const QString& given = argument(index);
    const QFileInfo file(given);
    // isFile() is false for a folder as well as for a missing path; exists() tells the two apart
    // in the message.
    if (!file.isFile()) {
        fail(given,
             file.exists() ? QStringLiteral("is not a file") : QStringLiteral("no such file"));
        return nullptr;
    }
    session_ = std::make_unique<CatalogSession>(dialogs_, programFolder());
    session_->setRecoveryOffered(false);
    session_->setContentsWanted(false);
    switch (session_->open(file.absoluteFilePath())) {
        case CatalogSession::OpenResult::Opened:
            return session_.get();
        case CatalogSession::OpenResult::Declined:
            fail(given, QStringLiteral("is a catalog of the earlier two-file layout; open it "
                                       "in the window once to convert it"));
            return nullptr;
        case CatalogSession::OpenResult::Failed:
            break;
    }
    // The reason is the last message the dialogs kept; the fixed text serves when they kept none.
    fail(given, dialogs_.lastMessage().isEmpty() ? QStringLiteral("could not be opened")
                                                 : dialogs_.lastMessage());
    return nullptr;
}

FormatRegistry& CliRun::formats(bool mayWriteFormats) {
    if (!formats_) {
        formats_ = std::make_unique<FormatRegistry>(dialogs_);
        formats_->LoadFormats(programFolder());
    }
    // Set on every call, not just the first: the registry is shared by the run, so the latest call
    // decides whether its file may be saved.
    formats_->FormatsFile()->setAllowSaveFile(mayWriteFormats);
    return *formats_;
}

// For compare this gives "tapeshelf-cli compare MINE.xml OTHER [--list mine|other|both]".
QString CliUsage(const CliCommand& command) {
    QStringList words{QStringLiteral("tapeshelf-cli"), command.name};
    words += command.arguments;
    for (const CliOption& option : command.options) {
        words << QStringLiteral("[") + option.name +
                     (option.valueName.isEmpty() ? QString()
                                                 : QLatin1Char(' ') + option.valueName) +
                     QStringLiteral("]");
    }
    return words.join(QLatin1Char(' '));
}

int RunCli(const QStringList& words, QTextStream& out, QTextStream& err) {
    // Without any words the overview is an error message (standard error, exit code 2); when asked
    // for as help it goes to standard output with code 0.
    if (words.isEmpty()) {
        PrintOverview(err);
        return kExitUsage;
    }
    const QString& name = words.first();
    if (name == QLatin1String("--help") || name == QLatin1String("-h") ||
        name == QLatin1String("help")) {
        // An unknown command name after "help" gives the overview, still with exit code 0.
        const CliCommand* command = words.size() > 1 ? FindCommand(words[1]) : nullptr;
        if (command)
            PrintHelp(*command, out);
        else
            PrintOverview(out);
        return kExitOk;
    }
    const CliCommand* command = FindCommand(name);
    if (!command) {
        err << "tapeshelf-cli: no command \"" << name << "\"\n";
        PrintOverview(err);
        return kExitUsage;
    }

    QHash<QString, QString> options;
    QStringList arguments;
    QString wrong;
    bool optionsEnd = false;
    for (int i = 1; i < words.size(); ++i) {
        const QString& word = words[i];
        // A lone "-" counts as an argument, and so does every word after "--", even one that
        // starts with a dash.
        if (optionsEnd || !word.startsWith(QLatin1String("-")) || word == QLatin1String("-")) {
            arguments << word;
            continue;
        }
        if (word == QLatin1String("--")) {
            optionsEnd = true;
            continue;
        }
        // Help wins over missing arguments, since those are counted after the loop, but a wrong
        // option before it ends the loop first.
        if (word == QLatin1String("--help") || word == QLatin1String("-h")) {
            PrintHelp(*command, out);
            return kExitOk;
        }
        // Only the first "=" splits: in "--list=mine" it is at 6, so the name is the first 6
        // characters and the value starts at 7.
        const int equals = word.indexOf(QLatin1Char('='));
        const QString optionName = equals < 0 ? word : word.left(equals);
        const CliOption* option = FindOption(*command, optionName);
        if (!option) {
            wrong = QStringLiteral("no option \"%1\"").arg(optionName);
            break;
        }
        if (option->valueName.isEmpty()) {
            if (equals >= 0) {
                wrong = QStringLiteral("%1 takes no value").arg(optionName);
                break;
            }
            options.insert(optionName, QString());
        } else if (equals >= 0) {
            // "--list=" is accepted here with an empty value. An option given twice keeps its last
            // value, as insert replaces.
            options.insert(optionName, word.mid(equals + 1));
        } else if (i + 1 < words.size()) {
            // The next word is the value whatever it looks like, even "--help"; ++i keeps the loop
            // from reading it again.
            options.insert(optionName, words[++i]);
        } else {
            wrong = QStringLiteral("%1 needs a value").arg(optionName);
            break;
        }
    }
    // Built before the count check because usageError needs it. It takes copies, so `arguments`
    // can still be read below.
    CliRun run(*command, options, arguments, out, err);
    // An option error found in the loop is reported first. One argument for compare gives "missing
    // OTHER", the name at index 1; with three, the third word is quoted.
    if (wrong.isEmpty() && arguments.size() != command->arguments.size())
        wrong = arguments.size() < command->arguments.size()
                    ? QStringLiteral("missing %1").arg(command->arguments[arguments.size()])
                    : QStringLiteral("one argument too many: \"%1\"")
                          .arg(arguments[command->arguments.size()]);
    if (!wrong.isEmpty())
        return run.usageError(wrong);
    const int code = command->run(run);
    out.flush();
    err.flush();
    return code;
}
