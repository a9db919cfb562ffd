# What makes a cold build affordable: a compiler cache that another checkout of the same sources reuses, a
# compiler that tidies its memory less often, precompiled headers shared between targets, and moc run only for
# the targets that have something to moc.
# orvane_finish_targets() is called once, after every target of the project exists.
include_guard(GLOBAL)

# ---- Compiler cache -------------------------------------------------------------------------------------------
# Paths are hashed relative to the source root and the working folder is left out, so that a fresh clone in
# another folder (as CI makes) finds what an earlier build stored; the compiler is recognised by its content,
# not its time stamp. The settings travel with the command, so no machine-wide ccache configuration is needed.
# A miss compiles at once: the compiler's own dependency list (ninja asks for it anyway) tells the cache what
# the object was made from, so no extra preprocessor pass runs to find out. A source changed while it was being
# compiled is not stored under its new text (the cache checks the files' times for that): a clone's files are
# older than its first build, and an editor's save during a build must not leave an object made from the old
# text to be found for the new one.
option(ORVANE_CCACHE "Compile through ccache when it is installed" ON)
find_program(ORVANE_CCACHE_PROGRAM ccache)
if(ORVANE_CCACHE AND ORVANE_CCACHE_PROGRAM)
    set(ORVANE_CCACHE_MAXSIZE "20G" CACHE STRING "Largest size of the compiler cache")
    set(CMAKE_CXX_COMPILER_LAUNCHER
        "${CMAKE_COMMAND}" -E env
        "CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}"
        CCACHE_NOHASHDIR=1
        CCACHE_COMPILERCHECK=content
        CCACHE_SLOPPINESS=pch_defines,time_macros
        CCACHE_DEPEND=1
        "CCACHE_MAXSIZE=${ORVANE_CCACHE_MAXSIZE}"
        "${ORVANE_CCACHE_PROGRAM}")
else()
    unset(CMAKE_CXX_COMPILER_LAUNCHER)
