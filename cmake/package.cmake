# What `cmake --install` gives an application beside the modules and the data files: the engine,
# its headers, and the package that find_package(Vorx) finds.
include(CMakePackageConfigHelpers)

install(TARGETS VorxAPIEngine
        RUNTIME DESTINATION ${VORX_INSTALL_DIR}
        LIBRARY DESTINATION ${VORX_INSTALL_DIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/src/core/include/vorx
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

# Microsoft's linker takes an import library of its own kind, made from the same list of exports.
# MinGW's would give the decorated names a second underscore, and is refused under /safeseh.
if(WIN32)
  find_program(VORX_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14 REQUIRED)
  set(VORX_MSVC_IMPORT_LIBRARY ${PROJECT_BINARY_DIR}/lib/VorxAPIEngine.lib)
  add_custom_command(
    OUTPUT ${VORX_MSVC_IMPORT_LIBRARY}
    COMMAND ${VORX_LLVM_DLLTOOL} -m i386 -D VorxAPIEngine.dll
            -d ${PROJECT_SOURCE_DIR}/src/VorxAPIEngine.def -l ${VORX_MSVC_IMPORT_LIBRARY}
    DEPENDS ${PROJECT_SOURCE_DIR}/src/VorxAPIEngine.def
    COMMENT "Making the import library for Microsoft's linker")
  add_custom_target(vorx_msvc_import_library ALL DEPENDS ${VORX_MSVC_IMPORT_LIBRARY})
  install(FILES ${VORX_MSVC_IMPORT_LIBRARY} DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()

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
