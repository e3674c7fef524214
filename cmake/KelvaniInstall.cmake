# `cmake --install`: the shared library (with its SONAME); the supported headers (kelvani/kelvani.h
# and kelvani/export.h, which it includes); the exported legacy C++ headers in a folder of their own
# (kelvani/legacy/, for C++ hosts of the file entry and of the exported classes); a CMake package
# (find_package(Kelvani) gives Kelvani::kelvani); a pkg-config file; the command line `kelvani` with
# its manual page. python/CMakeLists.txt installs the Python module beside its target.
include(CMakePackageConfigHelpers)

set(KELVANI_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Kelvani)

install(TARGETS kelvani EXPORT KelvaniTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_COMPONENT Development
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${CMAKE_SOURCE_DIR}/include/kelvani/kelvani.h ${CMAKE_SOURCE_DIR}/include/kelvani/export.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kelvani)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/include/kelvani/legacy DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kelvani
  FILES_MATCHING PATTERN "*.h")

install(EXPORT KelvaniTargets NAMESPACE Kelvani:: DESTINATION ${KELVANI_CMAKE_DIR})

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/KelvaniConfig.cmake.in
  ${CMAKE_BINARY_DIR}/KelvaniConfig.cmake INSTALL_DESTINATION ${KELVANI_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/KelvaniConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/KelvaniConfig.cmake ${CMAKE_BINARY_DIR}/KelvaniConfigVersion.cmake
  DESTINATION ${KELVANI_CMAKE_DIR})

# The pkg-config file finds the prefix from its own place, so the installed tree can move.
file(RELATIVE_PATH KELVANI_PC_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" KELVANI_PC_PREFIX "${KELVANI_PC_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/kelvani.pc.in ${CMAKE_BINARY_DIR}/kelvani.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/kelvani.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(FILES ${CMAKE_SOURCE_DIR}/docs/kelvani.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
