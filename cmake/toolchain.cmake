# Compiler launcher, warnings and sanitizers shared by every target of the project.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # CCACHE_BASEDIR makes paths relative to the checkout, so a fresh clone hits the same cache entries. The
  # sloppiness and -fpch-preprocess are what ccache needs to cache files compiled with a precompiled header; the
  # inode cache keeps the digest of each precompiled header, which every file would otherwise hash again.
  set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1
      CCACHE_INODECACHE=1 CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_C_COMPILER_LAUNCHER})
  add_compile_options(-fpch-preprocess)
endif()

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

# Debug builds carry line tables only: enough for file and line in sanitizer reports and backtraces, at a fraction
# of the cost of full debug information. Configure with -DQUILLET_DEBUG_INFO=-g for variables in a debugger.
set(QUILLET_DEBUG_INFO "-g1" CACHE STRING "Debug information flag of Debug builds")
set(CMAKE_C_FLAGS_DEBUG "${QUILLET_DEBUG_INFO}")
set(CMAKE_CXX_FLAGS_DEBUG "${QUILLET_DEBUG_INFO}")

# mold links the large test executables several times faster than GNU ld; scripts/setup installs it.
find_program(QUILLET_MOLD mold)
if(QUILLET_MOLD)
  add_link_options(-fuse-ld=mold)
endif()

# Unity batches: the test configuration (Debug, with sanitizers) compiles each module's sources up to sixteen files
# at a time, so the templates they share are compiled once per batch instead of once per file. The release
# configurations compile every file alone, which keeps each file's own includes checked.
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(quillet_unity_default ON)
else()
  set(quillet_unity_default OFF)
endif()
option(QUILLET_UNITY "Compile each module's sources in unity batches" ${quillet_unity_default})
set(QUILLET_UNITY_BATCH 16 CACHE STRING "Sources per unity batch")

# Every file is compiled with -pthread (some packages' flags add it, and a precompiled header is only valid where
# _REENTRANT is set the same way); every program uses threads.
add_compile_options(-pthread)
add_link_options(-pthread)

# The sanitizers: every program runs under AddressSanitizer, and the libraries (the program's own code) are
# compiled with UndefinedBehaviorSanitizer too. Test sources leave UndefinedBehaviorSanitizer out
# (quillet_test_options): its checks nearly double the cost of compiling them and would only watch test code.
if(QUILLET_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

function(quillet_test_options target)
  if(QUILLET_SANITIZE)
    target_compile_options(${target} PRIVATE -fno-sanitize=undefined)
  endif()
endfunction()

# Warnings apply to our own targets only; third-party headers come in as SYSTEM includes.
function(quillet_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror -Winvalid-pch)
endfunction()
