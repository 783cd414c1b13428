#include "cli/CliCommand.h"

// The commands of tapeshelf-cli: each one's file defines its function, listed here once.
CliCommand ExportCsvCommand();
CliCommand ImportCsvCommand();
CliCommand ExportHtmlCommand();
CliCommand CompareCommand();
CliCommand TradeListCommand();

const QVector<CliCommand>& CliCommands() {
    static const QVector<CliCommand> commands = {
        ExportCsvCommand(),
        ImportCsvCommand(),
        ExportHtmlCommand(),
        CompareCommand(),
        TradeListCommand(),
    };
    return commands;
}
