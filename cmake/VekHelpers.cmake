# Small helpers so that each folder's CMakeLists stays a few lines long.

# vek_library(NAME [EXCLUDE file...] [LINK lib...] [SUBDIRS dir...])
# One static library from every .cpp/.c in the current folder (and the named
# subfolders); the folders are its public include path. A folder with no sources yet gives an interface
# library so that callers can already name it.
function(vek_library name)
  cmake_parse_arguments(A "" "" "EXCLUDE;LINK;SUBDIRS" ${ARGN})
  set(dirs ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(d IN LISTS A_SUBDIRS)
    list(APPEND dirs ${CMAKE_CURRENT_SOURCE_DIR}/${d})
  endforeach()
  set(srcs)
  foreach(d IN LISTS dirs)
    file(GLOB dsrcs CONFIGURE_DEPENDS ${d}/*.cpp ${d}/*.c)
    list(APPEND srcs ${dsrcs})
  endforeach()
  foreach(x IN LISTS A_EXCLUDE)
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${x})
  endforeach()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${dirs})
    if(A_LINK)
      target_link_libraries(${name} PUBLIC ${A_LINK})
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${dirs})
    if(A_LINK)
      target_link_libraries(${name} INTERFACE ${A_LINK})
    endif()
  endif()
  set_property(GLOBAL APPEND PROPERTY VEK_ALL_LIBS ${name})
endfunction()

set(VEK_TEST_ENV
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0"
  "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
  "LIBGL_ALWAYS_SOFTWARE=1"
  "ALSOFT_DRIVERS=null"
  # The content generator's texture compressor runs on OpenMP: its idle
  # workers would spin between images, taking the processor from the other
  # tests running beside it.
  "OMP_WAIT_POLICY=passive"
  "VEK_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
  "VEK_RUN_DIR=${VEK_RUN_DIR}")

# vek_test(NAME [OWN_DISPLAY] SOURCES file... LIBS lib... [LABELS l...] [TIMEOUT s])
# One GoogleTest binary, run by CTest as one test.
function(vek_test name)
  cmake_parse_arguments(A "OWN_DISPLAY" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} vek_testcommon GTest::gtest GTest::gtest_main Threads::Threads)
  set(launcher)
  if(A_OWN_DISPLAY)
    # Tests that open the game's window run each on an X server of its own.
    set(launcher ${CMAKE_SOURCE_DIR}/tests/common/own_display.sh)
  endif()
  add_test(NAME ${name} COMMAND ${launcher} $<TARGET_FILE:${name}> --gtest_brief=1
           WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 600)
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${VEK_TEST_ENV}" TIMEOUT ${A_TIMEOUT})
  if(A_OWN_DISPLAY)
    # The game's frames keep the software renderer's threads busy: two
    # rasteriser threads each, counted as two jobs, so that four run side by
    # side in an eight-job run.
    set_tests_properties(${name} PROPERTIES PROCESSORS 2 ENVIRONMENT "${VEK_TEST_ENV};LP_NUM_THREADS=2")
  endif()
  if(A_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${A_LABELS}")
  endif()
endfunction()

# vek_fuzzer(NAME SOURCES file... LIBS lib... [CORPUS dir] [RUNS n] [SECONDS s] [DEPENDS test...])
# A libFuzzer driver (LLVMFuzzerTestOneInput), run by CTest for a bounded number
# of inputs from a seed corpus (committed, or written by the tests named in DEPENDS).
function(vek_fuzzer name)
  if(NOT VEK_FUZZ)
    return()
  endif()
  cmake_parse_arguments(A "" "CORPUS;RUNS;SECONDS" "SOURCES;LIBS;DEPENDS" ${ARGN})
  if(NOT A_RUNS)
    set(A_RUNS 20000)
  endif()
  if(NOT A_SECONDS)
    set(A_SECONDS 30)
  endif()
  if(NOT A_CORPUS)
    set(A_CORPUS ${CMAKE_CURRENT_BINARY_DIR}/corpus_${name})
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  add_test(NAME ${name}
           COMMAND ${CMAKE_SOURCE_DIR}/tests/fuzz/run_fuzzer.sh $<TARGET_FILE:${name}> ${A_CORPUS} ${A_RUNS} ${A_SECONDS}
           WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${VEK_TEST_ENV}" LABELS fuzz TIMEOUT 300)
  if(A_DEPENDS)
    set_tests_properties(${name} PROPERTIES DEPENDS "${A_DEPENDS}")
  endif()
endfunction()
