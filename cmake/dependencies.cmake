# Every outside library and tool, found once here for the whole tree; the folders below link the
# imported targets. Found at the top, the targets are seen in every folder (the fuzz copies of the
# core libraries link them from fuzz/).

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
pkg_check_modules(SPNG REQUIRED IMPORTED_TARGET spng)
pkg_check_modules(JPEG REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(WEBP REQUIRED IMPORTED_TARGET libwebp libwebpdemux)
pkg_check_modules(LCMS2 REQUIRED IMPORTED_TARGET lcms2)
pkg_check_modules(GIFLIB REQUIRED IMPORTED_TARGET libgif)

# z80ex ships neither a CMake package nor a pkg-config file.
find_path(Z80EX_INCLUDE_DIR z80ex/z80ex.h REQUIRED)
find_library(Z80EX_LIBRARY z80ex REQUIRED)
add_library(z80ex::z80ex UNKNOWN IMPORTED)
set_target_properties(z80ex::z80ex PROPERTIES
    IMPORTED_LOCATION ${Z80EX_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${Z80EX_INCLUDE_DIR})

if(QUORVEL_BUILD_GUI)
    set(qt_components Widgets Network)
    if(BUILD_TESTING)
        list(APPEND qt_components Test)
    endif()
    find_package(Qt6 REQUIRED COMPONENTS ${qt_components})
    # The status bar reads the lock keys from X11 where it is there.
    option(QUORVEL_USE_X11 "Read the lock keys' state from X11 when libX11 is found" ON)
    if(QUORVEL_USE_X11)
        find_package(X11 QUIET)
    endif()
endif()

if(BUILD_TESTING)
    find_package(GTest REQUIRED)
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    # The test encoders' WebP with a colour profile.
    pkg_check_modules(WEBPMUX REQUIRED IMPORTED_TARGET libwebpmux)
    if(QUORVEL_BUILD_BENCH)
        find_package(benchmark QUIET)
    endif()
endif()

# The command-line tool starts for every picture of a batch script: on Linux it carries its own
# copy of the C++ runtime instead of loading and binding libstdc++ and libgcc_s at each start.
# Not under the sanitizers, whose allocator must see every operator new, nor for the desktop
# program, whose Qt libraries share the system's C++ runtime with it.
function(quorvel_own_cxx_runtime target)
    if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND
       NOT QUORVEL_SANITIZE)
        target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
    endif()
endfunction()
