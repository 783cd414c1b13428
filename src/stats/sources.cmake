# Files of src/stats/
list(APPEND TAPESHELF_CORE_SOURCES
  stats/CatalogStatistics.h stats/CatalogStatistics.cpp
  stats/StatisticsTables.h stats/StatisticsTables.cpp
)
list(APPEND TAPESHELF_UI_SOURCES
  stats/frmStatistics.h stats/frmStatistics.cpp
  stats/TreeStatistics.h stats/TreeStatistics.cpp
)
