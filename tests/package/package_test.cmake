# Installs the build, moves the installation, builds the examples against it and runs one.
function(run)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE output ERROR_VARIABLE output
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed:\n${output}")
  endif()
  set(output "${output}" PARENT_SCOPE)
endfunction()

set(prefix ${WORK}/moved)
file(REMOVE_RECURSE ${WORK})
run(${CMAKE_COMMAND} --install ${BUILD} --prefix ${WORK}/installed)
file(RENAME ${WORK}/installed ${prefix})

run(${CMAKE_COMMAND} -S ${SOURCE}/examples -B ${WORK}/examples -G ${GENERATOR}
    -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -DVorx_DIR=${prefix}/${LIBDIR}/cmake/Vorx
    -DCMAKE_RUNTIME_OUTPUT_DIRECTORY=${prefix}/bin)
run(${CMAKE_COMMAND} --build ${WORK}/examples)

set(ENV{XDG_DATA_HOME} ${WORK})
run(${EMULATOR} ${prefix}/bin/list_drives${SUFFIX})
if(NOT output MATCHES "-: Image Recorder[\r\n]+ +writes: CD-R CD-RW DVD-R")
  message(FATAL_ERROR "The image recorder is not listed:\n${output}")
endif()
file(REMOVE_RECURSE ${WORK})
