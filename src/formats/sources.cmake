list(APPEND TAPESHELF_CORE_SOURCES
  formats/FormatRegistry.h formats/FormatRegistry.cpp
)
list(APPEND TAPESHELF_UI_SOURCES
  formats/ImageList.h formats/ImageList.cpp
)
