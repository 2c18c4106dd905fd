list(APPEND KELLMARK_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/commandline.h
  ${CMAKE_CURRENT_LIST_DIR}/commandline.cpp
  ${CMAKE_CURRENT_LIST_DIR}/linesplitter.h
  ${CMAKE_CURRENT_LIST_DIR}/linesplitter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/consolesplit.h
  ${CMAKE_CURRENT_LIST_DIR}/consolesplit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/runchecks.h
  ${CMAKE_CURRENT_LIST_DIR}/runchecks.cpp)
list(APPEND KELLMARK_GUI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/elskoworker.h
  ${CMAKE_CURRENT_LIST_DIR}/elskoworker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/consolepane.h
  ${CMAKE_CURRENT_LIST_DIR}/consolepane.cpp
  ${CMAKE_CURRENT_LIST_DIR}/runcontroller.cpp)
