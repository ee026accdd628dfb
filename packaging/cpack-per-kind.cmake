# Read by CPack once for each kind of package it makes (CPACK_PROJECT_CONFIG_FILE), with
# CPACK_GENERATOR naming that kind: what one kind alone carries.

if(CPACK_GENERATOR STREQUAL "DEB")
  # The files below CPACK_BRENVIK_DEB_ONLY, at the same paths from the package's root: the lintian
  # override, at /usr/share/lintian/overrides/brenvik, where lintian looks for it.
  set(CPACK_INSTALLED_DIRECTORIES "${CPACK_BRENVIK_DEB_ONLY};.")
endif()
