# Fails when a test of the build in BUILD_DIR has no TIMEOUT: a test that hangs
# must end, and say so, rather than hold up the run.
#   cmake -DCTEST=... -DBUILD_DIR=... -P every_test_has_a_timeout.cmake
execute_process(COMMAND ${CTEST} --test-dir ${BUILD_DIR} --show-only=json-v1
  OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ctest --show-only failed (${status})")
endif()
string(JSON count LENGTH "${listing}" tests)
math(EXPR last "${count} - 1")
set(without "")
foreach(i RANGE ${last})
  string(JSON name GET "${listing}" tests ${i} name)
  string(JSON properties ERROR_VARIABLE none GET "${listing}" tests ${i} properties)
  if(NOT properties MATCHES "\"name\" *: *\"TIMEOUT\"")
    list(APPEND without ${name})
  endif()
endforeach()
if(without)
  message(FATAL_ERROR "tests without a TIMEOUT: ${without}")
endif()
message(STATUS "${count} tests, each with a TIMEOUT")
