list(APPEND TAPESHELF_CORE_SOURCES
  catalog/CatalogDocument.h catalog/CatalogDocument.cpp
)
list(APPEND TAPESHELF_CORE_SOURCES
  catalog/ItemOperations.h catalog/ItemOperations.cpp
)
