# The standard headers that nearly every file of ours includes. Each library of more than a few
# files precompiles them (with the headers its zv_library call names under PCH), and all test
# programs share one precompiled header of them and GoogleTest's (zv_test): parsed once instead of
# once per file. Named in angle brackets, found through the include folders, so that the generated
# header reads the same in every clone of the tree and the compiler cache serves them all.
set(ZV_PCH_STD <algorithm> <array> <atomic> <cmath> <cstdint> <cstring> <functional> <map> <memory>
    <mutex> <optional> <set> <sstream> <string> <string_view> <unordered_map> <utility> <vector>)
# The Qt headers of the dialogs, the main window and their tests.
set(ZV_PCH_QT <QApplication> <QCheckBox> <QComboBox> <QDialog> <QDialogButtonBox> <QDir> <QHBoxLayout>
    <QImage> <QLabel> <QLineEdit> <QListWidget> <QPainter> <QPushButton> <QRadioButton> <QTabWidget>
    <QTimer> <QVBoxLayout> <QWidget>)

# zv_library(NAME SOURCES... [DEPS ...] [PRIVATE_DEPS ...] [PCH ...])
# One static library per source folder; the folder above src/ is the include root,
# so headers are included as "base/ZVResult.h", "core/ZVMatrix.h", ...
# PCH: further headers to precompile for the library's files, in angle brackets
# (<QWidget>, <TopoDS.hxx>, <entities/object/ZVEntity.h>).
function(zv_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS;PCH" ${ARGN})
    if(ARG_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "zv_library(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
    endif()
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_compile_options(${name} PRIVATE ${ZV_WARNINGS})
    if(ARG_DEPS)
        target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    endif()
    if(ARG_PRIVATE_DEPS)
        target_link_libraries(${name} PRIVATE ${ARG_PRIVATE_DEPS})
    endif()
    # Sources may still be added below the call: the headers are chosen once the folder is read.
    # (A deferred call reads its arguments when it runs: EVAL puts in their values now.)
    cmake_language(EVAL CODE "cmake_language(DEFER CALL zv_library_pch [[${name}]] ${ARG_PCH})")
endfunction()

# A precompiled header pays for itself from about eight files up.
function(zv_library_pch name)
    if(NOT ZV_PRECOMPILED_HEADERS)
        return()
    endif()
    get_target_property(sources ${name} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    list(LENGTH sources count)
    if(count GREATER_EQUAL 8)
        target_precompile_headers(${name} PRIVATE ${ZV_PCH_STD} ${ARGN})
    endif()
endfunction()

# zv_pch_program(NAME HEADERS...): a program that only holds a precompiled header of the standard
# headers and HEADERS, which other programs share (target_precompile_headers(... REUSE_FROM NAME)).
# The caller gives it those programs' compile options: a precompiled header serves only programs
# compiled alike.
function(zv_pch_program name)
    set(main ${CMAKE_CURRENT_BINARY_DIR}/${name}_main.cpp)
    file(CONFIGURE OUTPUT ${main} CONTENT "int main() { return 0; }\n" @ONLY)
    add_executable(${name} ${main})
    target_precompile_headers(${name} PRIVATE ${ZV_PCH_STD} ${ARGN})
endfunction()

# zv_unity_batches(TARGET ROOT BATCH): compiles TARGET's C++ files BATCH at a time, each batch a
# file of #include lines that name its files relative to ROOT, one of the target's include folders,
# in the order the target lists them. CMake's own unity build names each file by its absolute path,
# so that a clone of the tree in another folder would miss the compiler cache for every batch.
# Files outside ROOT (generated ones) compile alone. Every file must also compile alone
# (ZV_UNITY_TESTS=OFF).
function(zv_unity_batches target root batch)
    get_target_property(sources ${target} SOURCES)
    get_target_property(dir ${target} SOURCE_DIR)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}.unity)
    set(text "")
    set(in_batch 0)
    set(index 0)
    set(batches "")
    foreach(source IN LISTS sources)
        if(NOT source MATCHES "\\.cpp$")
            continue()
        endif()
        get_filename_component(path ${source} ABSOLUTE BASE_DIR ${dir})
        file(RELATIVE_PATH relative ${root} ${path})
        if(relative MATCHES "^\\.\\./")
            continue()
        endif()
        set_source_files_properties(${path} PROPERTIES HEADER_FILE_ONLY ON)
        string(APPEND text "#include \"${relative}\"\n")
        math(EXPR in_batch "${in_batch} + 1")
        if(in_batch EQUAL batch)
            file(CONFIGURE OUTPUT ${out}/unity_${index}.cpp CONTENT "${text}" @ONLY)
            list(APPEND batches ${out}/unity_${index}.cpp)
            math(EXPR index "${index} + 1")
            set(text "")
            set(in_batch 0)
        endif()
    endforeach()
    if(in_batch GREATER 0)
        file(CONFIGURE OUTPUT ${out}/unity_${index}.cpp CONTENT "${text}" @ONLY)
        list(APPEND batches ${out}/unity_${index}.cpp)
    endif()
    target_sources(${target} PRIVATE ${batches})
endfunction()

# zv_linked(OUT LIBS...): the targets LIBS link, directly or through the libraries they link.
function(zv_linked out)
    set(linked "")
    set(todo ${ARGN})
    while(todo)
        list(POP_FRONT todo lib)
        if(NOT TARGET ${lib} OR lib IN_LIST linked)
            continue()
        endif()
        list(APPEND linked ${lib})
        get_target_property(deps ${lib} INTERFACE_LINK_LIBRARIES)
        if(deps)
            list(APPEND todo ${deps})
        endif()
    endwhile()
    set(${out} ${linked} PARENT_SCOPE)
endfunction()

# zv_stored_types(TARGET MAIN DEPS...): gives a test or benchmark program its main (MAIN), which
# registers the stored types of the highest library among DEPS, directly or through the libraries they
# link, that has any (each registration calls the one below it; see src/platform/objstore/g_type.h).
function(zv_stored_types target main)
    zv_linked(linked ${ARGN})
    if(zv_entities IN_LIST linked)
        set(types ENTITY)
    elseif(zv_core IN_LIST linked)
        set(types CORE)
    elseif(zv_objstore IN_LIST linked)
        set(types OBJSTORE)
    else()
        set(types NO)
    endif()
    target_sources(${target} PRIVATE ${main})
    target_compile_definitions(${target} PRIVATE ZV_REGISTERS_${types}_TYPES)
endfunction()

# The test folders (under tests/) that also run in the sanitized build: the model core, from the
# base types up to the object store, the compound files and the graphics segments. Their tests carry
# the CTest label "sanitized", and the target zv_sanitized_tests builds their programs (and what those
# programs run) and nothing else: no library above src/core is compiled with the sanitizers, which
# keeps the CI run's second build short.
set(ZV_SANITIZED_TEST_FOLDERS base services platform core)

# The compile options of every test program, and of the programs that hold their shared
# precompiled headers (tests/CMakeLists.txt), which must be the same.
function(zv_test_options name)
    # -fPIC, as Qt asks of the programs that link it: one precompiled header serves programs that
    # link Qt and those that do not only if they are compiled alike.
    target_compile_options(${name} PRIVATE ${ZV_WARNINGS} -fPIC)
    # A test program's own files are half of the build's compiling. Unoptimised, they compile in less
    # than half the time; the code under test keeps the build's options. The ordinary build leaves out
    # their debug information, the sanitized build keeps line tables for its reports' stack frames.
    if(ZV_SANITIZE)
        target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O0 -g1>)
    else()
        target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O0 -g0>)
    endif()
    if(ZV_UNITY_TESTS)
        # Included into a batch, a test file looks like a header to GCC, which then warns about every
        # test whose fixture sits in the file's anonymous namespace; alone it would not.
        target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    endif()
    # Shared test support is included from the tree's root: "tests/support/ZVPartFixture.h".
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()

