# Compiles the public headers as a caller of Microsoft's ABI would, with clang and no standard
# library: each alone, the C++ ones against an older language, and a `delete` through each
# interface, which their protected destructors must refuse.
if(NOT EXISTS "${CLANG}")
  message(FATAL_ERROR "clang++ is needed to compile the headers for Microsoft's ABI (scripts/setup test)")
endif()
set(compile ${CLANG} --target=i686-pc-windows-msvc -ffreestanding -nostdlibinc -fsyntax-only -ferror-limit=0
            -Wall -Wextra -Werror -I${INCLUDE})

function(compile_with standard source)
  file(WRITE ${WORK}/header.cpp "${source}")
  execute_process(COMMAND ${compile} -std=${standard} ${WORK}/header.cpp ERROR_VARIABLE errors
                  RESULT_VARIABLE result)
  set(errors "${errors}" PARENT_SCOPE)
  set(result "${result}" PARENT_SCOPE)
endfunction()

file(MAKE_DIRECTORY ${WORK})
file(GLOB headers RELATIVE ${INCLUDE} ${INCLUDE}/vorx/*.h)
list(REMOVE_ITEM headers vorx/helpers.h) # the caller's helpers, over the standard library
set(interfaces "")
foreach(header ${headers})
  compile_with(c++17 "#include \"${header}\"\n")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${header} does not compile without a standard library:\n${errors}")
  endif()

  file(READ ${INCLUDE}/${header} text)
  if(NOT text MATCHES "#pragma once") # the C headers
    continue()
  endif()
  compile_with(c++14 "#include \"${header}\"\n")
  if(result EQUAL 0 OR NOT errors MATCHES "need C\\+\\+17")
    message(FATAL_ERROR "${header} does not say that it needs C++17:\n${errors}")
  endif()
  # Every class that is no template: `class Name` or `struct Name`, then a base or a body.
  string(REGEX REPLACE "template <[^>]*>[ \n]*(class|struct) [A-Za-z0-9_]+" "" text "${text}")
  string(REGEX MATCHALL "\n(class|struct) [A-Za-z0-9_]+ *(final)? *[:{]" found "${text}")
  foreach(match ${found})
    string(REGEX REPLACE "\n(class|struct) ([A-Za-z0-9_]+).*" "\\2" name "${match}")
    list(APPEND interfaces ${name})
  endforeach()
endforeach()

set(source "")
foreach(header ${headers})
  string(APPEND source "#include \"${header}\"\n")
endforeach()
string(APPEND source "using namespace vorx;\nusing namespace vorx::FileSystemContent;\n")
foreach(name ${interfaces})
  string(APPEND source "static_assert(!__is_polymorphic(${name}) || !__is_destructible(${name}), \"${name}\");\n")
endforeach()
compile_with(c++17 "${source}")
if(NOT result EQUAL 0)
  string(REGEX MATCHALL "\"[A-Za-z0-9_]+\"" public "${errors}")
  list(REMOVE_DUPLICATES public)
  message(FATAL_ERROR "These interfaces can be deleted: ${public}\n${errors}")
endif()
