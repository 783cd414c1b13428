# Files of src/export/
list(APPEND TAPESHELF_CORE_SOURCES
  export/modConvertTo12.h export/modConvertTo12.cpp
)
