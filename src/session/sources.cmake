list(APPEND TAPESHELF_CORE_SOURCES
  session/BackupStore.h session/BackupStore.cpp
  session/BackupSettings.h session/BackupSettings.cpp
  session/CatalogSnapshot.h session/CatalogSnapshot.cpp
  session/RecoveryFile.h session/RecoveryFile.cpp
  session/CatalogSession.h session/CatalogSession.cpp
  session/CatalogHistory.h session/CatalogHistory.cpp
  session/CatalogSteps.h session/CatalogSteps.cpp
)
