# zv_library(NAME SOURCES... [DEPS ...] [PRIVATE_DEPS ...])
# One static library per source folder; the folder above src/ is the include root,
# so headers are included as "base/ZVResult.h", "core/ZVMatrix.h", ...
function(zv_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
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
endfunction()

# zv_stored_types(TARGET MAIN DEPS...): gives a test or benchmark program its main (MAIN), which
# registers the stored types of the highest library among DEPS, directly or through the libraries they
# link, that has any (each registration calls the one below it; see src/platform/objstore/g_type.h).
function(zv_stored_types target main)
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
    target_compile_options(${name} PRIVATE ${ZV_WARNINGS})
    # A test program's own files are half of the build's compiling. Unoptimised, they compile in less
    # than half the time; the code under test keeps the build's options. The ordinary build leaves out
    # their debug information, the sanitized build keeps line tables for its reports' stack frames.
    if(ZV_SANITIZE)
        target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O0 -g1>)
    else()
        target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O0 -g0>)
    endif()
    # Eight test files compile together in well under half the time they take one by one: each
    # batch parses the shared headers once. Every file must also compile alone (ZV_UNITY_TESTS=OFF).
    if(ZV_UNITY_TESTS)
        set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
        # Included into a batch, a test file looks like a header to GCC, which then warns about every
        # test whose fixture sits in the file's anonymous namespace; alone it would not.
        target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    endif()
    # Shared test support is included from the tree's root: "tests/support/ZVPartFixture.h".
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest)
    zv_stored_types(${name} ${PROJECT_SOURCE_DIR}/tests/ZVTestMain.cpp ${ARG_DEPS})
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
    target_compile_options(${name} PRIVATE ${ZV_WARNINGS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})  # tests/ZVRegisterLinkedTypes.h
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
    zv_stored_types(${name} ${PROJECT_SOURCE_DIR}/bench/ZVBenchMain.cpp ${ARG_DEPS})
endfunction()
