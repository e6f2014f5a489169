# TinyXML and GoogleTest. scripts/setup installs both; nothing is downloaded here.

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

if(VORX_BUILD_TESTS)
  # Built from source so that it matches the target and the sanitizers.
  set(GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest's sources")
  set(gtest ${GOOGLETEST_SOURCE_DIR}/googletest)
  add_library(vorx_gtest STATIC ${gtest}/src/gtest-all.cc)
  target_include_directories(vorx_gtest SYSTEM PUBLIC ${gtest}/include PRIVATE ${gtest})
  target_compile_options(vorx_gtest PRIVATE -w)
endif()
