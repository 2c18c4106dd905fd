list(APPEND KELLMARK_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tally.h
  ${CMAKE_CURRENT_LIST_DIR}/tally.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rangemerge.h
  ${CMAKE_CURRENT_LIST_DIR}/rangemerge.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gamerule.h
  ${CMAKE_CURRENT_LIST_DIR}/gamerule.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gamescan.h
  ${CMAKE_CURRENT_LIST_DIR}/gamescan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/elomodel.h
  ${CMAKE_CURRENT_LIST_DIR}/h2hstats.cpp
  ${CMAKE_CURRENT_LIST_DIR}/h2htable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/matchtest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ratingcovariance.cpp)
list(APPEND KELLMARK_GUI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/h2hmodels.h
  ${CMAKE_CURRENT_LIST_DIR}/h2hmodels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/h2hcolumns.h
  ${CMAKE_CURRENT_LIST_DIR}/h2hcolumns.cpp
  ${CMAKE_CURRENT_LIST_DIR}/h2hchart.h
  ${CMAKE_CURRENT_LIST_DIR}/h2hchart.cpp
  ${CMAKE_CURRENT_LIST_DIR}/h2hfrozenview.h
  ${CMAKE_CURRENT_LIST_DIR}/h2hfrozenview.cpp
  ${CMAKE_CURRENT_LIST_DIR}/h2hmatchtab.h
  ${CMAKE_CURRENT_LIST_DIR}/h2hmatchtab.cpp
  ${CMAKE_CURRENT_LIST_DIR}/h2hwindow.h
  ${CMAKE_CURRENT_LIST_DIR}/h2hwindow.cpp)
