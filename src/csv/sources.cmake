list(APPEND TAPESHELF_CORE_SOURCES
  csv/CsvWriter.h csv/CsvWriter.cpp
  csv/CsvReader.h csv/CsvReader.cpp
  csv/CsvExport.h csv/CsvExport.cpp
  csv/CsvImport.h csv/CsvImport.cpp
)
list(APPEND TAPESHELF_UI_SOURCES
  csv/frmImportCsv.h csv/frmImportCsv.cpp
  csv/CsvWindowCommands.h csv/CsvWindowCommands.cpp
)
