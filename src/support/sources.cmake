list(APPEND TAPESHELF_CORE_SOURCES
  support/AppError.h
  support/Clock.h
  support/Dialogs.h
  support/Shell.h
  support/ParallelFor.h support/ParallelFor.cpp
  support/LargePages.h support/LargePages.cpp
  support/ShardedFill.h
  support/ExportWatch.h
  support/RoundWriter.h support/RoundWriter.cpp
  support/FileRemover.h support/FileRemover.cpp
  support/FreeInBackground.h support/FreeInBackground.cpp
  support/BusyPointer.h
  support/TextOrder.h support/TextOrder.cpp
  support/ErrorReport.h support/ErrorReport.cpp
  support/clsStack.h support/clsStack.cpp
  support/clsINI.h support/clsINI.cpp
  support/NameList.h support/NameList.cpp
  support/modGlobal.h support/modGlobal.cpp
  support/FileReplace.h support/FileReplace.cpp
  support/DesktopShortcut.h support/DesktopShortcut.cpp
  support/ProgramLocation.h support/ProgramLocation.cpp
  support/MainLayout.h support/MainLayout.cpp
)
list(APPEND TAPESHELF_UI_SOURCES
  support/WindowDialogs.h
  support/BusyCursor.h support/BusyCursor.cpp
  support/QtDialogs.h support/QtDialogs.cpp
  support/QtShell.h support/QtShell.cpp
  support/frmError.h support/frmError.cpp
  support/frmSelectCatalog.h support/frmSelectCatalog.cpp
  support/modGlobalUi.h support/modGlobalUi.cpp
  support/CachedTextDelegate.h support/CachedTextDelegate.cpp
  support/FormPosition.h support/FormPosition.cpp
  support/modComboTypeAhead.h support/modComboTypeAhead.cpp
  support/SizeLimits.h support/SizeLimits.cpp
  support/frmAbout.h support/frmAbout.cpp
  support/DialogSize.h support/DialogSize.cpp
  support/ProgramIcon.h support/ProgramIcon.cpp
)
list(APPEND TAPESHELF_CORE_SOURCES
  support/WebAddress.h support/WebAddress.cpp
  support/TextEncoding.h support/TextEncoding.cpp
)
