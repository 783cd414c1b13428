# Files of src/export/
list(APPEND TAPESHELF_CORE_SOURCES
  export/modConvertTo12.h export/modConvertTo12.cpp
  export/WebPage.h export/WebPage.cpp
)
list(APPEND TAPESHELF_UI_SOURCES
  export/frmViewAsWebpage.h export/frmViewAsWebpage.cpp
)
