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

# Each shared library a program needs costs every start of it the loading and binding. On Linux
# libwebp and giflib, whose Debian -dev packages ship static archives under licences that let
# their code be carried along (their notices are in packaging/copyright), are linked from those.
# The rest stay shared: libjpeg and zlib as lintian takes copies of them for embedded libraries
# (and libspng needs the shared zlib anyway), libspng and lcms2 for want of an archive, and z80ex
# because its GPL would not let it be built into this program. The pkg-config target keeps its
# flags and takes the archives of the named libraries, with what "pkg-config --static" adds.
function(quorvel_link_archives prefix)
    set(libraries)
    foreach(name IN LISTS ${prefix}_STATIC_LIBRARIES)
        if(name IN_LIST ARGN)
            find_library(archive_${name} NAMES lib${name}.a HINTS ${${prefix}_STATIC_LIBRARY_DIRS}
                         REQUIRED)
            list(APPEND libraries ${archive_${name}})
        else()
            list(APPEND libraries ${name})
        endif()
    endforeach()
    set_property(TARGET PkgConfig::${prefix} PROPERTY INTERFACE_LINK_LIBRARIES ${libraries})
endfunction()
set(quorvel_link_archives OFF)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set(quorvel_link_archives ON)
    quorvel_link_archives(WEBP webp webpdemux)
    quorvel_link_archives(GIFLIB gif)
endif()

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
    # From the same archive as the decoder's libwebp.
    if(quorvel_link_archives)
        quorvel_link_archives(WEBPMUX webpmux webp)
    endif()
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
