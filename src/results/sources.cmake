list(APPEND KELLMARK_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ratingtext.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rankingcolumns.h
  ${CMAKE_CURRENT_LIST_DIR}/rankingrecord.h
  ${CMAKE_CURRENT_LIST_DIR}/resultcells.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resultsexport.cpp)
list(APPEND KELLMARK_GUI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/countlabel.h
  ${CMAKE_CURRENT_LIST_DIR}/countlabel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/numericitem.h
  ${CMAKE_CURRENT_LIST_DIR}/numericitem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resultstablewidget.h
  ${CMAKE_CURRENT_LIST_DIR}/resultstablewidget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resultspanel.h
  ${CMAKE_CURRENT_LIST_DIR}/resultspanel.cpp)
