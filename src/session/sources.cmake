# Files of src/session/
list(APPEND TAPESHELF_CORE_SOURCES
  session/CatalogSession.h session/CatalogSession.cpp
)
