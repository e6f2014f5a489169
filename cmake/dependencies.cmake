# TinyXML, the audio libraries and GoogleTest. scripts/setup installs them; nothing is downloaded
# here.

if(WIN32)
  set(TINYXML_SOURCE_DIR ${PROJECT_SOURCE_DIR}/build/deps/tinyxml CACHE PATH "TinyXML's sources")
  file(GLOB tinyxml_sources ${TINYXML_SOURCE_DIR}/tiny*.cpp)
  add_library(vorx_tinyxml STATIC ${tinyxml_sources})
  target_include_directories(vorx_tinyxml SYSTEM PUBLIC ${TINYXML_SOURCE_DIR})
  target_compile_definitions(vorx_tinyxml PUBLIC TIXML_USE_STL)
  target_compile_options(vorx_tinyxml PRIVATE -w)
else()
  find_library(TINYXML_LIBRARY tinyxml REQUIRED)
  add_library(vorx_tinyxml INTERFACE)
  target_link_libraries(vorx_tinyxml INTERFACE ${TINYXML_LIBRARY})
endif()

# libsndfile (WAV, AIFF), libmpg123 (MP3) and libsoxr (rate conversion), for kelaudioplug only.
# scripts/audio-libraries builds static libraries of them, in the versions of the Linux packages,
# into a cache that it names: all three for win32, so that kelaudioplug needs no DLL of theirs, and
# libmpg123 for Linux too, so that both targets decode MP3 alike. The rest are Debian's packages.
function(vorx_audio_library target package library header)
  cmake_parse_arguments(ARG "BUILT_ON_LINUX" "" "" ${ARGN})
  if(WIN32)
    set(built win32)
  elseif(ARG_BUILT_ON_LINUX)
    set(built linux)
  endif()
  if(built)
    execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/audio-libraries ${built} --prefix-of
                            ${package}
                    OUTPUT_VARIABLE prefix OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    if(NOT EXISTS ${prefix}/done)
      message(FATAL_ERROR "${package} for ${built} is missing from ${prefix}: run scripts/setup")
    endif()
    set(library_file ${prefix}/lib/lib${library}.a)
    set(include_dir ${prefix}/include)
  else()
    find_library(library_file ${library} REQUIRED)
    find_path(include_dir ${header} REQUIRED)
  endif()
  add_library(${target} INTERFACE)
  target_link_libraries(${target} INTERFACE ${library_file})
  target_include_directories(${target} SYSTEM INTERFACE ${include_dir})
  unset(library_file CACHE)
  unset(include_dir CACHE)
endfunction()
vorx_audio_library(vorx_sndfile libsndfile sndfile sndfile.h)
vorx_audio_library(vorx_mpg123 mpg123 mpg123 mpg123.h BUILT_ON_LINUX)
vorx_audio_library(vorx_soxr libsoxr soxr soxr.h)
if(WIN32)
  target_link_libraries(vorx_mpg123 INTERFACE shlwapi) # a part of Windows, for its path helpers
else()
  # Its names stay inside kelaudioplug: Debian's libsndfile loads Debian's libmpg123 beside it.
  target_link_libraries(vorx_mpg123 INTERFACE m)
  target_link_options(vorx_mpg123 INTERFACE -Wl,--exclude-libs,libmpg123.a)
endif()

# libavformat, libavcodec, libswscale, libswresample and libavutil, for the MPEG encoder plug-in
# only. For win32 scripts/video-libraries builds static libraries of them, in the version of the
# Linux packages, into a cache that it names, so that the plug-in needs no DLL of theirs.
add_library(vorx_ffmpeg INTERFACE)
set(ffmpeg_libraries avformat avcodec swscale swresample avutil)
if(WIN32)
  execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/video-libraries win32 --prefix-of
                  OUTPUT_VARIABLE prefix OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  if(NOT EXISTS ${prefix}/done)
    message(FATAL_ERROR "ffmpeg for win32 is missing from ${prefix}: run scripts/setup")
  endif()
  list(TRANSFORM ffmpeg_libraries PREPEND ${prefix}/lib/lib)
  list(TRANSFORM ffmpeg_libraries APPEND .a)
  # Their calls of the thread library go to the one that kelsupport carries for every module.
  target_link_libraries(vorx_ffmpeg INTERFACE ${ffmpeg_libraries} bcrypt
                        $<TARGET_LINKER_FILE:kelsupport>)
  target_include_directories(vorx_ffmpeg SYSTEM INTERFACE ${prefix}/include)
else()
  find_package(PkgConfig REQUIRED)
  list(TRANSFORM ffmpeg_libraries PREPEND lib OUTPUT_VARIABLE ffmpeg_packages)
  pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET ${ffmpeg_packages})
  target_link_libraries(vorx_ffmpeg INTERFACE PkgConfig::FFMPEG)
endif()

if(VORX_BUILD_TESTS)
  # Built from source so that it matches the target and the sanitizers.
  set(GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest's sources")
  set(gtest ${GOOGLETEST_SOURCE_DIR}/googletest)
  add_library(vorx_gtest STATIC ${gtest}/src/gtest-all.cc)
  target_include_directories(vorx_gtest SYSTEM PUBLIC ${gtest}/include PRIVATE ${gtest})
  target_compile_options(vorx_gtest PRIVATE -w)
endif()
