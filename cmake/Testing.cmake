# GoogleTest for both builds. Natively the installed package is used; for Windows
# it is compiled from Debian's googletest sources with the same mingw compiler, so
# the test executables are as static and self-contained as the program.
if(WIN32)
    set(ZELVORA_GTEST_SOURCE_DIR "/usr/src/googletest" CACHE PATH "googletest sources")
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
    add_subdirectory(${ZELVORA_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    # googletest's own CMake files define the GTest:: names used below.
else()
    find_package(GTest REQUIRED)
    include(GoogleTest)
endif()

# zelvora_add_test(NAME name SOURCES ... LIBS ... [LABELS ...])
# Natively every TEST becomes its own ctest entry; under Wine a whole executable
# is one entry, since starting a Windows process per test case costs seconds.
function(zelvora_add_test)
    cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
    target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
    target_compile_definitions(${T_NAME} PRIVATE
        ZELVORA_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
    if(WIN32)
        # GCC 12 warns about std::u16string::insert in release builds where no
        # overlap can happen (its bug 105329); the warning says nothing here.
        target_compile_options(${T_NAME} PRIVATE -Wno-restrict)
        add_test(NAME ${T_NAME} COMMAND ${T_NAME})
        set_tests_properties(${T_NAME} PROPERTIES LABELS "windows;${T_LABELS}" TIMEOUT 600)
    else()
        gtest_discover_tests(${T_NAME} PROPERTIES LABELS "native;${T_LABELS}" TIMEOUT 300)
    endif()
endfunction()
