# qv_library(<folder> [DEPS <libraries>...]): one static library per subsystem folder.
# Sources are every .cpp below the folder, so adding a file needs no edit here.
function(qv_library folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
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
endfunction()

# qv_test_suite(<folder> [DEPS <libraries>...]): one GoogleTest program per tests/<folder>.
function(qv_test_suite folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(test_${folder} ${sources})
  target_link_libraries(test_${folder} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock qv_test_support)
  target_include_directories(test_${folder} PRIVATE "${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(test_${folder}
    WORKING_DIRECTORY "${CMAKE_BINARY_DIR}"
    PROPERTIES ENVIRONMENT "ALSOFT_DRIVERS=null"
    DISCOVERY_TIMEOUT 60)
endfunction()
