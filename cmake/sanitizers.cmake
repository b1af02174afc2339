# Two instrumented builds, each in a build folder of its own (README.md, "Sanitizers and fuzzing").
#
# ORVINDEL_SANITIZE=address: everything with AddressSanitizer and UndefinedBehaviorSanitizer, gcc
# or clang. Undefined behaviour aborts rather than prints, so that a test meeting it fails.
# ORVINDEL_SANITIZE=thread: ThreadSanitizer instead, for the decoding threads; it cannot be combined
# with the other two.
#
# ORVINDEL_FUZZ: clang only. The project's code carries libFuzzer's coverage hooks and both
# sanitizers; only the fuzz targets link libFuzzer's main (fuzz/CMakeLists.txt).
set(ORVINDEL_SANITIZE OFF CACHE STRING
    "Build everything with sanitizers: OFF, address (with undefined behaviour) or thread")
set_property(CACHE ORVINDEL_SANITIZE PROPERTY STRINGS OFF address thread)
if(NOT ORVINDEL_SANITIZE MATCHES "^(OFF|address|thread)$")
  message(FATAL_ERROR "ORVINDEL_SANITIZE is OFF, address or thread, not '${ORVINDEL_SANITIZE}'")
endif()
option(ORVINDEL_FUZZ "Build the libFuzzer targets in fuzz/ (clang)" OFF)

set(orvindel_sanitizers -fsanitize=address,undefined,float-cast-overflow
                        -fno-sanitize-recover=undefined,float-cast-overflow -fno-omit-frame-pointer)

if(ORVINDEL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ORVINDEL_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link ${orvindel_sanitizers})
  add_link_options(${orvindel_sanitizers})
elseif(ORVINDEL_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(ORVINDEL_SANITIZE STREQUAL "address")
  add_compile_options(${orvindel_sanitizers})
  add_link_options(${orvindel_sanitizers})
endif()

# What the tests of an instrumented build need in their environment. Qt and the system libraries
# are not instrumented, and the few leaks that live in them are suppressed by name
# (tests/sanitizer/lsan.supp); everything else fails the test. Fresh blocks of up to 16 MiB (a
# 4-megapixel picture) are filled with 0xBE, so that pixels no reader wrote show up as palette
# indexes past a short table rather than as whatever the memory held before.
#
# On Wayland, Qt's EGL client-buffer integration loads Mesa's EGL driver and unloads it at exit,
# before the leak check: a leak inside it then has no library name to be suppressed by, and gcc's
# ThreadSanitizer stops the program when a library it ignores (libX11-xcb, which Mesa's EGL
# brings) goes away. The instrumented runs go without it; the program's windows are painted in
# shared-memory buffers either way.
set(ORVINDEL_SANITIZER_ENVIRONMENT "")
set(orvindel_no_egl QT_WAYLAND_CLIENT_BUFFER_INTEGRATION=none)
if(ORVINDEL_SANITIZE STREQUAL "thread")
  # Qt is not instrumented: what TSan reports inside it alone is listed in tsan.supp.
  set(ORVINDEL_SANITIZER_ENVIRONMENT
      "TSAN_OPTIONS=second_deadlock_stack=1:suppressions=${PROJECT_SOURCE_DIR}/tests/sanitizer/tsan.supp"
      ${orvindel_no_egl})
elseif(ORVINDEL_SANITIZE STREQUAL "address" OR ORVINDEL_FUZZ)
  set(ORVINDEL_SANITIZER_ENVIRONMENT
      ${orvindel_no_egl}
      "ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:max_malloc_fill_size=16777216"
      "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
      "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/sanitizer/lsan.supp")
endif()
