# Qt Charts, for the statistics window (the windows' library only). Debian 12's
# qt6-charts-dev does not pull in libqt6opengl6-dev, whose CMake package Qt6Charts' own asks
# for although its headers and library need nothing from it: without it, the library and
# headers are taken as they are.
find_package(Qt6 6.4 QUIET COMPONENTS Charts)
if(NOT TARGET Qt6::Charts)
  find_library(TAPESHELF_QTCHARTS_LIBRARY Qt6Charts)
  find_path(TAPESHELF_QTCHARTS_INCLUDE_DIR qchart.h PATH_SUFFIXES qt6/QtCharts)
  if(NOT TAPESHELF_QTCHARTS_LIBRARY OR NOT TAPESHELF_QTCHARTS_INCLUDE_DIR)
    message(FATAL_ERROR "Qt Charts not found: install qt6-charts-dev and libqt6opengl6-dev")
  endif()
  add_library(Qt6::Charts SHARED IMPORTED)
  set_target_properties(Qt6::Charts PROPERTIES
    IMPORTED_LOCATION ${TAPESHELF_QTCHARTS_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${TAPESHELF_QTCHARTS_INCLUDE_DIR}
    INTERFACE_LINK_LIBRARIES "Qt6::Widgets;Qt6::Gui")
endif()