# zv_test(NAME SOURCES... DEPS ... [TYPES FUNCTION] [WINDOW]): one GoogleTest executable registered
# with CTest. Its main (tests/ZVTestMain.cpp) registers the stored types of the libraries it links, as
# every program does, then calls FUNCTION (void FUNCTION()), which registers the stored types the
# tests define themselves.
# WINDOW: the tests open real windows. They carry the CTest label "window" and run on an X display
# (scripts/test.sh starts Xvfb for them, with Mesa's software OpenGL); every other test runs on Qt's
# offscreen platform. They write their screenshots into the folder ZV_TEST_SCREENSHOTS names
# (build/tests/screenshots).
function(zv_test name)
    cmake_parse_arguments(ARG "WINDOW" "TYPES" "SOURCES;DEPS" ${ARGN})
    # A file listed before SOURCES would be dropped silently and its tests never run.
    if(ARG_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "zv_test(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
    endif()
    add_executable(${name} ${ARG_SOURCES})
    zv_test_options(${name})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest)
    zv_stored_types(${name} ${PROJECT_SOURCE_DIR}/tests/ZVTestMain.cpp ${ARG_DEPS})
    # Eight test files compile together in well under half the time they take one by one: each
    # batch parses the shared headers once. Every file must also compile alone (ZV_UNITY_TESTS=OFF).
    # Sources may still be added below the call: the batches are made once the folder is read.
    if(ZV_UNITY_TESTS)
        cmake_language(EVAL CODE
            "cmake_language(DEFER CALL zv_unity_batches [[${name}]] [[${PROJECT_SOURCE_DIR}]] 8)")
    endif()
    # The precompiled headers the test programs share (tests/CMakeLists.txt), by what they link.
    if(ZV_PRECOMPILED_HEADERS)
        zv_linked(linked ${ARG_DEPS})
        if(zv_entities IN_LIST linked AND Qt6::Widgets IN_LIST linked AND Qt6::Test IN_LIST linked)
            target_precompile_headers(${name} REUSE_FROM zv_test_qt_pch)
        elseif(zv_entities IN_LIST linked)
            target_precompile_headers(${name} REUSE_FROM zv_test_doc_pch)
        else()
            target_precompile_headers(${name} REUSE_FROM zv_test_pch)
        endif()
    endif()
    if(ARG_TYPES)
        target_compile_definitions(${name} PRIVATE ZV_TEST_TYPES=${ARG_TYPES})
    endif()
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
    string(REGEX REPLACE "/.*" "" folder "${folder}")
    if(ARG_WINDOW)
        set(properties LABELS window ENVIRONMENT "QT_QPA_PLATFORM=xcb")
        target_compile_definitions(${name} PRIVATE
            ZV_TEST_SCREENSHOTS="${PROJECT_BINARY_DIR}/tests/screenshots")
    else()
        set(properties ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    endif()
    if(folder IN_LIST ZV_SANITIZED_TEST_FOLDERS AND NOT ARG_WINDOW)
        list(APPEND properties LABELS sanitized)
        set_property(GLOBAL APPEND PROPERTY ZV_SANITIZED_TEST_TARGETS ${name})
    endif()
    if(ZV_SANITIZE)
        # Discovery and every test run go through the sanitizers' options (tests/sanitizers/env),
        # which the programs a test starts inherit.
        set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${ZV_SANITIZER_ENV}")
    endif()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()

# zv_bench(NAME SOURCES... DEPS ...): a Google Benchmark executable; built in CI, run by hand. Its
# main (bench/ZVBenchMain.cpp) registers the stored types of the libraries it links.
function(zv_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    if(ARG_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "zv_bench(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
    endif()
    add_executable(${name} ${ARG_SOURCES})
    # -fPIC: compiled alike with or without Qt, which asks for it, for their shared precompiled header.
    target_compile_options(${name} PRIVATE ${ZV_WARNINGS} -fPIC)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})  # tests/ZVRegisterLinkedTypes.h
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
    zv_stored_types(${name} ${PROJECT_SOURCE_DIR}/bench/ZVBenchMain.cpp ${ARG_DEPS})
    if(ZV_PRECOMPILED_HEADERS)
        target_precompile_headers(${name} REUSE_FROM zv_bench_pch)
    endif()
endfunction()
