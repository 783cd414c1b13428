list(APPEND TAPESHELF_UI_SOURCES
  backup/frmRestoreBackup.h backup/frmRestoreBackup.cpp
)
