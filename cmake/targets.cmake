# The few kinds of target that the tree is made of. A folder's sources are the .cpp files in and
# below it; subfolders with a CMakeLists.txt of their own are targets of their own.

function(vorx_folder_sources out)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS *.cpp)
  file(GLOB_RECURSE nested */CMakeLists.txt)
  foreach(list_file IN LISTS nested)
    cmake_path(GET list_file PARENT_PATH folder)
    file(GLOB_RECURSE foreign ${folder}/*.cpp)
    list(REMOVE_ITEM sources ${foreign})
  endforeach()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# Adds every direct subfolder that has a CMakeLists.txt.
function(vorx_add_subfolders)
  file(GLOB list_files CONFIGURE_DEPENDS */CMakeLists.txt)
  foreach(list_file IN LISTS list_files)
    cmake_path(GET list_file PARENT_PATH folder)
    add_subdirectory(${folder})
  endforeach()
endfunction()

# The public headers, as an application sees them.
add_library(vorx_headers INTERFACE)
target_include_directories(vorx_headers INTERFACE
                           $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/src/core/include>)

# Includes are written from src/ ("foundation/files/pfile.h") or from the root ("modules/...",
# "tests/...").
add_library(vorx_includes INTERFACE)
target_include_directories(vorx_includes INTERFACE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR})
target_link_libraries(vorx_includes INTERFACE vorx_headers)
target_compile_definitions(vorx_includes INTERFACE VORX_CHAR16)

# vorx_add_support_layer(NAME [ABOVE LAYER] [SOURCES ...] [LIBRARIES ...]): a layer that lives in
# kelsupport, so that the engine and all modules share its code and its state. It uses LAYER, the
# layer directly below it, and through that all lower ones.
function(vorx_add_support_layer name)
  cmake_parse_arguments(ARG "" "ABOVE" "SOURCES;LIBRARIES" ${ARGN})
  if(NOT ARG_SOURCES)
    vorx_folder_sources(ARG_SOURCES)
  endif()
  add_library(${name} OBJECT ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC vorx_includes ${ARG_ABOVE} ${ARG_LIBRARIES})
  target_link_libraries(kelsupport PRIVATE ${name})
endfunction()

# vorx_add_engine_layer(NAME ABOVE LAYER [LIBRARIES ...]): a layer of VorxAPIEngine over LAYER, the
# engine layer directly below it or, for the lowest, kelsupport. Tests reach its insides through the
# static library vorx_engine.
function(vorx_add_engine_layer name)
  cmake_parse_arguments(ARG "" "ABOVE" "LIBRARIES" ${ARGN})
  if(NOT ARG_ABOVE)
    message(FATAL_ERROR "${name} must name the layer below it")
  endif()
  vorx_folder_sources(sources)
  add_library(${name} OBJECT ${sources})
  target_link_libraries(${name} PUBLIC ${ARG_ABOVE} ${ARG_LIBRARIES})
  target_link_libraries(VorxAPIEngine PRIVATE ${name})
  target_sources(vorx_engine PRIVATE $<TARGET_OBJECTS:${name}>)
endfunction()

# vorx_add_library(NAME [SOURCES ...] [LIBRARIES ...]): code that several modules link statically.
function(vorx_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
  if(NOT ARG_SOURCES)
    vorx_folder_sources(ARG_SOURCES)
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC kelsupport ${ARG_LIBRARIES})
endfunction()

# vorx_add_module(NAME EXPORTS ... [SOURCES ...] [LIBRARIES ...] [NO_INSTALL]): NAME.dll or NAME.so,
# loaded by name. EXPORTS are its extern "C" entry points; nothing else is visible.
function(vorx_add_module name)
  cmake_parse_arguments(ARG "NO_INSTALL" "" "EXPORTS;SOURCES;LIBRARIES" ${ARGN})
  if(NOT ARG_SOURCES)
    vorx_folder_sources(ARG_SOURCES)
  endif()
  add_library(${name} MODULE ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX "")
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} kelsupport)
  vorx_export_only(${name} ${ARG_EXPORTS})
  add_dependencies(vorx_runtime ${name})
  if(NOT ARG_NO_INSTALL)
    install(TARGETS ${name} LIBRARY DESTINATION ${VORX_INSTALL_DIR})
  endif()
endfunction()

