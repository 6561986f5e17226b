# orvanta_add_test(NAME <name> SOURCES <files...> LIBRARIES <targets...> [GUI] [LABELS <labels...>])
# Builds one test executable with GoogleTest and a Qt application main, registers it with CTest.
# GUI tests get a QApplication on the offscreen platform, the others a QCoreApplication.
function(orvanta_add_test)
  cmake_parse_arguments(T "GUI" "NAME;TIMEOUT" "SOURCES;LIBRARIES;LABELS;ENVIRONMENT" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  if(T_GUI)
    target_link_libraries(${T_NAME} PRIVATE orvanta_gtest_main_gui)
  else()
    target_link_libraries(${T_NAME} PRIVATE orvanta_gtest_main_core)
  endif()
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBRARIES} orvanta_warnings GTest::gtest GTest::gmock)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORVANTA_TEST_SUPPORT_DIR=${PROJECT_SOURCE_DIR}/tests/support;${T_ENVIRONMENT}")
  if(T_LABELS)
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()
