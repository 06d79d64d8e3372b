# Read by CPack once for each generator: the Debian package also holds the copyright file and
# the changelog that Debian asks for.
if(CPACK_GENERATOR STREQUAL "DEB")
  list(APPEND CPACK_INSTALL_CMAKE_PROJECTS "${CPACK_TOLBRISK_BINARY_DIR};tolbrisk;debian;/")
endif()
