# Runs check-layers on a small tree with allowed and forbidden includes, and expects it to name
# exactly the forbidden ones: cmake -DCHECK=SCRIPT -DWORK=FOLDER -P check_layers_test.cmake
file(REMOVE_RECURSE ${WORK})

function(source path)
  set(text "")
  foreach(header IN LISTS ARGN)
    string(APPEND text "#include \"${header}\"\n")
  endforeach()
  file(WRITE ${WORK}/${path} "${text}")
endfunction()

source(src/core/allowed.cpp core/a.h foundation/b.h formats/c.h contracts/d.h vorx/vorx.h)
source(src/core/higher.cpp burn/a.h)
source(src/formats/higher.h contracts/a.h)
source(modules/udf/allowed.cpp modules/udf/a.h modules/mastering/iso9660/b.h modules/fsdriver/c.h
       formats/udf/d.h contracts/e.h platform/f.h vorx/vorx.h)
source(modules/udf/other_module.cpp modules/iso9660/a.h)
source(modules/fat/engine.h core/a.h)

execute_process(COMMAND ${CHECK} ${WORK} RESULT_VARIABLE result ERROR_VARIABLE faults)
string(CONCAT expected
       "src/core/higher.cpp must not include from burn/\n"
       "src/formats/higher.h must not include from contracts/\n"
       "modules/fat/engine.h must not include from core/\n"
       "modules/udf/other_module.cpp must not include from modules/iso9660/\n")
if(result EQUAL 0 OR NOT faults STREQUAL expected)
  message(FATAL_ERROR "check-layers answered ${result} with:\n${faults}\nexpected:\n${expected}")
endif()
