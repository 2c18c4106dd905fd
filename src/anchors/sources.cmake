list(APPEND KELLMARK_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/elotext.cpp
  ${CMAKE_CURRENT_LIST_DIR}/anchorsfile.cpp)
list(APPEND KELLMARK_GUI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/anchorrow.h
  ${CMAKE_CURRENT_LIST_DIR}/anchorrow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/enginechoice.h
  ${CMAKE_CURRENT_LIST_DIR}/enginechoice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/anchorpanel.h
  ${CMAKE_CURRENT_LIST_DIR}/anchorpanel.cpp)
