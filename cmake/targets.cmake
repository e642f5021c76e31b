# The kinds of target that the project has. Each takes its sources from one folder.

# skvr_library(NAME FOLDER [DEPENDENCY...]): every .cpp under FOLDER but a main.cpp.
function(skvr_library name folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.h)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  add_library(${name} STATIC ${sources})
  set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX)
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# skvr_starts_often(TARGET): every hand-over starts a process, and loading the C++ library is much
# of what a short one costs.
function(skvr_starts_often target)
  if(NOT SKVR_SANITIZE)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()

# skvr_program(NAME SOURCE [DEPENDENCY...]): a DOS program, whose SOURCE defines program_main().
function(skvr_program name source)
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE pc_main ${ARGN})
  skvr_starts_often(${name})
endfunction()

# skvr_tests(FOLDER [DEPENDENCY...] [TIMEOUT SECONDS]): one GoogleTest executable of every .cpp in
# FOLDER, named after it (host/pc gives host_pc_test) and labelled with it for `ctest -L`. A case
# that runs for longer than SECONDS, by default 1200, fails; a folder whose cases are all quick
# gives a limit near theirs, so that one which hangs shows at once.
function(skvr_tests folder)
  cmake_parse_arguments(PARSE_ARGV 1 option "" TIMEOUT "")
  if(NOT option_TIMEOUT)
    set(option_TIMEOUT 1200)
  endif()
  string(REPLACE "/" "_" name ${folder}_test)
  file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${option_UNPARSED_ARGUMENTS} GTest::gmock_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                       PROPERTIES LABELS ${folder} TIMEOUT ${option_TIMEOUT})
  add_dependencies(tests ${name})
endfunction()
