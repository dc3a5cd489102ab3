# Native build: the module's logic against the fake platform and fake host.
find_package(GTest REQUIRED)
include(GoogleTest)

add_library(varnholt_logic STATIC ${VARNHOLT_LOGIC_SOURCES})
target_include_directories(varnholt_logic PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(varnholt_logic PRIVATE ${VARNHOLT_MODULE_FLAGS})

add_subdirectory(tests/unit)

add_subdirectory(bench)
