# Files of src/tree/
list(APPEND TAPESHELF_UI_SOURCES
  tree/CatalogTree.h tree/CatalogTree.cpp
)
