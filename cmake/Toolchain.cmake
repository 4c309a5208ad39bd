# Compiler launcher and linker choices that keep rebuilds and CI fast.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
  set(CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
endif()

find_program(MOLD_PROGRAM mold)
if(MOLD_PROGRAM)
  # mold 1.x can place the thread-local block so that the read-only-after-
  # relocation range starts on an unmapped page; the loader then refuses the
  # program ("cannot apply additional memory protection after relocation").
  # Which binary it hits changes with its size, so leave that range out.
  # That is for the tests and benchmarks only: see corvane_shipped_binary.
  add_link_options(-fuse-ld=mold -Wl,-z,norelro)
endif()

# The programs users run keep the read-only-after-relocation hardening: they
# are linked by the system linker with full RELRO (the last -fuse-ld and -z
# option given win).
function(corvane_shipped_binary target)
  if(MOLD_PROGRAM)
    target_link_options(${target} PRIVATE -fuse-ld=bfd -Wl,-z,relro,-z,now)
  else()
    target_link_options(${target} PRIVATE -Wl,-z,relro,-z,now)
  endif()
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
