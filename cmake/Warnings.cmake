# Included after cmake/Testing.cmake, so that it holds for what follows (the
# program, its tests, benchmarks and tools) and not for the googletest sources
# the Windows build compiles there: a warning is an error, and a name that
# shadows another or a conversion that can change a value is a warning.
option(ZELVORA_WERROR "Warnings are errors in the program's own code" ON)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    set(zelvora_warnings -Wshadow -Wconversion)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        # clang's -Wconversion also counts every mix of signed and unsigned,
        # which g++ leaves to -Wsign-conversion: the same set in both builds.
        list(APPEND zelvora_warnings -Wno-sign-conversion)
    endif()
    if(ZELVORA_WERROR)
        list(APPEND zelvora_warnings -Werror)
    endif()
    # C++ only: not for windres, which is given the compile options of the .rc files too.
    foreach(flag IN LISTS zelvora_warnings)
        add_compile_options($<$<COMPILE_LANGUAGE:CXX>:${flag}>)
    endforeach()
endif()
