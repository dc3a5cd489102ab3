# Win32 build: the DLL the pilot installs, and the Windows test programs that
# ctest runs under Wine.
enable_language(C RC)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_SOURCE_DIR}/tests/wine/wine-run.sh ${CMAKE_BINARY_DIR}/wineprefix)

configure_file(host/version.rc.in ${CMAKE_BINARY_DIR}/version.rc @ONLY)
add_library(Varnholt SHARED ${VARNHOLT_LOGIC_SOURCES} platform/platform_win32.cpp
                            host/varnholt.def ${CMAKE_BINARY_DIR}/version.rc)
# One translation unit, with the platform file last: the tick handler's clock
# read is then inlined, so an idle tick costs little more than the read.
set_target_properties(Varnholt PROPERTIES PREFIX "" OUTPUT_NAME Varnholt
                                          UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
target_include_directories(Varnholt PRIVATE ${CMAKE_SOURCE_DIR})
# No frame pointer, and the stack kept to the 4-byte alignment Windows' x86
# calls guarantee (the module uses no SSE): the idle tick is then the clock
# read, a subtraction, a compare, a branch and the return, with no frame to
# set up or take down, and the rest of the code is smaller.
# The one translation unit is the whole program: what the loader and the
# host reach by name is marked VH_VISIBLE, and a function handed to the host
# by its address keeps its convention by itself; everything else is the
# compiler's to call in registers, inline or drop (a seventh of the code).
target_compile_options(Varnholt PRIVATE ${VARNHOLT_MODULE_FLAGS} -Os -fwhole-program -fomit-frame-pointer
                                        -mpreferred-stack-boundary=2
                                        -fno-asynchronous-unwind-tables
                                        -fno-stack-protector -ffunction-sections
                                        -ffile-prefix-map=${CMAKE_SOURCE_DIR}/=
                                        -ffile-prefix-map=${CMAKE_BINARY_DIR}/=)
# No C runtime start-up and no toolchain DLL: the loader calls DllMain itself,
# and the module imports only from system libraries. A warning stops the
# link: an entry point not found (DllMain without VH_VISIBLE) is only a
# warning to the linker, and the DLL would load and do nothing.
# The same sources give the same DLL, byte for byte, wherever and whenever
# they are built: no link time in the PE and export headers (so the header
# checksum is stable too), and no build folder in the code (the prefix maps
# above, for any file name a macro might carry).
# The link map says where the tick handler lies in the stripped DLL, for the
# look at its idle path (tests/wine/check-dll.sh).
target_link_options(Varnholt PRIVATE -Os -nostdlib -nostartfiles -Wl,-e,_DllMain@12 -Wl,--gc-sections
                                     -Wl,--enable-stdcall-fixup -Wl,--no-insert-timestamp -Wl,--fatal-warnings -s
                                     -Wl,-Map=${CMAKE_BINARY_DIR}/Varnholt.map)
target_link_libraries(Varnholt PRIVATE kernel32 user32 msvcrt gcc)

add_subdirectory(tests/wine)
