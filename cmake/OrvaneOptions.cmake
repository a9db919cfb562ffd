# One INTERFACE target that every Orvane target links: standard, warnings, strict Qt defines.
include_guard(GLOBAL)

set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

# Every test program links the whole application. The default linker holds all of it, debug sections
# included, in memory: under the sanitizers a few such links at once exhaust a 24 GiB machine. lld needs a
# fraction of that and is faster; links are also capped so that compiling keeps the other cores.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" ORVANE_HAVE_LLD)
if(ORVANE_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
endif()
set(ORVANE_LINK_JOBS 2 CACHE STRING "How many programs may link at once")
set_property(GLOBAL APPEND PROPERTY JOB_POOLS orvane_link=${ORVANE_LINK_JOBS})
set(CMAKE_JOB_POOL_LINK orvane_link)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_library(orvane_options INTERFACE)
target_compile_features(orvane_options INTERFACE cxx_std_20)
target_compile_options(orvane_options INTERFACE
    -Wall -Wextra -Wpedantic -Wno-missing-field-initializers
    $<$<CXX_COMPILER_ID:GNU>:-Wno-interference-size>)
# A unity batch includes its sources, so GCC takes every class they define for one defined in a header and warns
# when it (a test fixture, a coroutine's frame) holds a type of an anonymous namespace. Each source is its own
# translation unit in every other build, where these classes cannot be defined twice: the warning says nothing
# there, and in a unity batch it only buries the warnings that do.
if(CMAKE_UNITY_BUILD)
    target_compile_options(orvane_options INTERFACE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endif()
target_compile_definitions(orvane_options INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_NO_CAST_FROM_BYTEARRAY
    QT_USE_QSTRINGBUILDER
    QT_NO_CONTEXTLESS_CONNECT
    QT_NO_KEYWORDS
    QT_NO_URL_CAST_FROM_STRING)

# orvane_add_library(NAME SOURCES ... [DEPENDS ...]): one area of the application library, built as a
# static, position-independent library that the shared `app` library takes in whole.
# With ORVANE_SHARED_AREAS each area is a shared library instead and `app` only links them: every test program
# then holds its own code alone, not a sanitized copy of the whole application (about 300 MB each, 9 GB in all,
# and most of a cold build's link time).
option(ORVANE_SHARED_AREAS "Build each area as its own shared library" OFF)
if(ORVANE_SHARED_AREAS)
    set(ORVANE_AREA_LIBRARY_TYPE SHARED)
else()
    set(ORVANE_AREA_LIBRARY_TYPE STATIC)
endif()
set_property(GLOBAL PROPERTY ORVANE_AREA_LIBRARIES "")
function(orvane_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    add_library(${name} ${ORVANE_AREA_LIBRARY_TYPE} ${ARG_SOURCES})
    target_link_libraries(${name} PUBLIC orvane_options ${ARG_DEPENDS})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    set_property(GLOBAL APPEND PROPERTY ORVANE_AREA_LIBRARIES ${name})

    # One line of the area manifest that the layer test reads: name|folder|dependencies|sources, paths
    # relative to src/ (generated files are left out).
    file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}/src" "${CMAKE_CURRENT_SOURCE_DIR}")
    set(own_sources "")
    foreach(source IN LISTS ARG_SOURCES)
        get_filename_component(source "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
        file(RELATIVE_PATH source "${PROJECT_SOURCE_DIR}/src" "${source}")
        if(NOT source MATCHES "^\\.\\.")
            list(APPEND own_sources "${source}")
        endif()
    endforeach()
    list(JOIN ARG_DEPENDS " " depends_text)
    list(JOIN own_sources " " sources_text)
    set_property(GLOBAL APPEND PROPERTY ORVANE_AREA_MANIFEST "${name}|${folder}|${depends_text}|${sources_text}")
endfunction()
