# Build settings and helpers shared by every folder of the project.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

if(NOT CMAKE_CXX_COMPILER_LAUNCHER)
    find_program(VESK_CCACHE ccache)
    if(VESK_CCACHE)
        set(CMAKE_CXX_COMPILER_LAUNCHER ${VESK_CCACHE})
        set(CMAKE_C_COMPILER_LAUNCHER ${VESK_CCACHE})
    endif()
endif()

option(VESK_SYSTEM_ALLOCATOR "Send every allocation to the system heap (sanitizer and valgrind builds)" OFF)
set(VESK_SANITIZE "" CACHE STRING "Comma-separated -fsanitize= list for the whole build (address,undefined or thread)")
option(VESK_BUILD_BENCH "Build the benchmark programs" ON)
option(VESK_BUILD_FUZZ "Build the libFuzzer targets (needs clang)" OFF)

add_compile_options(-Wall -Wextra)

if(VESK_SANITIZE)
    add_compile_options(-fsanitize=${VESK_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${VESK_SANITIZE})
endif()

if(VESK_BUILD_FUZZ)
    # Coverage feedback for libFuzzer in every object; only the fuzz targets link the fuzzer itself.
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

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

# Everything an executable of this project links besides its own modules: the program-wide
# allocation operators as object files and the engine they call (both added by vantor/memory).
add_library(vesk_runtime INTERFACE)

# vesk_add_executable(<name> SOURCES <files...> LIBRARIES <targets...>)
# A program of the project: links the runtime so its allocations go through the engine.
function(vesk_add_executable name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} vesk_runtime)
endfunction()

# vesk_add_test_suite(<name> SOURCES <files...> LIBRARIES <targets...> [ENVIRONMENT <VAR=value...>] [TEST_SUFFIX <text>])
# One GoogleTest executable per source folder; each test case becomes a CTest test (its name followed by the suffix).
function(vesk_add_test_suite name)
    cmake_parse_arguments(ARG "" "TEST_SUFFIX" "SOURCES;LIBRARIES;ENVIRONMENT" ${ARGN})
    vesk_add_executable(${name} SOURCES ${ARG_SOURCES} LIBRARIES ${ARG_LIBRARIES} GTest::gtest GTest::gtest_main GTest::gmock)
    # Tests reach their shared fixtures ("tests/support/...") and the data writers ("tools/...").
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        TEST_SUFFIX "${ARG_TEST_SUFFIX}"
        PROPERTIES ENVIRONMENT "${ARG_ENVIRONMENT}")
endfunction()
