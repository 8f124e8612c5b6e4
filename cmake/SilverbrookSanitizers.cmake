# SILVERBROOK_SANITIZE: the whole build (client, service, tests) with AddressSanitizer
# and UndefinedBehaviorSanitizer; any finding stops the process, so ctest reports it.
# SILVERBROOK_FUZZ: the libFuzzer targets of tests/fuzz; needs clang 16 (GCC has no
# libFuzzer, and clang 14 crashes on the records).
option(SILVERBROOK_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(SILVERBROOK_FUZZ "Build the libFuzzer targets of tests/fuzz (clang 16)" OFF)

if(SILVERBROOK_SANITIZE OR SILVERBROOK_FUZZ)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(SILVERBROOK_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR CMAKE_CXX_COMPILER_VERSION VERSION_LESS 16)
    message(FATAL_ERROR "SILVERBROOK_FUZZ needs clang 16 or later (configure with CXX=clang++-16; "
                        "install it with scripts/install-deps --fuzz)")
  endif()
endif()
