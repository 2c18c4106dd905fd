# Runs one GUI test binary as a user might by hand: no XDG_CONFIG_HOME, no test settings folder, and a
# HOME whose own settings file must come out byte for byte as it went in.
#   cmake -DTEST_BINARY=<gui test> -DSANDBOX=<empty folder> -P settingsguard.cmake
file(REMOVE_RECURSE "${SANDBOX}")
set(conf "${SANDBOX}/home/.config/Nimbrel/Kellmark.conf")
set(original "[General]\nfile_pgn=/home/user/games/mine.pgn\nfile_elsko=/home/user/elsko\nfile_out_txt=/home/user/games/rating.txt\n")
file(WRITE "${conf}" "${original}")
file(MAKE_DIRECTORY "${SANDBOX}/runtime")
file(CHMOD "${SANDBOX}/runtime" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=XDG_CONFIG_HOME --unset=KELLMARK_TEST_SETTINGS
          HOME=${SANDBOX}/home XDG_RUNTIME_DIR=${SANDBOX}/runtime QT_QPA_PLATFORM=offscreen
          ${TEST_BINARY}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(NOT EXISTS "${conf}")
  message(FATAL_ERROR "the settings file in HOME was removed\n${output}")
endif()
file(READ "${conf}" after)
if(NOT after STREQUAL original)
  message(FATAL_ERROR "the settings file in HOME was changed:\n${after}\n${output}")
endif()
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TEST_BINARY} failed (${result})\n${output}")
endif()
