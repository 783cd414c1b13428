list(APPEND TAPESHELF_UI_SOURCES
  app/MainServices.h
  app/frmMain.h app/frmMain.cpp
  app/frmMain_menus.cpp
  app/frmMain_tree.cpp
  app/frmMain_formats.cpp
  app/frmMain_types.cpp
  app/frmMain_items.cpp
  app/frmMain_view.cpp
  app/frmMain_keys.cpp
  app/frmMain_web.cpp
  app/frmMain_file.cpp
  app/frmMain_windows.cpp
  app/frmMain_scan.cpp
  app/frmMain_compare.cpp
  app/frmMain_layout.cpp
  app/frmMain_history.cpp
)
