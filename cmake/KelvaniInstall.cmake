# `cmake --install`: the shared library (with its SONAME), the public headers, a CMake package
# (find_package(Kelvani) gives the imported target Kelvani::kelvani) and a pkg-config file.
include(CMakePackageConfigHelpers)

set(KELVANI_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Kelvani)

install(TARGETS kelvani EXPORT KelvaniTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_COMPONENT Development
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/include/kelvani DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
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
