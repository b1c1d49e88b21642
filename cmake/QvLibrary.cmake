# qv_check_folder_order(<folder> [OWN] <dependencies>...): a library may depend only on the folders before its own
# in QV_SUBSYSTEMS (the folder order), a folder's tests (OWN) also on their own folder; anything else stops the
# configuration. Dependencies that are not subsystem libraries (third-party targets) are not checked.
function(qv_check_folder_order folder)
  cmake_parse_arguments(ARG "OWN" "" "" ${ARGN})
  list(FIND QV_SUBSYSTEMS "${folder}" own)
  if(own LESS 0)
    message(FATAL_ERROR "folder order: ${folder} is not a folder of the order (QV_SUBSYSTEMS)")
  endif()
  if(ARG_OWN)
    math(EXPR own "${own} + 1")
  endif()
  foreach(dep IN LISTS ARG_UNPARSED_ARGUMENTS)
    if(dep MATCHES "^qv_(.+)$")
      list(FIND QV_SUBSYSTEMS "${CMAKE_MATCH_1}" other)
      if(other GREATER_EQUAL own)
        message(FATAL_ERROR "folder order: ${folder} may not depend on ${dep}: "
                            "${CMAKE_MATCH_1} does not come before ${folder} in the folder order")
      endif()
    endif()
  endforeach()
endfunction()

# qv_library(<folder> [DEPS <libraries>...]): one static library per subsystem folder.
# Sources are every .cpp below the folder, so adding a file needs no edit here.
function(qv_library folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  qv_check_folder_order(${folder} ${ARG_DEPS})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  # A library holds no program entry: a folder's main.cpp goes into the executable.
  list(REMOVE_ITEM sources "${CMAKE_CURRENT_SOURCE_DIR}/main.cpp")
  if(NOT sources)
    # A folder whose code has not come yet still gives a library, so that dependants link.
    set(sources "${CMAKE_SOURCE_DIR}/cmake/empty.cpp")
  endif()
  add_library(qv_${folder} STATIC ${sources})
  target_include_directories(qv_${folder} PUBLIC "${CMAKE_SOURCE_DIR}")
  target_link_libraries(qv_${folder} PUBLIC ${ARG_DEPS})
  # The include check runs before any library compiles, so that an upward include stops a clean build at its start
  # rather than after the libraries below it have built. (qv_layers comes later, from tools/layers: CMake resolves the
  # name when it writes the build.)
  add_dependencies(qv_${folder} qv_layers)
endfunction()

# How long CTest lets one test case run before it kills it and reports a failure. A test's own waits end after a
# minute (tests/support/wait_until.h); this is the backstop for a wait that has no deadline, so that a hang costs one
# failed case, not the whole run. A suite whose single cases run longer gives its own (qv_test_suite TIMEOUT).
set(QV_TEST_TIMEOUT 300 CACHE STRING "Seconds CTest allows one test case")

# qv_test_program(<name> <sources> DEPS <libraries> [TIMEOUT <seconds>] [LOCK <resource>]): one GoogleTest program,
# its tests known to CTest, each with a time limit. With LOCK no two of its tests (nor any other test holding the same
# resource) run at once: for tests that take fixed ports.
function(qv_test_program name)
  cmake_parse_arguments(ARG "" "TIMEOUT;LOCK" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT ${QV_TEST_TIMEOUT})
  endif()
  set(lock)
  if(ARG_LOCK)
    set(lock RESOURCE_LOCK ${ARG_LOCK})
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock qv_test_support)
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(${name}
    WORKING_DIRECTORY "${CMAKE_BINARY_DIR}"
    PROPERTIES ENVIRONMENT "ALSOFT_DRIVERS=null" TIMEOUT ${ARG_TIMEOUT} ${lock}
    DISCOVERY_TIMEOUT 60)
endfunction()

# qv_test_suite(<folder> [DEPS <libraries>...] [TIMEOUT <seconds>] [LOCKED <name> <resource>]...): one GoogleTest
# program per tests/<folder>. A source in the folder's `alone/` becomes a program of its own (test_<folder>_<name>),
# for tests that need a process in which nothing else has run; LOCKED gives the tests of the alone program <name> a
# CTest resource lock. Sources in `programs/` are helper programs that the folder's CMakeLists builds itself.
function(qv_test_suite folder)
  cmake_parse_arguments(ARG "" "TIMEOUT" "DEPS;LOCKED" ${ARGN})
  qv_check_folder_order(${folder} OWN ${ARG_DEPS})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/programs/")
  file(GLOB alone CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/alone/*.cpp")
  if(alone)
    list(REMOVE_ITEM sources ${alone})
  endif()
  foreach(source IN LISTS alone)
    get_filename_component(name "${source}" NAME_WE)
    set(lock)
    list(FIND ARG_LOCKED "${name}" at)
    if(at GREATER_EQUAL 0)
      math(EXPR at "${at} + 1")
      list(GET ARG_LOCKED ${at} lock)
      set(lock LOCK ${lock})
    endif()
    qv_test_program(test_${folder}_${name} SOURCES "${source}" DEPS ${ARG_DEPS} TIMEOUT ${ARG_TIMEOUT} ${lock})
  endforeach()
  if(sources)
    qv_test_program(test_${folder} SOURCES ${sources} DEPS ${ARG_DEPS} TIMEOUT ${ARG_TIMEOUT})
  endif()
endfunction()
