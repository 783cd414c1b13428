# Files of src/lists/
list(APPEND TAPESHELF_CORE_SOURCES
  lists/ListCategory.h lists/ListCategory.cpp
  lists/SetupList.h lists/SetupList.cpp
)
list(APPEND TAPESHELF_UI_SOURCES
  lists/frmList.h lists/frmList.cpp
  lists/ListEntryModel.h lists/ListEntryModel.cpp
  lists/WidestText.h lists/WidestText.cpp
  lists/frmSetup.h lists/frmSetup.cpp
)
