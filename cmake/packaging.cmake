# Installing and packaging: `cmake --install` puts the tool, its manual page, the licence and the
# changelog in the usual places; CPack makes a .deb and a .tar.gz on Linux, and a .zip with
# brenvik.exe, a short readme and the licence for a Windows build. The released Linux packages
# are made from the musl build (preset musl, cmake/x86_64-linux-musl.cmake), whose tool is static
# and small; scripts/test-packages builds them so and checks it.

include(GNUInstallDirs)

# Whoever builds the packages names themselves here; the default address is no real one, and
# lintian says so until it is set.
set(BRENVIK_MAINTAINER "brenvik developers <brenvik@localhost>"
    CACHE STRING "The packages' maintainer, \"Name <address>\" (the .deb's Maintainer and changelog)")

set(CPACK_PACKAGE_NAME brenvik)
set(CPACK_PACKAGE_VENDOR "the brenvik developers")
set(CPACK_PACKAGE_CONTACT "${BRENVIK_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# The .deb's extended description; CPack puts the summary line above it.
set(CPACK_PACKAGE_DESCRIPTION
    "brenvik reads a disc's track list, copied from its page on gnudb.org
(where the freedb database lives on) into freedb.txt, and writes each title
into the matching track TITLE line of a CD cue sheet. The old sheet is kept,
byte for byte, as a backup beside it (NAME.bak).

It works on bytes, so titles in any code page pass through untouched. It
reads no configuration and asks nothing; it reports every step in fixed
wording, and its exit status says why a run stopped. Its few options,
--help and --version among them, are in the manual page, brenvik(1).")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/packages")
set(CPACK_STRIP_FILES ON)

# The plain `cmake --install` installs the program as the packages carry it: without its symbols,
# its debugging information and the compiler's .comment notes (the musl build's program goes from
# about 440 KB to 75 KB; `stat -c %s` on build/release/brenvik and on the installed copy prints
# both). The build folder's program keeps them, for addr2line.
option(BRENVIK_INSTALL_STRIPPED "Install the program stripped, as the packages carry it" ON)

# brenvik_install_program(<folder>): installs the tool into <folder> below the prefix, stripped
# unless BRENVIK_INSTALL_STRIPPED is off.
function(brenvik_install_program folder)
  install(TARGETS brenvik RUNTIME DESTINATION ${folder})
  if(NOT BRENVIK_INSTALL_STRIPPED)
    return()
  endif()
  if(NOT CMAKE_STRIP)
    message(FATAL_ERROR "no strip program (CMAKE_STRIP); or -DBRENVIK_INSTALL_STRIPPED=OFF")
  endif()
  set(installed "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${folder}/$<TARGET_FILE_NAME:brenvik>")
  install(CODE "
    execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-all --remove-section=.comment
                            \"${installed}\" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR \"${CMAKE_STRIP} ${installed}: \${status}\")
    endif()")
endfunction()

# The licence's holders and text, from LICENSE, the one place they are written.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE brenvik_license)
if(NOT brenvik_license MATCHES "\nCopyright \\(c\\) ([^\n]+)\n(.+)$")
  message(FATAL_ERROR "LICENSE: no \"Copyright (c) ...\" line followed by the licence text")
endif()
set(BRENVIK_COPYRIGHT "${CMAKE_MATCH_1}")
string(STRIP "${CMAKE_MATCH_2}" brenvik_license_text)

if(WIN32)
  # A console tool that lives in one folder: brenvik.exe, its readme and the licence, side by
  # side. Their lines end in CR LF, as Notepad wants, however the sources were checked out.
  brenvik_install_program(.)
  configure_file(packaging/README-windows.txt ${PROJECT_BINARY_DIR}/README.txt @ONLY
                 NEWLINE_STYLE CRLF)
  configure_file(LICENSE ${PROJECT_BINARY_DIR}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/LICENSE.txt DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_SYSTEM_NAME win64)
  else()
    set(CPACK_SYSTEM_NAME win32)
  endif()
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  find_program(BRENVIK_GZIP gzip REQUIRED)
  # brenvik_gzip(<file>): <file>.gz beside it, at the highest compression and without a name or
  # time stamp inside, so that the same file always gives the same bytes.
  function(brenvik_gzip file)
    execute_process(COMMAND ${BRENVIK_GZIP} -n -9 -c ${file} OUTPUT_FILE ${file}.gz
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "gzip ${file}: ${status}")
    endif()
  endfunction()

  brenvik_install_program(${CMAKE_INSTALL_BINDIR})
  # The page carries the project's version, set once in project().
  configure_file(man/brenvik.1 ${PROJECT_BINARY_DIR}/man/brenvik.1 @ONLY)
  brenvik_gzip(${PROJECT_BINARY_DIR}/man/brenvik.1)
  install(FILES ${PROJECT_BINARY_DIR}/man/brenvik.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

  # The licence in Debian's machine-readable copyright format, and the changelog in Debian's
  # changelog format (gzipped, the name a package without a Debian revision uses). A release
  # adds its entry to packaging/changelog, with the version project() names (scripts/test-packages
  # checks that they agree), and dates man/brenvik.1 the same day.
  string(REPLACE "\n\n" "\n.\n" brenvik_license_text "${brenvik_license_text}")
  string(REPLACE "\n" "\n " BRENVIK_LICENSE_TEXT " ${brenvik_license_text}")
  configure_file(packaging/copyright ${PROJECT_BINARY_DIR}/doc/copyright @ONLY)
  configure_file(packaging/changelog ${PROJECT_BINARY_DIR}/doc/changelog @ONLY)
  brenvik_gzip(${PROJECT_BINARY_DIR}/doc/changelog)
  install(FILES ${PROJECT_BINARY_DIR}/doc/copyright ${PROJECT_BINARY_DIR}/doc/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR})

  # What the .deb alone carries (packaging/cpack-per-kind.cmake): lintian's override for what it
  # cannot tell about a static-pie program (packaging/lintian-overrides).
  set(CPACK_BRENVIK_DEB_ONLY ${PROJECT_BINARY_DIR}/deb-only)
  configure_file(packaging/lintian-overrides
                 ${CPACK_BRENVIK_DEB_ONLY}/usr/share/lintian/overrides/brenvik COPYONLY)
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/cpack-per-kind.cmake)

  set(CPACK_GENERATOR DEB TGZ)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${BRENVIK_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  if(BRENVIK_STATIC OR BRENVIK_MUSL)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "")  # the tool is linked statically
  else()
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  endif()
endif()

include(CPack)
