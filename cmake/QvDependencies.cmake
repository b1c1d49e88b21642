# Third-party libraries, all from Debian packages (tools/setup-deps.sh installs them).
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

# Irrlicht 1.8: headers and library, no CMake package.
find_path(IRRLICHT_INCLUDE_DIR irrlicht.h PATH_SUFFIXES irrlicht REQUIRED)
find_library(IRRLICHT_LIBRARY Irrlicht REQUIRED)
add_library(qv_irrlicht INTERFACE)
target_include_directories(qv_irrlicht SYSTEM INTERFACE "${IRRLICHT_INCLUDE_DIR}")
target_link_libraries(qv_irrlicht INTERFACE "${IRRLICHT_LIBRARY}")
# Irrlicht's irrXML.h declares constructors as template-ids (xmlChar<T>()), which C++20 forbids and g++ 12
# rejects; every header that reaches it (IFileSystem.h, IGUIEnvironment.h, IXMLReader.h) fails to compile.
# A copy with plain constructor names is made in the build folder and included first in every C++ unit, so
# that its include guard keeps the installed one out.
file(READ "${IRRLICHT_INCLUDE_DIR}/irrXML.h" QV_IRR_XML)
string(REPLACE "xmlChar<T>(" "xmlChar(" QV_IRR_XML "${QV_IRR_XML}")
file(WRITE "${CMAKE_BINARY_DIR}/irrlicht_cxx20/irrXML.h.new" "${QV_IRR_XML}")
configure_file("${CMAKE_BINARY_DIR}/irrlicht_cxx20/irrXML.h.new" "${CMAKE_BINARY_DIR}/irrlicht_cxx20/irrXML.h"
               COPYONLY)
target_compile_options(qv_irrlicht INTERFACE
  "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${CMAKE_BINARY_DIR}/irrlicht_cxx20/irrXML.h>")

# AngelScript 2.35: the Debian build is compiled with AS_USE_NAMESPACE.
find_path(ANGELSCRIPT_INCLUDE_DIR angelscript.h PATH_SUFFIXES angelscript REQUIRED)
find_library(ANGELSCRIPT_LIBRARY angelscript REQUIRED)
add_library(qv_angelscript INTERFACE)
target_include_directories(qv_angelscript SYSTEM INTERFACE "${ANGELSCRIPT_INCLUDE_DIR}")
target_compile_definitions(qv_angelscript INTERFACE AS_USE_NAMESPACE)
target_link_libraries(qv_angelscript INTERFACE "${ANGELSCRIPT_LIBRARY}" Threads::Threads)
