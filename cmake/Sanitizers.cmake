# Instrumented builds, each in its own build folder:
#   OXNET_SANITIZE   AddressSanitizer + UndefinedBehaviorSanitizer over the whole project (g++),
#                    any undefined behaviour aborts; leak checking is switched on at run time.
#   OXNET_BUILD_FUZZ libFuzzer targets in fuzz/ over the core library (clang only).
# Included before the areas are added, so every target below picks the flags up.

option(OXNET_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(OXNET_BUILD_FUZZ "Build the libFuzzer targets in fuzz/ (needs clang)" OFF)

if(OXNET_SANITIZE AND OXNET_BUILD_FUZZ)
    message(FATAL_ERROR "OXNET_SANITIZE and OXNET_BUILD_FUZZ need separate build folders")
endif()

if(OXNET_SANITIZE)
    set(oxnet_sanitize_flags -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_compile_options(${oxnet_sanitize_flags})
    add_link_options(${oxnet_sanitize_flags})
endif()

if(OXNET_BUILD_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "OXNET_BUILD_FUZZ needs clang (libFuzzer): configure with -DCMAKE_CXX_COMPILER=clang++")
    endif()
    # The code under test gets coverage feedback and the sanitizers; only the targets link libFuzzer's main.
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
    add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/../fuzz ${CMAKE_BINARY_DIR}/fuzz)
endif()
