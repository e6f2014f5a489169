# What `cmake --install` gives an application beside the modules and the data files: the engine,
# its headers, and the package that find_package(Vorx) finds.
include(CMakePackageConfigHelpers)

install(TARGETS VorxAPIEngine
        RUNTIME DESTINATION ${VORX_INSTALL_DIR}
        LIBRARY DESTINATION ${VORX_INSTALL_DIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/src/core/include/vorx
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Vorx)
set(config ${PROJECT_BINARY_DIR}/package/VorxConfig.cmake)
set(version ${PROJECT_BINARY_DIR}/package/VorxConfigVersion.cmake)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/VorxConfig.cmake.in ${config}.in
                              INSTALL_DESTINATION ${package_dir}
                              PATH_VARS VORX_INSTALL_DIR CMAKE_INSTALL_INCLUDEDIR
                                        CMAKE_INSTALL_LIBDIR)
file(GENERATE OUTPUT ${config} INPUT ${config}.in)
write_basic_package_version_file(${version} COMPATIBILITY SameMajorVersion)
install(FILES ${config} ${version} DESTINATION ${package_dir})
