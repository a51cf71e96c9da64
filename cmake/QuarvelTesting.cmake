# quarvel_add_test(<name> SOURCES ... [LIBS ...] [LABELS ...] [ENVIRONMENT "VAR=value"]
#                  [FIXTURES <fixture>] [GUI])
#
# Every test executable links the shared test support. GUI tests get a
# QApplication on the offscreen platform, the others a QCoreApplication.
# Integration tests that need a peer carry its label (modbus, pty, http,
# smtp, mariadb) so `ctest -L <label>` runs them alone; FIXTURES names the
# CTest fixture that starts and stops such a peer around them.
function(quarvel_add_test name)
  cmake_parse_arguments(T "GUI" "ENVIRONMENT;FIXTURES" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_GUI)
    target_link_libraries(${name} PRIVATE quarvel_testmain_gui)
  else()
    target_link_libraries(${name} PRIVATE quarvel_testmain_core)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} quarvel_testsupport quarvel_warnings
                        GTest::gtest GTest::gmock)
  set(_labels unit)
  if(T_LABELS)
    set(_labels ${T_LABELS})
  endif()
  set(_props LABELS "${_labels}")
  if(T_ENVIRONMENT)
    list(APPEND _props ENVIRONMENT "${T_ENVIRONMENT}")
  endif()
  if(T_FIXTURES)
    list(APPEND _props FIXTURES_REQUIRED "${T_FIXTURES}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${_props} TIMEOUT 300)
endfunction()

# Adds every subfolder of the current folder that has a CMakeLists.txt.
macro(quarvel_add_subfolders)
  file(GLOB _qsub LIST_DIRECTORIES true CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*")
  foreach(_qdir IN LISTS _qsub)
    if(IS_DIRECTORY "${_qdir}" AND EXISTS "${_qdir}/CMakeLists.txt")
      add_subdirectory("${_qdir}")
    endif()
  endforeach()
endmacro()
