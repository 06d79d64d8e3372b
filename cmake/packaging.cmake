# The packages, made by CPack: from the Linux build the Debian package and a portable archive,
# from the Windows build a zip. scripts/package.sh makes all of them into dist/.
set(CPACK_PACKAGE_NAME tolbrisk)
set(CPACK_PACKAGE_VENDOR "the Tolbrisk authors")
set(CPACK_PACKAGE_CONTACT "the Tolbrisk authors <authors@tolbrisk.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "rename the files of a folder by regular expressions")
# Debian wants lines under 80 characters here.
set(CPACK_PACKAGE_DESCRIPTION
  "Tolbrisk renames the files of a folder, and on request of every folder
below it, by numbered pairs of .NET-dialect regular expressions and
replacement texts, trying the pairs in number order and renaming each file
by the first pair that changes its name. It never replaces an existing file,
can show what it would rename without renaming, and carries its own
regular-expression engine.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)
# The same files in every package as a plain cmake --install gives; the Debian package adds its
# own papers (the component "debian") in package-per-generator.cmake.
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};ALL;/")
set(CPACK_TOLBRISK_BINARY_DIR ${PROJECT_BINARY_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/package-per-generator.cmake)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME tolbrisk-${PROJECT_VERSION}-windows-x64)
else()
  set(CPACK_GENERATOR DEB TGZ)
  set(CPACK_PACKAGE_FILE_NAME tolbrisk-${PROJECT_VERSION}-linux-x64)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The C library is the one dependency; dpkg-shlibdeps names its version.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

include(CPack)
