# Release builds are small by construction. Code is compiled for size (-Os), except the units whose
# loops run for every frame or every picture decoded at start-up (project_hot_sources), which keep
# the -O3 of a plain Release build: their loops are vectorised there, and the blur, for one, takes
# twice as long at -O2. Every function and datum gets a section of its own, so that the linker
# keeps only what something reaches (--gc-sections): unused parts of the libraries, the standard
# library's among them, stay out of the image. Link-time optimisation is left out: every test
# program links the libraries again and would repeat the whole program's code generation each time.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  foreach(lang C CXX)
    set(CMAKE_${lang}_FLAGS_RELEASE "-Os -DNDEBUG -ffunction-sections -fdata-sections")
  endforeach()
  add_link_options($<$<CONFIG:Release>:-Wl,--gc-sections>)
endif()

# Release builds compile the given sources (relative to the top of the tree) at Level instead of -Os.
function(project_sources_optimised Level)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    foreach(source IN LISTS ARGN)
      set_property(SOURCE ${CMAKE_SOURCE_DIR}/${source} APPEND PROPERTY COMPILE_OPTIONS $<$<CONFIG:Release>:${Level}>)
    endforeach()
  endif()
endfunction()

# Sources that keep the speed of -O3 in Release builds.
function(project_hot_sources)
  project_sources_optimised(-O3 ${ARGN})
endfunction()

# Sources whose code runs for every frame without loops over pixels (the controls' redraw): -O2,
# which keeps their speed at a fraction of the size -O3 costs.
function(project_frame_sources)
  project_sources_optimised(-O2 ${ARGN})
endfunction()

# The GNU linker's map of a Release link, beside the program: tools/image-parts.py reads what the
# image is made of from it.
function(project_link_map target)
  if(MINGW)
    target_link_options(${target} PRIVATE $<$<CONFIG:Release>:-Wl,-Map=${CMAKE_BINARY_DIR}/${target}.map>)
  endif()
endfunction()

# Sections placed in the file on page boundaries, as they lie in memory: the loader can then map
# the image and bring in only the pages the program touches. With the linker's default of 512-byte
# steps Wine's loader reads every section into memory of its own, so the whole image counts in the
# working set from the first instruction on. The padding costs a few KB of file.
function(project_page_aligned_image)
  if(MINGW)
    foreach(target IN LISTS ARGN)
      target_link_options(${target} PRIVATE $<$<CONFIG:Release>:-Wl,--file-alignment=4096>)
    endforeach()
  endif()
endfunction()
