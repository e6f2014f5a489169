# Installs the build, builds caller.cpp with clang for Microsoft's ABI and links it with
# lld-link against the installed VorxAPIEngine.lib, with no Microsoft SDK, and runs it under Wine.
# stdcall is its default, as with Microsoft's /Gz, and /safeseh is on.
function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${WORK} OUTPUT_VARIABLE output
                  ERROR_VARIABLE output RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed:\n${output}")
  endif()
endfunction()

foreach(tool CLANG LLD_LINK DLLTOOL MKFS_FAT MMD MCOPY MTYPE)
  if(NOT EXISTS "${${tool}}")
    message(FATAL_ERROR "${tool} is missing (scripts/setup test)")
  endif()
endforeach()

set(prefix ${WORK}/installed)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
run(${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix})

# The system's functions that the caller declares itself.
file(WRITE ${WORK}/kernel32.def "LIBRARY kernel32.dll\nEXPORTS\n  GetStdHandle@4\n  WriteFile@20\n  ExitProcess@4\n")
run(${DLLTOOL} -m i386 -k -d kernel32.def -l kernel32.lib)

run(${CLANG} --target=i686-pc-windows-msvc -std=c++17 -mrtd -ffreestanding -nostdlibinc
    -fno-exceptions -fno-rtti -fno-threadsafe-statics -Wall -Wextra -Werror
    -I${prefix}/${INCLUDEDIR} -c ${SOURCE} -o caller.obj)
set(caller ${prefix}/${RUNTIME_DIR}/msvc_caller.exe)
run(${LLD_LINK} /nologo /safeseh /nodefaultlib /entry:Start /subsystem:console /out:${caller}
    caller.obj ${prefix}/${LIBDIR}/VorxAPIEngine.lib kernel32.lib)

file(WRITE ${WORK}/content "moved\n")
run(${MKFS_FAT} -C fat.img 1440)
run(${MMD} -i fat.img ::A ::B)
run(${MCOPY} -i fat.img content ::A/F)

set(ENV{XDG_DATA_HOME} ${WORK})
execute_process(COMMAND ${EMULATOR} ${caller} WORKING_DIRECTORY ${WORK}
                OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT output MATCHES "passed")
  message(FATAL_ERROR "The caller answered ${result}:\n${output}\n${errors}")
endif()

# mtools judges the move.
execute_process(COMMAND ${MTYPE} -i fat.img ::B/G WORKING_DIRECTORY ${WORK} OUTPUT_VARIABLE moved
                RESULT_VARIABLE result)
execute_process(COMMAND ${MTYPE} -i fat.img ::A/F WORKING_DIRECTORY ${WORK} RESULT_VARIABLE left
                OUTPUT_QUIET ERROR_QUIET)
if(NOT result EQUAL 0 OR NOT moved STREQUAL "moved\n" OR left EQUAL 0)
  message(FATAL_ERROR "A/F did not become B/G: ${moved}")
endif()
file(REMOVE_RECURSE ${WORK})
