list(APPEND TAPESHELF_CORE_SOURCES
  catalog/CatalogDocument.h catalog/CatalogDocument.cpp
  catalog/DocumentMemory.h catalog/DocumentMemory.cpp
  catalog/IdIndex.h catalog/IdIndex.cpp
  catalog/SiblingWalk.h
  catalog/CatalogFileText.h catalog/CatalogFileText.cpp
  catalog/modXMLSubs.h catalog/modXMLSubs.cpp
  catalog/ListingSummary.h catalog/ListingSummary.cpp
)
list(APPEND TAPESHELF_CORE_SOURCES
  catalog/ItemOperations.h catalog/ItemOperations.cpp
)
list(APPEND TAPESHELF_CORE_SOURCES
  catalog/DateReader.h catalog/DateReader.cpp
  catalog/SameRecording.h catalog/SameRecording.cpp
)
list(APPEND TAPESHELF_CORE_SOURCES
  catalog/CatalogContents.h catalog/CatalogContents.cpp
  catalog/CatalogPreload.h catalog/CatalogPreload.cpp
  catalog/SummarizedContents.h catalog/SummarizedContents.cpp
)
