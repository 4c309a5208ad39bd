# Compiler launcher and linker choices that keep rebuilds and CI fast.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
  set(CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
endif()

find_program(LLD_PROGRAM ld.lld)
if(LLD_PROGRAM)
  # lld links a test program in half a second where the system linker takes
  # one and a half. (mold 1.x was faster still, but with full RELRO it could
  # place the thread-local block so that the loader refused the program, and
  # without it it looped for ever on some of the benchmarks.)
  add_link_options(-fuse-ld=lld)
endif()

# The programs users run are linked with full RELRO and immediate binding.
function(corvane_shipped_binary target)
  target_link_options(${target} PRIVATE -Wl,-z,relro,-z,now)
endfunction()

add_compile_options(-Wall -Wextra -Wno-unused-parameter)
# Qt's headers are the bulk of every translation unit: keep debug info small.
if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
  set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG")
endif()

if(CORVANE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "CORVANE_FUZZ needs clang (CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# The sanitizer tree (./test --sanitize): every report is fatal, so a fault
# fails the test that hit it instead of scrolling past in its output.
if(CORVANE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()

# Unity batches: every translation unit loads the shared precompiled header
# (about 150 MB of Qt), and with all cores compiling at once that load costs
# more system time than a small file's own compilation. Compiling a few
# sources per unit divides that cost; the batch stays small so that a change
# to one file recompiles only a few others. Sources whose names collide with
# a batch neighbour's are kept out with SKIP_UNITY_BUILD_INCLUSION.
if(CORVANE_UNITY AND NOT CORVANE_FUZZ)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
endif()
