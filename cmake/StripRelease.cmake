# Release executables ship without a symbol table: it is most of an unstripped image (3 MB of the
# uninstaller, against 1.2 MB without it) and nothing reads it, the import-table check included
# (tools/delay-imports.py finds the delay-load descriptors in the image itself).
#
# project_strip_release(<target>...)
function(project_strip_release)
  foreach(target IN LISTS ARGN)
    if(MINGW)
      target_link_options(${target} PRIVATE $<$<CONFIG:Release,MinSizeRel>:-s>)
    endif()
  endforeach()
endfunction()
