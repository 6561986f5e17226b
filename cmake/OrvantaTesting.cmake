# orvanta_add_test(SOURCES <test source> [<more files>...] LIBRARIES <targets...> [GUI]
#                  [LABELS <labels...>] [ENVIRONMENT <VAR=value...>] [TIMEOUT <seconds>])
# Builds one test executable with GoogleTest and a Qt application main and registers it with
# CTest. Executable and test are named <area>-<file>: the folder under tests/ and the first
# source's name without extension (tests/ftp/replyreadertest.cpp is ftp-replyreadertest,
# tests/ui/help/helpviewtest.cpp ui-help-helpviewtest), so that `ctest -R '^ftp-'` picks one
# area. GUI tests get a QApplication on the offscreen
# platform, the others a QCoreApplication.
function(orvanta_add_test)
  cmake_parse_arguments(T "GUI" "TIMEOUT" "SOURCES;LIBRARIES;LABELS;ENVIRONMENT" ${ARGN})
  if(T_UNPARSED_ARGUMENTS OR NOT T_SOURCES)
    message(FATAL_ERROR "orvanta_add_test: unexpected arguments '${T_UNPARSED_ARGUMENTS}' or "
      "no SOURCES (a test is named after its folder and first source, <area>-<file>)")
  endif()
  list(GET T_SOURCES 0 first_source)
  file(RELATIVE_PATH area ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "-" area "${area}")
  get_filename_component(file ${first_source} NAME_WE)
  set(name ${area}-${file})

  add_executable(${name} ${T_SOURCES})
  if(T_GUI)
    target_link_libraries(${name} PRIVATE orvanta_gtest_main_gui)
  else()
    target_link_libraries(${name} PRIVATE orvanta_gtest_main_core)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBRARIES} orvanta_warnings GTest::gtest GTest::gmock)
  # Shared fixtures are included by their path under tests/ ("ui/viewtest.h").
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORVANTA_TEST_SUPPORT_DIR=${PROJECT_SOURCE_DIR}/tests/support;${T_ENVIRONMENT}")
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()
