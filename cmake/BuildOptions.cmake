# The compiler options every target of the project builds with, as one interface target that each target
# links privately, rather than options set on the whole directory.
add_library(numbrook_build_options INTERFACE)
add_library(numbrook::build_options ALIAS numbrook_build_options)
target_compile_options(numbrook_build_options INTERFACE -Wall -Wextra -Wpedantic)
if(NUMBROOK_WERROR)
    target_compile_options(numbrook_build_options INTERFACE -Werror)
endif()
if(NUMBROOK_SANITIZE)
    target_compile_options(numbrook_build_options INTERFACE
        -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(numbrook_build_options INTERFACE -fsanitize=address,undefined)
endif()
if(NUMBROOK_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "NUMBROOK_FUZZ needs clang: use the fuzz preset or -DCMAKE_CXX_COMPILER=clang++")
    endif()
    # Coverage for the code under test; each fuzzer links libFuzzer's main itself.
    target_compile_options(numbrook_build_options INTERFACE -fsanitize=fuzzer-no-link)
endif()
