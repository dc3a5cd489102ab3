# Native build: the module's logic against the fake platform and fake host.
option(VARNHOLT_SANITIZE "build everything with ASan and UBSan" OFF)
option(VARNHOLT_FUZZ "build the libFuzzer target (clang), with ASan and UBSan" OFF)
option(VARNHOLT_BENCH "build the benchmarks (needs Google Benchmark)" OFF)

set(VARNHOLT_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
if(VARNHOLT_SANITIZE OR VARNHOLT_FUZZ)
    add_compile_options(${VARNHOLT_SANITIZERS})
    add_link_options(${VARNHOLT_SANITIZERS})
endif()
if(VARNHOLT_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

add_library(varnholt_logic STATIC ${VARNHOLT_LOGIC_SOURCES})
target_include_directories(varnholt_logic PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(varnholt_logic PRIVATE ${VARNHOLT_MODULE_FLAGS})

# The fake platform and fake host, shared by the unit tests, the fuzz target
# and the benchmarks.
add_library(varnholt_fakes STATIC tests/unit/fake_host.cpp tests/unit/fake_platform.cpp)
target_link_libraries(varnholt_fakes PUBLIC varnholt_logic)
target_compile_options(varnholt_fakes PRIVATE -Wall -Wextra -Werror)

if(VARNHOLT_FUZZ)
    add_subdirectory(tests/fuzz)
    return()
endif()

find_package(GTest REQUIRED)
include(GoogleTest)
add_subdirectory(tests/unit)
if(VARNHOLT_BENCH)
    add_subdirectory(bench)
endif()

# The Makefile's own help, and the end of a failing `make test`, once (not
# again in the sanitizer tree).
if(NOT VARNHOLT_SANITIZE)
    add_test(NAME make.Help COMMAND bash ${CMAKE_SOURCE_DIR}/tests/check-make-help.sh
                                    ${CMAKE_SOURCE_DIR})
    add_test(NAME make.TestSummary COMMAND bash ${CMAKE_SOURCE_DIR}/tests/check-test-summary.sh
                                           ${CMAKE_SOURCE_DIR})
endif()

# The benchmarks' verdict machinery, which needs no Google Benchmark.
add_executable(bench_ratios_test bench/ratios_test.cpp)
target_include_directories(bench_ratios_test PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(bench_ratios_test PRIVATE GTest::gtest GTest::gtest_main)
gtest_discover_tests(bench_ratios_test)