# vorx_add_fs_driver(NAME [SOURCES ...] [LIBRARIES ...]): a file-system driver module. Its sources
# define fsdriver::kPlugin; the entry points are the same for all.
function(vorx_add_fs_driver name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
  if(NOT ARG_SOURCES)
    vorx_folder_sources(ARG_SOURCES)
  endif()
  vorx_add_module(${name}
                  EXPORTS VORX_PLUGIN_GetVersion VORX_PLUGIN_GetInterfaceVersion
                          VORX_PLUGIN_GetPluginType VORX_PLUGIN_GetPluginName
                          VorxFileSystemDriver_Create
                  SOURCES ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/modules/fsdriver/entry_points.cpp
                  LIBRARIES ${ARG_LIBRARIES} vorx_fsdriver)
endfunction()

# Limits what a shared library exports to the given symbols.
function(vorx_export_only target)
  if(WIN32)
    list(JOIN ARGN "\n" lines)
    set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}.def)
    file(CONFIGURE OUTPUT ${file} CONTENT "EXPORTS\n${lines}\n")
    target_sources(${target} PRIVATE ${file})
  else()
    list(TRANSFORM ARGN APPEND "\;\n" OUTPUT_VARIABLE lines)
    string(JOIN "" lines ${lines})
    set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}.map)
    file(CONFIGURE OUTPUT ${file} CONTENT "{\nglobal:\n${lines}local: *;\n};\n")
    target_link_options(${target} PRIVATE LINKER:--version-script=${file})
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${file})
    if(NOT VORX_SANITIZERS)
      target_link_options(${target} PRIVATE LINKER:--no-undefined)
    endif()
  endif()
endfunction()

# vorx_label_test(NAME LABEL): gives a test its label, and the time-out that fits the label:
#   quick   needs nothing but the build, and takes seconds natively;
#   judged  runs outside programs on what the engine wrote: xorriso, 7zz, udfinfo, fsck.fat, QEMU;
#   long    judged, and over many images, so that it takes half a minute or more.
# The time-outs leave room for sanitizers and for Wine, under which a quick test may take a minute.
function(vorx_label_test name label)
  set(timeout_quick 300)
  set(timeout_judged 600)
  set(timeout_long 1200)
  if(NOT DEFINED timeout_${label})
    message(FATAL_ERROR "test ${name} has label ${label}, not quick, judged or long")
  endif()
  set_tests_properties(${name} PROPERTIES LABELS ${label} TIMEOUT ${timeout_${label}})
endfunction()

# vorx_add_tests(NAME [THREADED] [LABEL quick|judged|long] [SOURCES ...] [LIBRARIES ...]): the
# GoogleTest program NAME_test, labelled quick unless said otherwise. THREADED programs also run
# under ThreadSanitizer.
function(vorx_add_tests name)
  cmake_parse_arguments(ARG "THREADED" "LABEL;LOCK" "SOURCES;LIBRARIES" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL quick)
  endif()
  if(VORX_SANITIZERS STREQUAL "thread" AND NOT ARG_THREADED)
    return()
  endif()
  if(NOT ARG_SOURCES)
    vorx_folder_sources(ARG_SOURCES)
  endif()
  add_executable(${name}_test ${ARG_SOURCES})
  target_link_libraries(${name}_test PRIVATE ${ARG_LIBRARIES} vorx_test_support)
  if(VORX_SANITIZERS MATCHES address)
    # Debian's libsoxr brings libgomp into kelaudioplug, and libgomp keeps an allocation of its
    # start for good: loaded by the test itself it stays, and is not lost when kelaudioplug goes.
    target_link_libraries(${name}_test PRIVATE -Wl,--push-state,--no-as-needed gomp
                                               -Wl,--pop-state)
  endif()
  target_compile_options(${name}_test PRIVATE -O0) # test code costs more to optimise than to run
  add_dependencies(${name}_test vorx_runtime)
  add_test(NAME ${name} COMMAND ${name}_test --gtest_brief=1 WORKING_DIRECTORY ${VORX_BIN_DIR})
  if(VORX_SANITIZERS STREQUAL "thread")
    set_tests_properties(${name} PROPERTIES ENVIRONMENT
                         "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/tsan.supp")
  endif()
  if(ARG_LOCK)
    # Tests that share something outside themselves, such as the library's folder, take turns.
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK ${ARG_LOCK})
  endif()
  vorx_label_test(${name} ${ARG_LABEL})
endfunction()

# Everything that the engine loads at run time: modules and data files.
add_custom_target(vorx_runtime)

# The engine finds its modules and data files in its own folder, so they are installed together.
if(WIN32)
  set(VORX_INSTALL_DIR ${CMAKE_INSTALL_BINDIR})
else()
  set(VORX_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/vorx)
endif()
