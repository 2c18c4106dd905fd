list(APPEND KELLMARK_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/rankinghistory.h
  ${CMAKE_CURRENT_LIST_DIR}/rankinghistory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/historystore.h
  ${CMAKE_CURRENT_LIST_DIR}/historystore.cpp)
list(APPEND KELLMARK_GUI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/runhistory.h
  ${CMAKE_CURRENT_LIST_DIR}/runhistory.cpp)
