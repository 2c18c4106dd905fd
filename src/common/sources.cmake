list(APPEND KELLMARK_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/textfile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/paths.cpp
  ${CMAKE_CURRENT_LIST_DIR}/codepoint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pictographs.h
  ${CMAKE_CURRENT_LIST_DIR}/pictographs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rangescan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/parallel.h
  ${CMAKE_CURRENT_LIST_DIR}/parallel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/job.h
  ${CMAKE_CURRENT_LIST_DIR}/job.cpp
  ${CMAKE_CURRENT_LIST_DIR}/novalue.h
  ${CMAKE_CURRENT_LIST_DIR}/elomodel.h
  ${CMAKE_CURRENT_LIST_DIR}/byteshash.h
  ${CMAKE_CURRENT_LIST_DIR}/fileidentity.h
  ${CMAKE_CURRENT_LIST_DIR}/fileidentity.cpp
  ${CMAKE_CURRENT_LIST_DIR}/csvguard.cpp)
