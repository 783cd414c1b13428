# Files of src/scan/: shows on disk, their checksums and the windows over them.
list(APPEND TAPESHELF_CORE_SOURCES
  scan/TextFileDecoding.h scan/TextFileDecoding.cpp
  scan/FlacStream.h scan/FlacStream.cpp
  scan/ChecksumFile.h scan/ChecksumFile.cpp
  scan/ShowFiles.h scan/ShowFiles.cpp
  scan/ChecksumVerifier.h scan/ChecksumVerifier.cpp
  scan/FolderWork.h scan/FolderWork.cpp
)
list(APPEND TAPESHELF_CORE_SOURCES
  scan/FolderNameReader.h scan/FolderNameReader.cpp
  scan/InfoFileReader.h scan/InfoFileReader.cpp
)
list(APPEND TAPESHELF_CORE_SOURCES
  scan/ShowReader.h scan/ShowReader.cpp
)
list(APPEND TAPESHELF_CORE_SOURCES
  scan/ScanToCatalog.h scan/ScanToCatalog.cpp
)
list(APPEND TAPESHELF_CORE_SOURCES
  scan/ListingVerification.h scan/ListingVerification.cpp
)
list(APPEND TAPESHELF_UI_SOURCES
  scan/frmScanProgress.h scan/frmScanProgress.cpp
  scan/WriteBehindProgress.h scan/WriteBehindProgress.cpp
)
list(APPEND TAPESHELF_UI_SOURCES
  scan/frmScanPreview.h scan/frmScanPreview.cpp
)
list(APPEND TAPESHELF_UI_SOURCES
  scan/frmVerifyResults.h scan/frmVerifyResults.cpp
)
list(APPEND TAPESHELF_UI_SOURCES
  scan/ShowScanCommands.h scan/ShowScanCommands.cpp
)