endif()
# ---- The compiler's own memory ---------------------------------------------------------------------------------
# GCC collects its garbage each time its heap has grown by a third past a floor of at most 128 MB. A unity batch at
# -O0 under the sanitizers allocates 2 GB or more on its way, so those collections run over and over, and cost
# about a tenth of compiling it. With ORVANE_GCC_HEAP_MB set, the floor is that many megabytes and the heap
# doubles between collections: the same objects come out (the setting only says when the compiler tidies its
# memory), a batch takes a few hundred megabytes more at its peak.
set(ORVANE_GCC_HEAP_MB "" CACHE STRING "Megabytes GCC's heap may hold before it first collects its garbage (empty: its own choice)")
if(ORVANE_GCC_HEAP_MB AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    math(EXPR orvane_gcc_heap_kb "${ORVANE_GCC_HEAP_MB} * 1024")
    add_compile_options(--param=ggc-min-expand=100 --param=ggc-min-heapsize=${orvane_gcc_heap_kb})
endif()

# __FILE__ names a file from the source root: otherwise the absolute path of the checkout ends up in every
# object that uses it (the test macros all do), and in a unity batch, which includes its files by absolute
# path, even the preprocessed text differs from one clone to the next.
add_compile_options("-fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=")

# The test macros' source and build folder definitions put the checkout's absolute path on every test's
# command line, so no test object could come from the cache in another checkout. The tests run through
# GoogleTest and use neither.
set_property(TARGET Qt6::Test PROPERTY INTERFACE_COMPILE_DEFINITIONS QT_TESTLIB_LIB)

# ---- Precompiled headers --------------------------------------------------------------------------------------
# Three headers, each built once and reused by every target of its kind: the logic layers (Qt Core and
# Network, QCoro, JSON, the standard library), the widget layers (those and Qt Gui and Widgets) and the tests
# (those and GoogleTest, QTest). A precompiled header is used only where the compiler flags and the macros it
# saw are the same, so each owner is given no more definitions than every target that reuses it has.
# The ci preset turns them off: there each target is one or two unity batches, so a header is loaded once per
# batch, and loading 150-250 MB of precompiled header costs about what parsing its headers does, plus a few
# seconds of page faults per batch and three builds at the start that every other target waits for.
option(ORVANE_PCH "Precompile the common heavy headers" ON)

set(orvane_pch_logic_headers
    <algorithm> <chrono> <cmath> <functional> <memory> <optional> <stdexcept> <string> <utility> <variant>
    <vector>
    <QByteArray> <QDate> <QDateTime> <QHash> <QJsonArray> <QJsonDocument> <QJsonObject> <QJsonValue> <QList>
    <QMap> <QObject> <QPointer> <QRegularExpression> <QSet> <QString> <QStringList> <QTimer> <QUrl>
    <QVariant> <QNetworkAccessManager> <QNetworkReply> <QNetworkRequest> <QCoroTask> <QCoroNetworkReply>)
set(orvane_pch_widget_headers
    <QApplication> <QCheckBox> <QColor> <QComboBox> <QDialog> <QFrame> <QHBoxLayout> <QImage> <QKeyEvent>
    <QLabel> <QLineEdit> <QMenu> <QPainter> <QPlainTextEdit> <QPushButton> <QScrollArea> <QStackedWidget>
    <QStyle> <QTableView> <QToolButton> <QVBoxLayout> <QWidget>)
set(orvane_pch_test_headers <gtest/gtest.h> <gmock/gmock.h> <QTest> <QSignalSpy> <QTemporaryDir>)

function(orvane_pch_owner name)
    cmake_parse_arguments(ARG "" "" "HEADERS;LINK;INCLUDE_FROM" ${ARGN})
    set(stub "${CMAKE_BINARY_DIR}/pch/${name}.cpp")
    file(CONFIGURE OUTPUT "${stub}" CONTENT "// Owner of a precompiled header; nothing of its own.\n")
    add_library(${name} OBJECT "${stub}")
    target_link_libraries(${name} PRIVATE ${ARG_LINK})
    foreach(target IN LISTS ARG_INCLUDE_FROM)
        target_include_directories(${name} SYSTEM PRIVATE $<TARGET_PROPERTY:${target},INTERFACE_INCLUDE_DIRECTORIES>)
    endforeach()
    target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
    set_target_properties(${name} PROPERTIES AUTOMOC OFF UNITY_BUILD OFF)
endfunction()

# The usage requirements a target compiles with come from what it links and, from there on, what those
# pass on (a static library's private links are link-only and pass nothing). Collects the targets reached.
function(orvane_compile_closure target out)
    set(seen "")
    set(queue "")
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(queue ${target} LINK_LIBRARIES)
    endif()
    while(queue)
        list(POP_FRONT queue item)
        if(NOT item OR item MATCHES "^\\$<LINK_ONLY:" OR NOT TARGET "${item}")
            continue()
        endif()
        get_target_property(aliased "${item}" ALIASED_TARGET)
        if(aliased)
            set(item "${aliased}")
        endif()
        if(item IN_LIST seen)
            continue()
        endif()
        list(APPEND seen "${item}")
        get_target_property(next "${item}" INTERFACE_LINK_LIBRARIES)
        if(next)
            list(APPEND queue ${next})
        endif()
    endwhile()
    set(${out} "${seen}" PARENT_SCOPE)
endfunction()

function(orvane_use_pch target closure)
    if(NOT ORVANE_PCH)
        return()
    endif()
    get_target_property(options ${target} COMPILE_OPTIONS)
    if(options AND options MATCHES "(^|;)-U")
        return() # a macro taken back makes every precompiled header invalid for it
    endif()
    if(NOT "orvane_options" IN_LIST closure)
        return()
    endif()
    if("orvane_test_support" IN_LIST closure)
        set(owner orvane_pch_tests)
    elseif("Qt6::Widgets" IN_LIST closure)
        set(owner orvane_pch_widgets)
    elseif("Qt6::Core" IN_LIST closure)
        set(owner orvane_pch_logic)
    else()
        return()
    endif()
    target_precompile_headers(${target} REUSE_FROM ${owner})
endfunction()

# ---- moc ------------------------------------------------------------------------------------------------------
# A target runs moc only when one of its files (or the header beside a source) declares a meta-object. A source
# whose header declares one includes "moc_<name>.cpp" at its end, so that the meta-object code is compiled
# with it (and with its unity batch) rather than in one more file per target.
function(orvane_needs_moc target out)
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    set(files "")
    foreach(source IN LISTS sources)
        if(source MATCHES "^\\$<")
            continue()
        endif()
        get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${source_dir}")
        list(APPEND files "${path}")
        get_filename_component(dir "${path}" DIRECTORY)
        get_filename_component(stem "${path}" NAME_WE)
        if(EXISTS "${dir}/${stem}.h")
            list(APPEND files "${dir}/${stem}.h")
        endif()
    endforeach()
    list(REMOVE_DUPLICATES files)
    foreach(file IN LISTS files)
        if(EXISTS "${file}" AND file MATCHES "\\.(h|hpp|cpp|cc|cxx)$")
            file(STRINGS "${file}" hits REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|Q_PLUGIN_METADATA" LIMIT_COUNT 1)
            if(hits)
                set(${out} TRUE PARENT_SCOPE)
                return()
            endif()
        endif()
    endforeach()
    set(${out} FALSE PARENT_SCOPE)
endfunction()

# ---- Unity batches ---------------------------------------------------------------------------------------------
# CMake's own unity files include their sources by absolute path, so their text differs from one checkout to the
# next and the compiler cache can only recognise them after running the preprocessor. These batches (the same
# files in the same order, 32 to a batch) name their sources relative to the batch file instead: a second
# checkout at the same depth writes the same text, and the cache answers from its manifest without preprocessing.
function(orvane_relative_unity target)
    get_target_property(unity ${target} UNITY_BUILD)
    if(NOT unity)
        return()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    get_target_property(binary_dir ${target} BINARY_DIR)
    get_target_property(batch_size ${target} UNITY_BUILD_BATCH_SIZE)
    if(NOT batch_size)
        set(batch_size 8)
    endif()
    set(members "")
    foreach(source IN LISTS sources)
        if(source MATCHES "^\\$<" OR NOT source MATCHES "\\.(cpp|cc|cxx)$")
            continue()
        endif()
        get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${source_dir}")
        set(own_settings FALSE)
        # A file another target of this folder put into its batches is marked header-only for the folder; it
        # goes into this target's batches too.
        get_source_file_property(batched "${path}" DIRECTORY "${source_dir}" ORVANE_BATCHED)
        foreach(property IN ITEMS GENERATED SKIP_UNITY_BUILD_INCLUSION HEADER_FILE_ONLY COMPILE_OPTIONS
                                  COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES)
            if(property STREQUAL "HEADER_FILE_ONLY" AND batched)
                continue()
            endif()
            get_source_file_property(value "${path}" DIRECTORY "${source_dir}" ${property})
            if(value AND NOT value STREQUAL "NOTFOUND")
                set(own_settings TRUE)
            endif()
        endforeach()
        if(NOT own_settings)
            list(APPEND members "${path}")
        endif()
    endforeach()
    list(LENGTH members count)
    if(count EQUAL 0)
        set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
        return()
    endif()
    set(unity_dir "${binary_dir}/CMakeFiles/${target}.dir/RelativeUnity")
    set(batch_files "")
    set(index 0)
    set(in_batch 0)
    set(text "")
    foreach(path IN LISTS members)
        file(RELATIVE_PATH relative "${unity_dir}" "${path}")
        string(APPEND text "#include \"${relative}\"\n")
        math(EXPR in_batch "${in_batch} + 1")
        if(in_batch EQUAL batch_size)
            file(CONFIGURE OUTPUT "${unity_dir}/unity_${index}.cxx" CONTENT "${text}" @ONLY)
            list(APPEND batch_files "${unity_dir}/unity_${index}.cxx")
            math(EXPR index "${index} + 1")
            set(in_batch 0)
            set(text "")
        endif()
    endforeach()
    if(in_batch GREATER 0)
        file(CONFIGURE OUTPUT "${unity_dir}/unity_${index}.cxx" CONTENT "${text}" @ONLY)
        list(APPEND batch_files "${unity_dir}/unity_${index}.cxx")
    endif()
    set_source_files_properties(${members} DIRECTORY "${source_dir}"
                                PROPERTIES HEADER_FILE_ONLY ON ORVANE_BATCHED ON)
    target_sources(${target} PRIVATE ${batch_files})
    set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
endfunction()

function(orvane_collect_targets dir out)
    get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    foreach(subdir IN LISTS subdirs)
        orvane_collect_targets("${subdir}" more)
        list(APPEND targets ${more})
    endforeach()
    set(${out} "${targets}" PARENT_SCOPE)
endfunction()

function(orvane_finish_targets)
    if(ORVANE_PCH)
        orvane_pch_owner(orvane_pch_logic
            HEADERS ${orvane_pch_logic_headers}
            LINK orvane_options Qt6::Core
            INCLUDE_FROM Qt6::Network QCoro6::Core QCoro6::Network)
        orvane_pch_owner(orvane_pch_widgets
            HEADERS ${orvane_pch_logic_headers} ${orvane_pch_widget_headers}
            LINK orvane_options Qt6::Widgets
            INCLUDE_FROM Qt6::Network QCoro6::Core QCoro6::Network)
        if(TARGET orvane_test_support)
            orvane_pch_owner(orvane_pch_tests
                HEADERS ${orvane_pch_logic_headers} ${orvane_pch_widget_headers} ${orvane_pch_test_headers}
                LINK orvane_test_support
                INCLUDE_FROM QCoro6::Network)
        endif()
    endif()

    orvane_collect_targets("${PROJECT_SOURCE_DIR}" targets)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$"
           OR target MATCHES "^orvane_pch_")
            continue()
        endif()
        orvane_needs_moc(${target} needs_moc)
        if(NOT needs_moc)
            set_target_properties(${target} PROPERTIES AUTOMOC OFF)
        endif()
        orvane_compile_closure(${target} closure)
        orvane_use_pch(${target} "${closure}")
        orvane_relative_unity(${target})
    endforeach()
endfunction()
