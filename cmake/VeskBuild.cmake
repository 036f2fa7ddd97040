# Build settings and helpers shared by every folder of the project.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

# ccache when present (nothing depends on it). It caches compiles that use a precompiled header only
# with these sloppiness settings; without them it runs the compiler uncached.
find_program(VESK_CCACHE ccache)
if(VESK_CCACHE AND (NOT CMAKE_CXX_COMPILER_LAUNCHER OR CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache$"))
    set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_SLOPPINESS=pch_defines,time_macros ${VESK_CCACHE})
    set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

# The LLVM linker when present (scripts/bootstrap installs it): it links a test program in a third of
# GNU ld's CPU time. Nothing depends on it; -DVESK_USE_LLD=OFF links with the compiler's default.
option(VESK_USE_LLD "Link with lld when the compiler accepts -fuse-ld=lld" ON)
if(VESK_USE_LLD)
    include(CheckLinkerFlag)
    check_linker_flag(CXX -fuse-ld=lld VESK_HAVE_LLD)
    if(VESK_HAVE_LLD)
        add_link_options(-fuse-ld=lld)
        # lld spreads a link over every core it may use; a build runs links beside other steps, and a
        # sanitized test program's link took about a third more CPU time on two threads than on one
        # for the same wall time on a busy machine. 0 lets lld choose.
        set(VESK_LINK_THREADS 1 CACHE STRING "Threads of one lld link (0: lld's default, every core)")
        if(VESK_LINK_THREADS GREATER 0)
            add_link_options(-Wl,--threads=${VESK_LINK_THREADS})
        endif()
    endif()
endif()

# Each function and variable in a section of its own, and the linker drops the sections nothing uses.
# Sources compile in batches (below), so a program that uses one file of a batch links the whole batch's
# object; without this it kept all of it, and loaded every shared library the batch's other files call
# (a game test or fuzz replayer loaded 173 libraries instead of 7, a quarter second per start).
add_compile_options(-ffunction-sections -fdata-sections)
add_link_options(-Wl,--gc-sections)
# A shared library only where the program still calls it after that (Debian's GCC does this by default,
# clang does not).
add_link_options(-Wl,--as-needed)

# Libraries link shared when BUILD_SHARED_LIBS is on (the test build: cmake/VeskStaticTwins.cmake says why).
# Its archives are thin, lists of the objects that stay in the build folder, as the static twins of the
# libraries are archives of the same objects.
if(BUILD_SHARED_LIBS)
    # A library's calls to its own functions bind inside it when it is linked, as they would in one static
    # program, instead of through the procedure table at run time.
    string(APPEND CMAKE_SHARED_LINKER_FLAGS " -Wl,-Bsymbolic-functions")
    set(CMAKE_C_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
    set(CMAKE_C_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")
    set(CMAKE_CXX_ARCHIVE_CREATE ${CMAKE_C_ARCHIVE_CREATE})
    set(CMAKE_CXX_ARCHIVE_APPEND ${CMAKE_C_ARCHIVE_APPEND})
endif()

option(VESK_SYSTEM_ALLOCATOR "Send every allocation to the system heap (sanitizer and valgrind builds)" OFF)
set(VESK_SANITIZE "" CACHE STRING "Comma-separated -fsanitize= list for the whole build (address,undefined or thread)")
option(VESK_BUILD_BENCH "Build the benchmark programs" ON)
option(VESK_BUILD_FUZZ "Build the libFuzzer targets (needs clang)" OFF)

add_compile_options(-Wall -Wextra)
# Floating point is computed as written: no multiply-add contraction, whatever the compiler's default or
# the target's instructions. Key times of animation tracks rely on it (frame 30 is 30 x 33.333332 =
# 999.99994 ms, never rounded once as a fused product), and so results agree between GCC and clang.
add_compile_options(-ffp-contract=off)

# Debug information of the builds that have it: "full" (-g) where developers debug, "lines" (-g1:
# backtraces with files and lines, no variables) in the test build (scripts/test), which builds quicker.
set(VESK_DEBUG_INFO "full" CACHE STRING "Debug information of Debug and RelWithDebInfo builds: full or lines")
set_property(CACHE VESK_DEBUG_INFO PROPERTY STRINGS full lines)
if(VESK_DEBUG_INFO STREQUAL "lines")
    add_compile_options($<$<CONFIG:Debug,RelWithDebInfo>:-g1>)
elseif(NOT VESK_DEBUG_INFO STREQUAL "full")
    message(FATAL_ERROR "VESK_DEBUG_INFO is full or lines, not ${VESK_DEBUG_INFO}")
endif()

if(VESK_SANITIZE)
    add_compile_options(-fsanitize=${VESK_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    if(VESK_SANITIZE MATCHES "address" AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        # Each global's sanitizer record in a section of its own, so the linker drops the globals (and the
        # code, and the shared libraries) nothing uses. Without it a module's records name all of its
        # globals, keep them all, and a test program loaded 41 shared libraries instead of 12.
        add_compile_options(-fsanitize-address-globals-dead-stripping)
        # No code for finding uses of a returned function's stack: that check is off unless ASAN_OPTIONS asks for
        # it (detect_stack_use_after_return), and its code in every function with locals cost 3% of a sanitized
        # batch's compile time and some of every test's.
        add_compile_options(-fsanitize-address-use-after-return=never)
    endif()
    add_link_options(-fsanitize=${VESK_SANITIZE})
    # Programs at a fixed address: the sanitizers' checks carry half a million pointers to their
    # descriptions in a test program, which a position-independent program relocates (and copies the
    # pages of) at every start, a third of a second of each test before it runs.
    add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
endif()

if(VESK_BUILD_FUZZ)
    # Coverage feedback for libFuzzer in every object; only the fuzz targets link the fuzzer itself.
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Imported targets are seen from every folder: the static twins of the libraries (cmake/VeskStaticTwins.cmake)
# link what the libraries link, from the top folder. pkg_check_modules takes GLOBAL at each call.
set(CMAKE_FIND_PACKAGE_TARGETS_GLOBAL ON)
set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(GTest REQUIRED)
include(GoogleTest)

# vesk_publish_include_root(<target> <folder>)
# Publishes the module in <folder> of the repository to the target and its users as "<folder>/...".
# The repository root itself is never an include path of a module, so a lower layer cannot include a
# higher one by accident: a folder in the build tree holds only a link named <folder> to the module.
function(vesk_publish_include_root target folder)
    set(root ${PROJECT_BINARY_DIR}/include/${folder})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
    target_include_directories(${target} PUBLIC ${root})
endfunction()

# Test suites: in optimised builds their own sources build with -Og (the product libraries they test keep
# the build's optimisation), which compiles about a third quicker than -O2 and steps well in a debugger.
# GCC at -O0 is no quicker to build (380 against 338 CPU-s for the test objects): it emits every inline
# function it uses. The test build (scripts/test) is a Debug build with clang, -O0 throughout.
# GoogleTest, GoogleMock and the standard library take most of a test file's parse time, so they are
# compiled once into a precompiled header that every suite reuses; its owner is a small program, as GCC
# accepts a precompiled header only with the code model (-fPIE) and options it was made with.
# GCC 12 reports its own false -Warray-bounds and -Wstringop-overflow findings inside inlined standard
# string code once <string> comes from a precompiled header (it keeps them quiet as system-header code
# otherwise), so test code is built without those two. -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON builds
# without the header.
include(${CMAKE_CURRENT_LIST_DIR}/VeskGeneratedSource.cmake)
set(VESK_PCH_WARNING_OPTIONS)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    set(VESK_PCH_WARNING_OPTIONS -Wno-array-bounds -Wno-stringop-overflow)
endif()
# In the test build's line-table form (VESK_DEBUG_INFO lines, scripts/test) the test suites' own code carries no
# debug information: a test batch compiles in 82% of the CPU time. A sanitizer's report still names every
# function, and the product code it reports from keeps its files and lines; a test's failures carry their own.
set(VESK_TEST_DEBUG_OPTIONS)
if(VESK_DEBUG_INFO STREQUAL "lines")
    set(VESK_TEST_DEBUG_OPTIONS $<$<CONFIG:Debug,RelWithDebInfo>:-g0>)
endif()
# Under UndefinedBehaviorSanitizer the test suites' own code leaves out three checks whose code is most of a
# sanitized test object: null and alignment (a check on every member access and reference binding) and vptr
# (every downcast and member call). A test batch compiles in 74% of the CPU time and its object is half the
# size. The product's own sources keep every check; a null dereference in test code still ends the test
# with AddressSanitizer's report, and AddressSanitizer instruments the tests as before.
set(VESK_TEST_SANITIZE_OPTIONS)
if(VESK_SANITIZE MATCHES "undefined")
    set(VESK_TEST_SANITIZE_OPTIONS -fno-sanitize=alignment,null,vptr)
endif()
set(VESK_TEST_OPTIONS $<$<CONFIG:RelWithDebInfo,Release,MinSizeRel>:-Og> ${VESK_PCH_WARNING_OPTIONS}
    ${VESK_TEST_DEBUG_OPTIONS} ${VESK_TEST_SANITIZE_OPTIONS})
vesk_write_generated_source(${PROJECT_BINARY_DIR}/pch/TestHeaders.cpp "// Owns the test suites' precompiled header.\n")
add_executable(vesk_test_pch ${PROJECT_BINARY_DIR}/pch/TestHeaders.cpp)
target_link_libraries(vesk_test_pch PRIVATE GTest::gtest GTest::gtest_main GTest::gmock)
target_compile_options(vesk_test_pch PRIVATE ${VESK_TEST_OPTIONS})
target_precompile_headers(vesk_test_pch PRIVATE
    <algorithm> <atomic> <chrono> <cmath> <cstdint> <cstring> <deque> <filesystem> <functional> <map>
    <memory> <mutex> <set> <string> <string_view> <thread> <unordered_map> <utility> <vector>
    <boost/intrusive_ptr.hpp> <gtest/gtest.h> <gmock/gmock.h>)

# With clang the test header also carries the code of its inline functions (-fpch-codegen): GoogleTest's,
# GoogleMock's and the standard library's are compiled once, into an object every suite links, instead of
# again in every batch that uses them (a test batch compiled in 78% of the CPU time, sanitized at -O0). The
# object is the header itself compiled with the header's own options. Off: every batch compiles its copy.
option(VESK_TEST_PCH_CODEGEN "Compile the test header's inline functions once (clang)" ON)
add_library(vesk_test_pch_code INTERFACE)
if(VESK_TEST_PCH_CODEGEN AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND NOT CMAKE_DISABLE_PRECOMPILE_HEADERS
   AND NOT CMAKE_CONFIGURATION_TYPES)
    target_compile_options(vesk_test_pch PRIVATE -fpch-codegen)
    set(VESK_TEST_PCH_FILE ${PROJECT_BINARY_DIR}/CMakeFiles/vesk_test_pch.dir/cmake_pch.hxx.pch)
    set_source_files_properties(${VESK_TEST_PCH_FILE} PROPERTIES LANGUAGE CXX GENERATED ON)
    add_library(vesk_test_pch_objects OBJECT ${VESK_TEST_PCH_FILE})
    # The header's options exactly: a program's code model (the header is made for the test programs, -fPIE)
    # and GoogleTest's definitions; never compiled in a batch or with a header of its own. CMake names the
    # file C++ source (-x c++); -x none lets clang take it for the precompiled header it is.
    target_link_libraries(vesk_test_pch_objects PRIVATE GTest::gtest GTest::gmock)
    target_compile_options(vesk_test_pch_objects PRIVATE ${VESK_TEST_OPTIONS} -fPIE -x none)
    set_target_properties(vesk_test_pch_objects PROPERTIES
        POSITION_INDEPENDENT_CODE OFF UNITY_BUILD OFF DISABLE_PRECOMPILE_HEADERS ON)
    add_dependencies(vesk_test_pch_objects vesk_test_pch)
    target_sources(vesk_test_pch_code INTERFACE $<TARGET_OBJECTS:vesk_test_pch_objects>)
endif()

# Product libraries: nearly every source of them includes the same standard library and Boost headers,
# which took three quarters of a typical engine file's compile time. They are compiled once into a
# precompiled header that the libraries reuse (vesk_use_product_headers); its owner is a small object
# library built with the libraries' own options. Sources still include what they use: the header only
# makes those includes cheap. The platform layer compiles with SDL's -D_REENTRANT, with which GCC
# refuses this header, so it makes its own (platform/CMakeLists.txt).
set(VESK_PRODUCT_HEADERS
    <algorithm> <array> <atomic> <cmath> <cstdint> <cstring> <functional> <map> <memory> <mutex> <string>
    <string_view> <tuple> <unordered_map> <utility> <vector> <boost/intrusive_ptr.hpp>)
vesk_write_generated_source(${PROJECT_BINARY_DIR}/pch/ProductHeaders.cpp
    "// Owns the product libraries' precompiled header.\n")
add_library(vesk_product_pch OBJECT ${PROJECT_BINARY_DIR}/pch/ProductHeaders.cpp)
target_link_libraries(vesk_product_pch PRIVATE Threads::Threads)
target_precompile_headers(vesk_product_pch PRIVATE ${VESK_PRODUCT_HEADERS})

# vesk_use_product_headers(<target>)
# Compiles the target's sources with the product libraries' precompiled header.
# The same two GCC 12 false findings as in test code come with the header (see below).
function(vesk_use_product_headers target)
    target_precompile_headers(${target} REUSE_FROM vesk_product_pch)
    target_compile_options(${target} PRIVATE ${VESK_PCH_WARNING_OPTIONS})
endfunction()

# The same headers for the programs (the game, tools, benchmarks, fuzz seed replayers and writers), whose
# sources compile as position-independent executables (-fPIE), which GCC's header must be made with.
vesk_write_generated_source(${PROJECT_BINARY_DIR}/pch/ProgramHeaders.cpp
    "// Owns the programs' precompiled header.\nint main() { return 0; }\n")
add_executable(vesk_program_pch ${PROJECT_BINARY_DIR}/pch/ProgramHeaders.cpp)
target_link_libraries(vesk_program_pch PRIVATE Threads::Threads)
target_precompile_headers(vesk_program_pch PRIVATE ${VESK_PRODUCT_HEADERS})

# Sources compiled together: every library and program compiles its sources in batches through
# generated files that include up to 32 of them, so the headers they share are loaded and parsed, and
# their inline templates instantiated and compiled, once per batch instead of once per file (the engine
# and game libraries took 168 CPU-s in batches of 16, 125 in batches of 32). A file's helpers in unnamed
# namespaces therefore need names distinct from those of the other files of its target. 1 compiles each
# file on its own (quicker rebuilds after a one-file edit). Test suites use their own size
# (VESK_TEST_BATCH_SIZE).
set(VESK_UNITY_BATCH_SIZE 32 CACHE STRING "Sources of a library or program compiled together in one generated source")
if(VESK_UNITY_BATCH_SIZE GREATER 1)
    set(CMAKE_UNITY_BUILD ON)
    set(CMAKE_UNITY_BUILD_BATCH_SIZE ${VESK_UNITY_BATCH_SIZE})
endif()

# Test files compiled together: each suite compiles its files in batches through generated sources
# that include up to 32 of them, so the headers they share are parsed, and their inline templates
# instantiated and compiled, once per batch instead of once per file. Measured on two pinned cores
# without ccache, the test objects took 498 CPU-s in batches of 6, 390 in batches of 16 and 338 in
# batches of 32; one batch per suite was no quicker (455) and its largest batches end the build last.
# Files of one suite therefore share one namespace: helpers in unnamed namespaces need distinct names,
# and each file includes what it uses. 1 compiles each file on its own.
set(VESK_TEST_BATCH_SIZE 32 CACHE STRING "Test files of a suite compiled together in one generated source")

# Everything an executable of this project links besides its own modules: the program-wide
# allocation operators as object files and the engine they call (both added by vantor/memory).
add_library(vesk_runtime INTERFACE)

# vesk_add_executable(<name> SOURCES <files...> LIBRARIES <targets...>)
# A program of the project: links the runtime so its allocations go through the engine.
# Its sources compile with the programs' precompiled header.
function(vesk_add_executable name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} vesk_runtime)
    target_precompile_headers(${name} REUSE_FROM vesk_program_pch)
    target_compile_options(${name} PRIVATE ${VESK_PCH_WARNING_OPTIONS})
endfunction()

# Each ctest test runs one GoogleTest test suite (all its test cases) in one process: starting a test
# program costs more than most of its tests (cmake/VeskTestGroups.cmake). A failure is reported under
# its suite's name; --gtest_filter on the program runs one case. ON gives one ctest test per case.
option(VESK_CTEST_PER_CASE "One ctest test per GoogleTest test case instead of per test suite" OFF)

# vesk_add_test_groups(<target> WORKING_DIRECTORY <dir> [SUFFIX <text>] [ENVIRONMENT <VAR=value...>])
# Adds the target's GoogleTest suites as ctest tests, listed when ctest runs (the program must be built).
function(vesk_add_test_groups target)
    cmake_parse_arguments(ARG "" "WORKING_DIRECTORY;SUFFIX" "ENVIRONMENT;PER_CASE_SUITES;SERIAL_SUITES;CASE_FIXTURES"
        ${ARGN})
    if(VESK_CTEST_PER_CASE)
        gtest_discover_tests(${target}
            DISCOVERY_MODE PRE_TEST
            # Listing a suite's tests is quick, but its first start on a loaded machine (cold shared
            # libraries) can take seconds; the default five-second limit failed a whole ctest run.
            DISCOVERY_TIMEOUT 60
            WORKING_DIRECTORY ${ARG_WORKING_DIRECTORY}
            TEST_SUFFIX "${ARG_SUFFIX}"
            PROPERTIES ENVIRONMENT "${ARG_ENVIRONMENT}")
        return()
    endif()
    string(MAKE_C_IDENTIFIER "${target}${ARG_SUFFIX}" key)
    set(base ${CMAKE_CURRENT_BINARY_DIR}/${key}_groups)
    set(script ${PROJECT_SOURCE_DIR}/cmake/VeskTestGroups.cmake)
    set(executable $<TARGET_FILE:${target}>)
    # The list is written again when the program, this file or the grouping script is newer than it.
    file(GENERATE OUTPUT ${base}_include.cmake CONTENT
"if(EXISTS [==[${executable}]==])
  if(NOT EXISTS [==[${base}.cmake]==] OR NOT [==[${base}.cmake]==] IS_NEWER_THAN [==[${executable}]==] OR
     NOT [==[${base}.cmake]==] IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\" OR
     NOT [==[${base}.cmake]==] IS_NEWER_THAN [==[${script}]==])
    set(EXECUTABLE [==[${executable}]==])
    set(WORKING_DIRECTORY [==[${ARG_WORKING_DIRECTORY}]==])
    set(SUFFIX [==[${ARG_SUFFIX}]==])
    set(ENVIRONMENT [==[${ARG_ENVIRONMENT}]==])
    set(PER_CASE_SUITES [==[${ARG_PER_CASE_SUITES}]==])
    set(SERIAL_SUITES [==[${ARG_SERIAL_SUITES}]==])
    set(CASE_FIXTURES [==[${ARG_CASE_FIXTURES}]==])
    set(TIMEOUT 60)
    set(OUTPUT [==[${base}.cmake]==])
    include([==[${script}]==])
  endif()
  include([==[${base}.cmake]==])
else()
  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)
endif()
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${base}_include.cmake)
endfunction()

# vesk_add_test_suite(<name> SOURCES <files...> LIBRARIES <targets...> [ENVIRONMENT <VAR=value...>] [TEST_SUFFIX <text>]
#                     [PER_CASE_SUITES <suites...>] [SERIAL_SUITES <suites...>] [CASE_FIXTURES <cases...>])
# One GoogleTest executable per source folder; its test suites run several to a ctest test (named by
# the suites, each followed by the suffix, joined with ':'), except the suites named in PER_CASE_SUITES,
# whose every case becomes one ("Suite.Case"). The suites named in SERIAL_SUITES run alone, each a test
# with no other test beside it. CASE_FIXTURES: cases of PER_CASE_SUITES that leave files on disk for a later
# case ("Suite.Case=NAME") or need them ("Suite.Case<NAME"), as ctest fixtures (cmake/VeskTestGroups.cmake).
# A suite with the sources and libraries of one added before it in the same folder (the same tests
# again under other settings) runs that suite's program rather than compiling the files twice.
function(vesk_add_test_suite name)
    cmake_parse_arguments(ARG "" "TEST_SUFFIX" "SOURCES;LIBRARIES;ENVIRONMENT;PER_CASE_SUITES;SERIAL_SUITES;CASE_FIXTURES"
        ${ARGN})
    string(SHA1 sameSuiteKey "${CMAKE_CURRENT_SOURCE_DIR};${ARG_SOURCES};${ARG_LIBRARIES}")
    get_property(sameSuite GLOBAL PROPERTY VESK_TEST_SUITE_${sameSuiteKey})
    if(sameSuite)
        add_executable(${name} ALIAS ${sameSuite})
        vesk_add_test_groups(${sameSuite} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
            SUFFIX "${ARG_TEST_SUFFIX}" ENVIRONMENT ${ARG_ENVIRONMENT} PER_CASE_SUITES ${ARG_PER_CASE_SUITES}
            SERIAL_SUITES ${ARG_SERIAL_SUITES} CASE_FIXTURES ${ARG_CASE_FIXTURES})
        return()
    endif()
    set_property(GLOBAL PROPERTY VESK_TEST_SUITE_${sameSuiteKey} ${name})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest vesk_test_main GTest::gmock vesk_runtime
        vesk_test_pch_code)
    # Tests reach their shared fixtures ("tests/support/...") and the data writers ("tools/...").
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${VESK_TEST_OPTIONS})
    target_precompile_headers(${name} REUSE_FROM vesk_test_pch)
    if(VESK_TEST_BATCH_SIZE GREATER 1)
        set_target_properties(${name} PROPERTIES
            UNITY_BUILD ON UNITY_BUILD_MODE BATCH UNITY_BUILD_BATCH_SIZE ${VESK_TEST_BATCH_SIZE})
    else()
        set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
    endif()
    vesk_add_test_groups(${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        SUFFIX "${ARG_TEST_SUFFIX}" ENVIRONMENT ${ARG_ENVIRONMENT} PER_CASE_SUITES ${ARG_PER_CASE_SUITES}
        SERIAL_SUITES ${ARG_SERIAL_SUITES} CASE_FIXTURES ${ARG_CASE_FIXTURES})
endfunction()

# vesk_optimise_in_test_build(<target> <absolute source paths...>)
# The test build (Debug) runs the program under test for thousands of frames under the sanitizers, and a few
# product sources take a large share of that time unoptimised (turning every frame a run writes, the audio
# engine's mixing and reverb kernels, processor skinning). They compile with -O2 in Debug builds too, still
# sanitized and with assertions on, each on its own: a batch and the precompiled headers are made at -O0.
function(vesk_optimise_in_test_build target)
    foreach(source ${ARGN})
        set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES
            SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON COMPILE_OPTIONS $<$<CONFIG:Debug>:-O2>)
    endforeach()
endfunction()
