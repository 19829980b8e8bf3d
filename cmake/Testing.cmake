# prehledy_add_test(NAME name SOURCES ... LIBS ... [DATABASE] [GUI] [LABELS ...])
#   One GoogleTest binary registered with CTest. DATABASE puts it behind the private
#   MariaDB fixture, tells it where the server is (PREHLEDY_TESTDB_DIR) and links the
#   server's test support (testsupport_db); GUI runs it on the offscreen platform.
function(prehledy_add_test)
  cmake_parse_arguments(T "DATABASE;GUI" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main testsupport)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set(env "QT_QPA_PLATFORM=offscreen" "PREHLEDY_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
          "PREHLEDY_BINARY_DIR=${CMAKE_BINARY_DIR}")
  if(T_DATABASE)
    target_link_libraries(${T_NAME} PRIVATE testsupport_db)
    list(APPEND env "PREHLEDY_TESTDB_DIR=${TESTDB_DIR}")
    set_tests_properties(${T_NAME} PROPERTIES FIXTURES_REQUIRED testdb)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  # A site folder chosen in the caller's environment must not move the tests' files.
  set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT_MODIFICATION "PREHLEDY_SITE=unset:")
  set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${T_TIMEOUT}
                       WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  if(T_LABELS)
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()

add_subdirectory(${CMAKE_SOURCE_DIR}/testsupport ${CMAKE_BINARY_DIR}/testsupport)
