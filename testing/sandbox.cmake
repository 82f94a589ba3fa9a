# Test plumbing: every test runs under Wine in a sandbox under the build tree,
# made fresh by the first test of a run and stopped by the last.
set(ZELK_SANDBOX ${CMAKE_BINARY_DIR}/sandbox)
configure_file(${CMAKE_SOURCE_DIR}/testing/wine-run.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)

add_test(NAME sandbox_setup COMMAND ${CMAKE_SOURCE_DIR}/testing/sandbox.sh setup ${ZELK_SANDBOX} display)
set_tests_properties(sandbox_setup PROPERTIES FIXTURES_SETUP sandbox)
add_test(NAME sandbox_teardown COMMAND ${CMAKE_SOURCE_DIR}/testing/sandbox.sh teardown ${ZELK_SANDBOX})
set_tests_properties(sandbox_teardown PROPERTIES FIXTURES_CLEANUP sandbox)

# The release archive, unpacked at D:\stage as a user would unpack it.
add_test(NAME sandbox_install
         COMMAND ${CMAKE_SOURCE_DIR}/testing/stage.sh ${CMAKE_BINARY_DIR} ${ZELK_SANDBOX}/drive_d/stage)
set_tests_properties(sandbox_install PROPERTIES FIXTURES_SETUP installed FIXTURES_REQUIRED sandbox)

# The properties of a test entry of KIND (unit or e2e): the fixtures, the
# labels of its kind, of its part (the folder it sits in: launcher, manager,
# installer, common, testing) and any further ones, and exit code 77 as a
# skip. End-to-end entries run the installed programs in the one fixed base
# directory, so they take turns.
function(zelk_set_test_entry_properties entry kind)
  get_filename_component(part ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(labels ${kind} ${part} ${ARGN})
  set_tests_properties(${entry} PROPERTIES LABELS "${labels}" SKIP_RETURN_CODE 77)
  if(kind STREQUAL "e2e")
    set_tests_properties(${entry} PROPERTIES FIXTURES_REQUIRED "sandbox;installed" RESOURCE_LOCK base_dir)
  else()
    set_tests_properties(${entry} PROPERTIES FIXTURES_REQUIRED sandbox)
  endif()
endfunction()

# A GoogleTest program for the target, run by ctest under Wine through
# `main`, which ends a run with a skipped test with 77, and its entry of the
# same name. The entry's command is the program under wine-run, behind
# testing/googletest-entry.sh, which fails the entry when the program ends
# before GoogleTest's end of the run, and behind the commands of RUNNER; it
# is kept on the target, with the further LABELS, for zelk_add_filtered_test.
#   zelk_add_test_program(name main kind source... [RUNNER command...] [LABELS label...])
function(zelk_add_test_program name main kind)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "" "RUNNER;LABELS")
  add_executable(${name} ${arg_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${main} zelk_test_files)
  set(command ${arg_RUNNER} ${CMAKE_SOURCE_DIR}/testing/googletest-entry.sh
              ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${name}>)
  add_test(NAME ${name} COMMAND ${command})
  zelk_set_test_entry_properties(${name} ${kind} ${arg_LABELS})
  set_target_properties(${name} PROPERTIES ZELK_TEST_COMMAND "${command}" ZELK_TEST_KIND ${kind}
                                           ZELK_TEST_LABELS "${arg_LABELS}")
endfunction()

function(zelk_add_unit_test name)
  zelk_add_test_program(${name} zelk_unit_test_main unit ${ARGN})
endfunction()

# An end-to-end test: the installed programs, staged in the sandbox.
function(zelk_add_e2e_test name)
  zelk_add_test_program(${name} zelk_e2e_test_main e2e ${ARGN})
  target_link_libraries(${name} PRIVATE zelk_e2e_support)
endfunction()

# PowerShell 7, for the tests in which PowerShell reads and runs what zelk
# writes; scripts/ensure-packages.sh installs it there where dotnet is present.
set(ZELK_PWSH ${CMAKE_SOURCE_DIR}/build/powershell/pwsh CACHE FILEPATH "pwsh of the PowerShell tests")

# An end-to-end test that also runs PowerShell (RunPowerShell); on a machine
# without dotnet, where there can be no pwsh, it reports itself skipped. pwsh
# has the sandbox's HOME, which wine-run gives every test. The entry's
# environment names pwsh in ZELK_PWSH: add to it with APPEND.
function(zelk_add_powershell_test name)
  zelk_add_e2e_test(${name} ${ARGN} LABELS powershell
                    RUNNER ${CMAKE_SOURCE_DIR}/testing/powershell-test.sh ${ZELK_PWSH})
  target_link_libraries(${name} PRIVATE zelk_powershell_test_support)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "ZELK_PWSH=${ZELK_PWSH}")
endfunction()

# An entry of its own, labelled slow, for the cases of a test program that
# the GoogleTest FILTER selects; it runs as the program's entry does, which
# then leaves those cases out. With ON_DEMAND the cases are DISABLED_ ones,
# and the entry runs only in the Slow configuration: ctest -C Slow -L slow.
# Call it in the folder of the program, after the program's own properties.
#   zelk_add_filtered_test(entry program filter [ON_DEMAND])
function(zelk_add_filtered_test entry program filter)
  cmake_parse_arguments(PARSE_ARGV 3 arg "ON_DEMAND" "" "")
  get_target_property(command ${program} ZELK_TEST_COMMAND)
  get_target_property(kind ${program} ZELK_TEST_KIND)
  get_target_property(labels ${program} ZELK_TEST_LABELS)
  get_test_property(${program} ENVIRONMENT environment)
  if(arg_ON_DEMAND)
    add_test(NAME ${entry} CONFIGURATIONS Slow
             COMMAND ${command} --gtest_also_run_disabled_tests --gtest_filter=${filter})
  else()
    add_test(NAME ${entry} COMMAND ${command} --gtest_filter=${filter})
    set_property(TEST ${program} APPEND PROPERTY ENVIRONMENT "GTEST_FILTER=-${filter}")
  endif()
  zelk_set_test_entry_properties(${entry} ${kind} ${labels} slow)
  if(environment)
    set_tests_properties(${entry} PROPERTIES ENVIRONMENT "${environment}")
  endif()
endfunction()

# The test's own programs that TARGET starts, built before it, each named to
# its code by its path in a macro of its name: probe_console in
# ZELK_PROBE_CONSOLE, probe_gui in ZELK_PROBE_GUI, sleeper in ZELK_SLEEPER.
function(zelk_use_test_programs target)
  foreach(program ${ARGN})
    string(TOUPPER "ZELK_${program}" macro)
    add_dependencies(${target} ${program})
    target_compile_definitions(${target} PRIVATE ${macro}="$<TARGET_FILE:${program}>")
  endforeach()
endfunction()
