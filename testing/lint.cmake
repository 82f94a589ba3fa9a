# Style and static analysis as tests, so the test command fails on them.
set(CMAKE_EXPORT_COMPILE_COMMANDS ON CACHE BOOL "" FORCE)
foreach(check format tidy cppcheck shellcheck wine)
  add_test(NAME lint_${check}
           COMMAND ${CMAKE_SOURCE_DIR}/scripts/lint.sh ${check} ${CMAKE_BINARY_DIR})
  set_tests_properties(lint_${check} PROPERTIES LABELS lint)
endforeach()
