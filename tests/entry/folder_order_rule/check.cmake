# Runs the build's folder-order rule in script mode: `cmake -DFOLDER=<folder> -DDEPS=<a,b> [-DTESTS=ON] -P
# check.cmake` (TESTS: the rule of a folder's tests). The order here is a small one of its own; the rule is the
# build's.
include("${CMAKE_CURRENT_LIST_DIR}/../../../cmake/QvLibrary.cmake")
set(QV_SUBSYSTEMS low middle high)
string(REPLACE "," ";" deps "${DEPS}")
if(TESTS)
  qv_check_folder_order(${FOLDER} OWN ${deps})
else()
  qv_check_folder_order(${FOLDER} ${deps})
endif()
message(STATUS "folder order kept")
