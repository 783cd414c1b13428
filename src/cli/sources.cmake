# The command-line tool tapeshelf-cli: over the core library alone. A command is a file of
# its own, listed in CliCommands.cpp.
set(TAPESHELF_CLI_SOURCES
  cli/main.cpp
  cli/CliCommand.h cli/CliCommands.cpp
  cli/CliRun.h cli/CliRun.cpp
  cli/CliListings.h cli/CliListings.cpp
  cli/ExportCsvCommand.cpp
  cli/ImportCsvCommand.cpp
  cli/ExportHtmlCommand.cpp
  cli/ScanCommand.cpp
  cli/VerifyCommand.cpp
  cli/CompareCommand.cpp
  cli/TradeListCommand.cpp
  cli/StatsCommand.cpp
)
