# GoogleTest for the cross build. Debian's packaged libraries are built for the host, so the
# Windows tests get GoogleTest compiled from Debian's sources with the same toolchain; the
# targets carry the names find_package(GTest) gives, so the test folders need no change.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  message(FATAL_ERROR "The Windows tests run under Wine: put wine on PATH and configure again")
endif()

set(TOLBRISK_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for the cross build")
set(INSTALL_GTEST OFF)
add_subdirectory(${TOLBRISK_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# Listing the tests of an executable means starting it under Wine; do that when CTest runs,
# inside the prefix prepared for it, rather than during the build.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
