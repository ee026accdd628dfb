# Toolchain for the released Linux program: the C++ compiler (g++, or clang++ given as
# -DCMAKE_CXX_COMPILER=clang++) with musl's C library (Debian packages musl-dev and musl-tools),
# every program linked statically. Only the header-only parts of libstdc++ are used: neither
# libstdc++ nor libsupc++ is linked, so code that needs them fails to link, loudly. The programs
# run on the build machine itself; this is not a cross build.

if(NOT CMAKE_CXX_COMPILER)
  find_program(CMAKE_CXX_COMPILER NAMES g++ REQUIRED)
endif()

set(BRENVIK_MUSL_INCLUDE /usr/include/x86_64-linux-musl)
set(BRENVIK_MUSL_LIB /usr/lib/x86_64-linux-musl)
if(NOT EXISTS ${BRENVIK_MUSL_LIB}/libc.a OR NOT EXISTS ${BRENVIK_MUSL_INCLUDE}/stdio.h)
  message(FATAL_ERROR "musl not found in ${BRENVIK_MUSL_LIB} (Debian package musl-dev)")
endif()

# musl-gcc is for C alone (its driver settings drop the C++ headers), so the folders are set here:
# the compiler's C++ header folders in its own order, as `-v` lists them (libstdc++'s, its target
# folder, backward), since their <cstring> and the like reach the C headers with #include_next;
# then musl's C headers; then the compiler's own (<emmintrin.h>).
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -xc++ -E -v /dev/null
                OUTPUT_QUIET ERROR_VARIABLE search_list RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR
   NOT search_list MATCHES "#include <...> search starts here:\n(.*)\nEnd of search list")
  message(FATAL_ERROR "${CMAKE_CXX_COMPILER}: no include search list")
endif()
string(REPLACE "\n" ";" search_list "${CMAKE_MATCH_1}")
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=include
                OUTPUT_VARIABLE compiler_include OUTPUT_STRIP_TRAILING_WHITESPACE)
set(include_flags "-nostdinc")
foreach(folder IN LISTS search_list)
  string(STRIP "${folder}" folder)
  if(folder MATCHES "/c\\+\\+/")
    string(APPEND include_flags " -isystem ${folder}")
  endif()
endforeach()
string(APPEND include_flags " -isystem ${BRENVIK_MUSL_INCLUDE} -isystem ${compiler_include}")
# libstdc++'s configuration header (bits/os_defines.h) was made for glibc and asks
# __GLIBC_PREREQ(2, x), which musl does not define: no glibc feature is there.
set(CMAKE_CXX_FLAGS_INIT "${include_flags} \"-D__GLIBC_PREREQ(major,minor)=0\"")

# Linking goes through the same compiler's C driver (gcc, clang), which adds the C library and
# libgcc but never libstdc++ or libm. -B takes the start files (rcrt1.o for -static-pie, crti.o,
# crtn.o) from musl's folder, -L its libc.a (clang's -B does not reach libraries). GCC's own
# crtbeginS.o, crtendS.o and libgcc.a (helpers such as __popcountdi2) come as usual.
get_filename_component(cxx_name ${CMAKE_CXX_COMPILER} NAME)
string(REGEX REPLACE "clang\\+\\+" "clang" c_name "${cxx_name}")
string(REGEX REPLACE "g\\+\\+" "gcc" c_name "${c_name}")
get_filename_component(cxx_folder ${CMAKE_CXX_COMPILER} DIRECTORY)
find_program(BRENVIK_LINK_DRIVER NAMES ${c_name} HINTS ${cxx_folder} REQUIRED)
set(CMAKE_CXX_LINK_EXECUTABLE
    "${BRENVIK_LINK_DRIVER} <FLAGS> <CMAKE_CXX_LINK_FLAGS> <LINK_FLAGS> <OBJECTS> -o <TARGET> <LINK_LIBRARIES>")
# Static and position-independent: musl's rcrt1.o relocates the program itself, with no system
# call, and the run-time error report's addresses stay offsets into the image.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-B${BRENVIK_MUSL_LIB} -L${BRENVIK_MUSL_LIB} -static-pie")
if(cxx_name MATCHES "clang")
  # The compile flags come along to the link, where clang calls -nostdinc unused.
  string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -Wno-unused-command-line-argument")
endif()

# The project then builds the two programs alone, the tool and brenvik-faults: the tests, the
# fuzz targets and the benchmarks need the whole of libstdc++ (CMakeLists.txt).
set(BRENVIK_MUSL ON)
