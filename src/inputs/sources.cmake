list(APPEND KELLMARK_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/pgnscan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ratingnames.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pathfields.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bundled.cpp)
list(APPEND KELLMARK_GUI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/filepanel.h
  ${CMAKE_CURRENT_LIST_DIR}/filepanel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engineload.h
  ${CMAKE_CURRENT_LIST_DIR}/engineload.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pgndrops.h
  ${CMAKE_CURRENT_LIST_DIR}/pgndrops.cpp)
