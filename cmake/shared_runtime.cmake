# The DLLs need nothing beside them but each other and Windows' own libraries, so the C++ runtime
# is linked statically. A copy in each DLL would not do: each would have its own unwinder and its
# own idea of threads, and an exception (std::bad_alloc, say) could not pass from one DLL to
# another. So one DLL takes the whole runtime and exports it to the others.
function(vorx_share_runtime target)
  foreach(library stdc++ gcc_eh winpthread)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=lib${library}.a
                    OUTPUT_VARIABLE archive OUTPUT_STRIP_TRAILING_WHITESPACE)
    # The linker never exports from an archive that has a runtime library's name.
    set(copy ${CMAKE_CURRENT_BINARY_DIR}/shared_${library}.a)
    file(COPY_FILE ${archive} ${copy})
    if(library STREQUAL "stdc++")
      # Kept for programs of GCC 4's time; it alone wants winpthread as a DLL.
      execute_process(COMMAND ${CMAKE_AR} d ${copy} compatibility-condvar.o)
    endif()
    target_link_libraries(${target} PRIVATE $<LINK_LIBRARY:WHOLE_ARCHIVE,${copy}>)
  endforeach()
  target_link_options(${target} PRIVATE LINKER:--export-all-symbols)
  target_link_options(${target} INTERFACE -nodefaultlibs)
  target_link_libraries(${target} INTERFACE
                        -Wl,--start-group,-lmingw32,-lgcc,-lmoldname,-lmingwex,-lmsvcrt,--end-group)
  # Start-up code registers a binary's unwind tables through weak references, which alone would
  # not be resolved from an import library.
  target_link_options(${target} INTERFACE
                      LINKER:-u,___register_frame_info LINKER:-u,___deregister_frame_info)
endfunction()
