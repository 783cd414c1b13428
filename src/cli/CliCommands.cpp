#include "cli/CliCommand.h"

// The commands of tapeshelf-cli: each one's file defines its function, listed here once.
CliCommand ExportCsvCommand();
CliCommand ImportCsvCommand();
CliCommand ExportHtmlCommand();
CliCommand ScanCommand();
CliCommand VerifyCommand();
CliCommand CompareCommand();
CliCommand TradeListCommand();
CliCommand StatsCommand();

const QVector<CliCommand>& CliCommands() {
    static const QVector<CliCommand> commands = {
        ExportCsvCommand(), ImportCsvCommand(), ExportHtmlCommand(), ScanCommand(),
        VerifyCommand(),    CompareCommand(),   TradeListCommand(),  StatsCommand(),
    };
    return commands;
}
