# Files of src/search/
list(APPEND TAPESHELF_CORE_SOURCES
  search/SearchCriteria.h search/SearchCriteria.cpp
  search/SearchQuery.h search/SearchQuery.cpp
  search/WordFilter.h search/WordFilter.cpp
)
list(APPEND TAPESHELF_UI_SOURCES
  search/frmSearch.h search/frmSearch.cpp
)
