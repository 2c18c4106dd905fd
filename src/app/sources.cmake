list(APPEND KELLMARK_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/startoptions.h
  ${CMAKE_CURRENT_LIST_DIR}/startoptions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settingsfile.h
  ${CMAKE_CURRENT_LIST_DIR}/settingsfile.cpp)
list(APPEND KELLMARK_GUI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/elskogui.h
  ${CMAKE_CURRENT_LIST_DIR}/elskogui.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/languagebar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/windowparts.h
  ${CMAKE_CURRENT_LIST_DIR}/windowparts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shortcuts.h
  ${CMAKE_CURRENT_LIST_DIR}/shortcuts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/accessibility.h
  ${CMAKE_CURRENT_LIST_DIR}/accessibility.cpp
  ${CMAKE_CURRENT_LIST_DIR}/appicon.h
  ${CMAKE_CURRENT_LIST_DIR}/appicon.cpp
  ${CMAKE_CURRENT_LIST_DIR}/panels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/enginelist.cpp
  ${CMAKE_CURRENT_LIST_DIR}/anchorsio.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resultsactions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/runcontroller.cpp
  ${CMAKE_CURRENT_LIST_DIR}/followcontrol.cpp)
