# Files of src/editor/
list(APPEND TAPESHELF_UI_SOURCES
  editor/ListingEditor.h editor/ListingEditor.cpp
)
