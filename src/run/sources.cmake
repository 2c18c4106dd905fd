list(APPEND KELLMARK_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/commandline.h
  ${CMAKE_CURRENT_LIST_DIR}/commandline.cpp
  ${CMAKE_CURRENT_LIST_DIR}/linesplitter.h
  ${CMAKE_CURRENT_LIST_DIR}/linesplitter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/consolesplit.h
  ${CMAKE_CURRENT_LIST_DIR}/consolesplit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/runchecks.h
  ${CMAKE_CURRENT_LIST_DIR}/runchecks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/processgroup.h
  ${CMAKE_CURRENT_LIST_DIR}/processgroup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/elapsed.h
  ${CMAKE_CURRENT_LIST_DIR}/elapsed.cpp
  ${CMAKE_CURRENT_LIST_DIR}/followschedule.h
  ${CMAKE_CURRENT_LIST_DIR}/followschedule.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pgnfollower.h
  ${CMAKE_CURRENT_LIST_DIR}/pgnfollower.cpp)
list(APPEND KELLMARK_GUI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/elskoworker.h
  ${CMAKE_CURRENT_LIST_DIR}/elskoworker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/consolepane.h
  ${CMAKE_CURRENT_LIST_DIR}/consolepane.cpp
  ${CMAKE_CURRENT_LIST_DIR}/runsession.h
  ${CMAKE_CURRENT_LIST_DIR}/runsession.cpp
  ${CMAKE_CURRENT_LIST_DIR}/elapsedlabel.h
  ${CMAKE_CURRENT_LIST_DIR}/elapsedlabel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/runcontroller.cpp
  ${CMAKE_CURRENT_LIST_DIR}/followcontrol.cpp)
