# What 'cmake --install' puts in place: the two programs, the core library with its public
# headers, and a CMake package so that find_package(Velmorax) gives Velmorax::core.
include(CMakePackageConfigHelpers)

set(VELMORAX_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Velmorax)

foreach(program IN ITEMS velmorax velmorax-cli)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

set_target_properties(velmorax_core PROPERTIES EXPORT_NAME core)
install(TARGETS velmorax_core EXPORT VelmoraxTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/velmorax
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} FILES_MATCHING PATTERN "*.h")
install(FILES ${PROJECT_BINARY_DIR}/include/velmorax/Version.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/velmorax)

install(EXPORT VelmoraxTargets NAMESPACE Velmorax:: DESTINATION ${VELMORAX_CMAKE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/VelmoraxConfig.cmake.in
  ${PROJECT_BINARY_DIR}/VelmoraxConfig.cmake INSTALL_DESTINATION ${VELMORAX_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/VelmoraxConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/VelmoraxConfig.cmake
  ${PROJECT_BINARY_DIR}/VelmoraxConfigVersion.cmake DESTINATION ${VELMORAX_CMAKE_DIR})
