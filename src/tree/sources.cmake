# Files of src/tree/
list(APPEND TAPESHELF_UI_SOURCES
  tree/CatalogTree.h tree/CatalogTree.cpp
  tree/TreeFilter.h tree/TreeFilter.cpp
  tree/KeyIndex.h tree/KeyIndex.cpp
)
list(APPEND TAPESHELF_UI_SOURCES
  tree/TreeBuilder.h tree/TreeBuilder.cpp
)
