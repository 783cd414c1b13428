list(APPEND TAPESHELF_CORE_SOURCES
  catalog/CatalogDocument.h catalog/CatalogDocument.cpp
)
