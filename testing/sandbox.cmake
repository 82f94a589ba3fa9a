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

# A GoogleTest program for the target, run by ctest under Wine through
# `main`, which ends a run with a skipped test with 77. Besides unit or e2e,
# it carries the label of its part, the folder it sits in (launcher, manager,
# installer, common), for a loop over one part.
function(zelk_add_test_program name main kind)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE ${main} zelk_test_files)
  add_test(NAME ${name} COMMAND ${name})
  get_filename_component(part ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED sandbox LABELS "${kind};${part}"
                       SKIP_RETURN_CODE 77)
endfunction()

function(zelk_add_unit_test name)
  zelk_add_test_program(${name} zelk_unit_test_main unit ${ARGN})
endfunction()

# An end-to-end test: runs the installed programs in the one fixed base
# directory, so these tests take turns.
function(zelk_add_e2e_test name)
  zelk_add_test_program(${name} zelk_e2e_test_main e2e ${ARGN})
  target_link_libraries(${name} PRIVATE zelk_e2e_support)
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "sandbox;installed" RESOURCE_LOCK base_dir)
endfunction()

# PowerShell 7, for the tests in which PowerShell reads and runs what zelk
# writes; scripts/ensure-packages.sh installs it there where dotnet is present.
set(ZELK_PWSH ${CMAKE_SOURCE_DIR}/build/powershell/pwsh CACHE FILEPATH "pwsh of the PowerShell tests")

# An end-to-end test that also runs PowerShell (RunPowerShell); on a machine
# without dotnet, where there can be no pwsh, it reports itself skipped. pwsh has the sandbox's
# HOME, which wine-run gives every test. The entry's environment names pwsh
# in ZELK_PWSH: add to it with APPEND.
function(zelk_add_powershell_test name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE zelk_e2e_test_main zelk_test_files zelk_e2e_support
                        zelk_powershell_test_support)
  get_filename_component(part ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  add_test(NAME ${name}
           COMMAND ${CMAKE_SOURCE_DIR}/testing/powershell-test.sh ${ZELK_PWSH}
                   ${CMAKE_BINARY_DIR}/wine-run $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "sandbox;installed" RESOURCE_LOCK base_dir
                       LABELS "e2e;powershell;${part}" SKIP_RETURN_CODE 77 ENVIRONMENT "ZELK_PWSH=${ZELK_PWSH}")
endfunction()
