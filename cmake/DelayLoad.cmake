# Delay-loaded system DLLs.
#
# The uninstaller's copy in the temporary folder may run elevated, and a DLL that an attacker drops
# beside it must never be loaded. The loader resolves direct imports of the KnownDLLs from the system
# folder only; every other system DLL the program uses is delay-loaded instead, so that it is loaded
# on first use, after the entry point has restricted the search to the system folder
# (SetDefaultDllDirectories). Nothing may call such a DLL before that: no static initialiser draws,
# themes or queries the window manager.
#
# project_delay_load_libraries(<variable> <dll base name>...) sets <variable> to the libraries to
# link in place of the plain import libraries.

function(project_delay_load_libraries variable)
  set(libraries)
  if(MINGW)
    find_program(MINGW_NM NAMES ${TOOLCHAIN_PREFIX}-nm x86_64-w64-mingw32-nm REQUIRED)
    find_program(MINGW_DLLTOOL NAMES ${TOOLCHAIN_PREFIX}-dlltool x86_64-w64-mingw32-dlltool REQUIRED)
    set(folder ${CMAKE_BINARY_DIR}/delayload)
    file(MAKE_DIRECTORY ${folder})
    foreach(dll IN LISTS ARGN)
      find_library(import_library_${dll} NAMES lib${dll}.a REQUIRED NO_CACHE)
      set(delay_library ${folder}/lib${dll}_delay.a)
      # The import libraries of the cross compiler do not change between builds; the delay-load
      # libraries are made once per build tree, when the tree is configured.
      if(NOT EXISTS ${delay_library} OR ${import_library_${dll}} IS_NEWER_THAN ${delay_library})
        execute_process(COMMAND ${MINGW_NM} ${import_library_${dll}} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
        if(failed)
          message(FATAL_ERROR "cannot list the exports of ${import_library_${dll}}")
        endif()
        # Functions only: each export has its thunk (T name) and its import slot (I __imp_name).
        string(REGEX MATCHALL "[^\n]* T [^\n]*" thunks "${symbols}")
        string(REGEX MATCHALL "[^\n]* I __imp_[^\n]*" slots "${symbols}")
        set(thunk_names)
        foreach(line IN LISTS thunks)
          string(REGEX REPLACE ".* T " "" name "${line}")
          list(APPEND thunk_names ${name})
        endforeach()
        set(exports)
        foreach(line IN LISTS slots)
          string(REGEX REPLACE ".* I __imp_" "" name "${line}")
          if(name IN_LIST thunk_names)
            list(APPEND exports ${name})
          endif()
        endforeach()
        list(REMOVE_DUPLICATES exports)
        list(SORT exports)
        list(JOIN exports "\n" export_lines)
        file(WRITE ${folder}/${dll}.def "LIBRARY ${dll}.dll\nEXPORTS\n${export_lines}\n")
        execute_process(COMMAND ${MINGW_DLLTOOL} --def ${folder}/${dll}.def --dllname ${dll}.dll
                                --output-delaylib ${delay_library}
                        RESULT_VARIABLE failed)
        if(failed)
          message(FATAL_ERROR "cannot make the delay-load library for ${dll}.dll")
        endif()
      endif()
      list(APPEND libraries ${delay_library})
    endforeach()
    # The delay-load helper, which calls LoadLibrary on first use.
    list(APPEND libraries delayimp)
  elseif(MSVC)
    foreach(dll IN LISTS ARGN)
      list(APPEND libraries ${dll} "-DELAYLOAD:${dll}.dll")
    endforeach()
    list(APPEND libraries delayimp)
  else()
    set(libraries ${ARGN})
  endif()
  set(${variable} ${libraries} PARENT_SCOPE)
endfunction()
