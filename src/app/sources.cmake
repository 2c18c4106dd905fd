list(APPEND KELLMARK_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/startoptions.h
  ${CMAKE_CURRENT_LIST_DIR}/startoptions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settingsfile.h
  ${CMAKE_CURRENT_LIST_DIR}/settingsfile.cpp)
list(APPEND KELLMARK_GUI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/elskogui.h
  ${CMAKE_CURRENT_LIST_DIR}/elskogui.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/theme.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/languagebar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/windowparts.h
  ${CMAKE_CURRENT_LIST_DIR}/windowparts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shortcuts.h
  ${CMAKE_CURRENT_LIST_DIR}/shortcuts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/keytips.h
  ${CMAKE_CURRENT_LIST_DIR}/keytips.cpp
  ${CMAKE_CURRENT_LIST_DIR}/accessibility.h
  ${CMAKE_CURRENT_LIST_DIR}/accessibility.cpp
  ${CMAKE_CURRENT_LIST_DIR}/appicon.h
  ${CMAKE_CURRENT_LIST_DIR}/appicon.cpp
  ${CMAKE_CURRENT_LIST_DIR}/focusframes.h
  ${CMAKE_CURRENT_LIST_DIR}/focusframes.cpp)
