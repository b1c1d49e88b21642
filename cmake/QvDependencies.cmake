# Third-party libraries, all from Debian packages (tools/setup-deps.sh installs them).
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

# Irrlicht 1.8: headers and library, no CMake package.
find_path(IRRLICHT_INCLUDE_DIR irrlicht.h PATH_SUFFIXES irrlicht REQUIRED)
find_library(IRRLICHT_LIBRARY Irrlicht REQUIRED)
add_library(qv_irrlicht INTERFACE)
# irrXML.h spells its constructors `xmlChar<T>(...)`, which C++20 rejects, and every header that reaches the file
# system or the device includes it. The build compiles against a copy of the headers with that spelling
# corrected (copied again only when a header changes); <irrlicht/...> includes find the copy first as well.
set(QV_IRRLICHT_HEADERS "${CMAKE_BINARY_DIR}/irrlicht-headers")
file(GLOB irrlicht_headers "${IRRLICHT_INCLUDE_DIR}/*.h")
foreach(header IN LISTS irrlicht_headers)
  get_filename_component(name "${header}" NAME)
  if(name STREQUAL "irrXML.h")
    file(READ "${header}" text)
    string(REPLACE "xmlChar<T>(" "xmlChar(" text "${text}")
    file(WRITE "${QV_IRRLICHT_HEADERS}/irrXML.h.in" "${text}")
    configure_file("${QV_IRRLICHT_HEADERS}/irrXML.h.in" "${QV_IRRLICHT_HEADERS}/irrlicht/irrXML.h" COPYONLY)
  else()
    configure_file("${header}" "${QV_IRRLICHT_HEADERS}/irrlicht/${name}" COPYONLY)
  endif()
endforeach()
target_include_directories(qv_irrlicht SYSTEM INTERFACE "${QV_IRRLICHT_HEADERS}/irrlicht" "${QV_IRRLICHT_HEADERS}")
target_link_libraries(qv_irrlicht INTERFACE "${IRRLICHT_LIBRARY}")

# AngelScript 2.35: the Debian build is compiled with AS_USE_NAMESPACE.
find_path(ANGELSCRIPT_INCLUDE_DIR angelscript.h PATH_SUFFIXES angelscript REQUIRED)
find_library(ANGELSCRIPT_LIBRARY angelscript REQUIRED)
add_library(qv_angelscript INTERFACE)
target_include_directories(qv_angelscript SYSTEM INTERFACE "${ANGELSCRIPT_INCLUDE_DIR}")
target_compile_definitions(qv_angelscript INTERFACE AS_USE_NAMESPACE)
target_link_libraries(qv_angelscript INTERFACE "${ANGELSCRIPT_LIBRARY}" Threads::Threads)

# OpenAL Soft and libvorbisfile, linked normally (the audio library).
pkg_check_modules(QV_OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(QV_VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)

# ENet: the peer layer of network games (net/).
pkg_check_modules(QV_ENET REQUIRED IMPORTED_TARGET libenet)

# miniupnpc 2.2: a hosted game's port mapping on the local internet gateway (net/).
pkg_check_modules(QV_MINIUPNPC REQUIRED IMPORTED_TARGET miniupnpc)

# libircclient (no pkg-config file in Debian): the community chat's IRC session (net/).
find_path(IRCCLIENT_INCLUDE_DIR libircclient.h REQUIRED)
find_library(IRCCLIENT_LIBRARY ircclient REQUIRED)
add_library(qv_ircclient INTERFACE)
target_include_directories(qv_ircclient SYSTEM INTERFACE "${IRCCLIENT_INCLUDE_DIR}")
target_link_libraries(qv_ircclient INTERFACE "${IRCCLIENT_LIBRARY}")

# FreeType: the GUI's TrueType fonts.
pkg_check_modules(QV_FREETYPE REQUIRED IMPORTED_TARGET freetype2)
