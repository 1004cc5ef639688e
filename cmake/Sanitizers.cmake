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
# Test time limits are multiplied by SILLOW_TIMEOUT_SCALE: under AddressSanitizer and
# UndefinedBehaviorSanitizer the soundtrack, which every start-up of the show renders whole,
# takes about three times as long.
set(SILLOW_TIMEOUT_SCALE 1)
if(SILLOW_SANITIZE STREQUAL "address")
  set(SILLOW_TIMEOUT_SCALE 4)
  # Every executable keeps the modules it loads until the leak check (see the file).
  add_library(sillow_keep_modules OBJECT ${CMAKE_CURRENT_LIST_DIR}/../tests/sanitizers/KeepModulesLoaded.cpp)
  link_libraries($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:sillow_keep_modules>)
endif()

# libFuzzer targets (tests/fuzz/), clang only; they link copies of the libraries they reach
# with coverage hooks (see tests/fuzz/CMakeLists.txt).
option(SILLOW_FUZZ "Build the libFuzzer targets in tests/fuzz" OFF)
if(SILLOW_FUZZ AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "SILLOW_FUZZ needs clang")
endif()
