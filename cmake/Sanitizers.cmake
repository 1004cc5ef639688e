# Sanitizer builds, each in a build directory of its own (see README, "Sanitizers and fuzzing"):
#   SILLOW_SANITIZE=address  AddressSanitizer + UndefinedBehaviorSanitizer (with float-cast-overflow)
#   SILLOW_SANITIZE=thread   ThreadSanitizer
# Both want clang. Every target of the build is instrumented; a finding stops the program.
set(SILLOW_SANITIZE "" CACHE STRING "Sanitizers to build with: address, thread or empty")
if(SILLOW_SANITIZE STREQUAL "address")
  set(SILLOW_SANITIZER_FLAGS -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all)
elseif(SILLOW_SANITIZE STREQUAL "thread")
  set(SILLOW_SANITIZER_FLAGS -fsanitize=thread)
elseif(NOT SILLOW_SANITIZE STREQUAL "")
  message(FATAL_ERROR "SILLOW_SANITIZE must be address, thread or empty, not '${SILLOW_SANITIZE}'")
endif()
if(SILLOW_SANITIZER_FLAGS)
  add_compile_options(${SILLOW_SANITIZER_FLAGS} -fno-omit-frame-pointer)
  add_link_options(${SILLOW_SANITIZER_FLAGS})
endif()

# libFuzzer targets (tests/fuzz/), clang only; the libraries they reach get coverage hooks.
option(SILLOW_FUZZ "Build the libFuzzer targets in tests/fuzz" OFF)
if(SILLOW_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "SILLOW_FUZZ needs clang")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
