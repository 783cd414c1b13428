list(APPEND TAPESHELF_CORE_SOURCES
  compare/CollectionCompare.h compare/CollectionCompare.cpp
  compare/OtherCollection.h compare/OtherCollection.cpp
)
list(APPEND TAPESHELF_CORE_SOURCES
  compare/TradeList.h compare/TradeList.cpp
)
