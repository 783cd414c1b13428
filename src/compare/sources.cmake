list(APPEND TAPESHELF_CORE_SOURCES compare / CollectionCompare.h compare /
     CollectionCompare.cpp compare / OtherCollection.h compare / OtherCollection.cpp)
    list(APPEND TAPESHELF_CORE_SOURCES compare / TradeList.h compare / TradeList.cpp)
        list(APPEND TAPESHELF_CORE_SOURCES compare / AddFromOther.h compare / AddFromOther.cpp)
            list(APPEND TAPESHELF_UI_SOURCES compare / frmCompare.h compare / frmCompare.cpp)
