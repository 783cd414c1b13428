list(APPEND TAPESHELF_CORE_SOURCES
  compare/CollectionCompare.h compare/CollectionCompare.cpp
  compare/OtherCollection.h compare/OtherCollection.cpp
  compare/TradeList.h compare/TradeList.cpp
  compare/AddFromOther.h compare/AddFromOther.cpp
)
list(APPEND TAPESHELF_UI_SOURCES
  compare/CompareListModel.h compare/CompareListModel.cpp
  compare/frmCompare.h compare/frmCompare.cpp
  compare/frmTradeList.h compare/frmTradeList.cpp
)
