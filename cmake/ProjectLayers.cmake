# project_layer(<target> <folder> [<dependency>...] [EXCLUDE <file>...])
# One static library per layer, made of every .cpp in its folder, so that adding a unit needs no
# edit here. Layers depend on the one below only.
function(project_layer target folder)
  cmake_parse_arguments(PL "" "" "EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  foreach(excluded IN LISTS PL_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/${folder}/${excluded})
  endforeach()
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/${folder})
    target_compile_options(${target} PRIVATE ${PRODUCT_WARNINGS})
    if(PL_UNPARSED_ARGUMENTS)
      target_link_libraries(${target} PUBLIC ${PL_UNPARSED_ARGUMENTS})
    endif()
  else()
    # A layer without units yet still passes its dependencies on.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR}/${folder})
    if(PL_UNPARSED_ARGUMENTS)
      target_link_libraries(${target} INTERFACE ${PL_UNPARSED_ARGUMENTS})
    endif()
  endif()
endfunction()

# project_test_suite(<area>): one test executable per area, made of tests/<area>/*.cpp and its
# resources tests/<area>/*.rc, every GoogleTest case registered with CTest when CTest runs (so the
# listing runs under the test run's Wine server, not at build time).
# SERIAL: the suite's cases share machine-wide state (the installation they seed) and must not
# run side by side.
# SERIAL_CASES <filter>: only the cases the GoogleTest filter names run alone (they change what
# every window of the desktop shows, such as its high-contrast mode); the others run side by side.
function(project_test_suite area)
  cmake_parse_arguments(PT "SERIAL" "SERIAL_CASES" "" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${area}/*.cpp)
  if(NOT sources)
    return()
  endif()
  # Resources the tests read as the program's own (form descriptions, pictures).
  file(GLOB resources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${area}/*.rc)
  # windres reports no dependencies: rebuild the resources when a description beside them changes.
  file(GLOB resource_inputs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${area}/*.form)
  if(resources)
    set_source_files_properties(${resources} PROPERTIES OBJECT_DEPENDS "${resource_inputs}")
  endif()
  list(APPEND sources ${resources})
  set(target test_${area})
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${PT_UNPARSED_ARGUMENTS} test_support)
  target_compile_options(${target} PRIVATE ${PROJECT_WARNINGS})
  # Window tests may wait minutes for the screen behind others (see tests/support/ScreenLock.h).
  set(properties TIMEOUT 330 LABELS ${area})
  if(PT_SERIAL)
    list(APPEND properties RUN_SERIAL TRUE)
  endif()
  if(PT_SERIAL_CASES)
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_FILTER "-${PT_SERIAL_CASES}"
                         WORKING_DIRECTORY ${CMAKE_BINARY_DIR} PROPERTIES ${properties})
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_FILTER "${PT_SERIAL_CASES}"
                         WORKING_DIRECTORY ${CMAKE_BINARY_DIR} PROPERTIES ${properties} RUN_SERIAL TRUE)
  else()
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         WORKING_DIRECTORY ${CMAKE_BINARY_DIR} PROPERTIES ${properties})
  endif()
endfunction()
