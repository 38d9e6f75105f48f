# The Debian packages, made by cpack -G DEB in a build configured with
# -DCOLORUNE_DEBIAN=ON -DCMAKE_INSTALL_PREFIX=/usr: one for each component of
# the install, as Debian packages a library.
#   libcolorune1     runtime: the shared library, with its symbols and shlibs
#                    files and the ldconfig trigger
#   libcolorune-dev  development: the headers, the link, the static library,
#                    the pkg-config and CMake files, colorune.3 and its links
#   colorune         program: the program (linked with libcolorune1),
#                    colorune.1, the style sheet and the README
# Each holds the copyright file and the compressed changelog.

set(debian_dir ${CMAKE_CURRENT_LIST_DIR}/debian)
set(debian_out ${PROJECT_BINARY_DIR}/debian)

file(STRINGS ${debian_dir}/changelog latest LIMIT_COUNT 1)
if(NOT latest MATCHES "^colorune \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "cmake/debian/changelog needs an entry for ${PROJECT_VERSION} at its top")
endif()
configure_file(${debian_dir}/changelog ${debian_out}/changelog COPYONLY)
add_custom_command(OUTPUT ${debian_out}/changelog.gz COMMAND gzip -9nkf ${debian_out}/changelog
  DEPENDS ${debian_out}/changelog VERBATIM)
add_custom_target(colorune_debian_changelog ALL DEPENDS ${debian_out}/changelog.gz)

set(components runtime development program)
set(packages libcolorune1 libcolorune-dev colorune)
foreach(component package IN ZIP_LISTS components packages)
  string(TOUPPER ${component} COMPONENT)
  set(CPACK_DEBIAN_${COMPONENT}_PACKAGE_NAME ${package})
  install(FILES ${debian_dir}/copyright ${debian_out}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
endforeach()

# The symbols file, from the version nodes of exports.map: each name with the
# node's version as the first that has it.
file(READ ${PROJECT_SOURCE_DIR}/src/highlighter/exports.map map)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/highlighter/exports.map)
string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "" map "${map}")
string(REPLACE ";" " " map "${map}")  # not a list's separator
string(REGEX MATCHALL "COLORUNE_[0-9.]+ *{[^}]*}" nodes "${map}")
set(lines)
foreach(node IN LISTS nodes)
  string(REGEX MATCH "^COLORUNE_([0-9.]+)" version "${node}")
  set(version ${CMAKE_MATCH_1})
  string(REGEX REPLACE "local:.*" "" node "${node}")
  string(REGEX MATCHALL "colorune_[a-z0-9_]+" names "${node}")
  list(APPEND lines " COLORUNE_${version}@COLORUNE_${version} ${version}")
  foreach(name IN LISTS names)
    list(APPEND lines " ${name}@COLORUNE_${version} ${version}")
  endforeach()
endforeach()
list(SORT lines)
list(JOIN lines "\n" lines)
file(WRITE ${debian_out}/symbols
  "libcolorune.so.${PROJECT_VERSION_MAJOR} libcolorune1 #MINVER#\n* Build-Depends-Package: libcolorune-dev\n${lines}\n")

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${components})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE colorune)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")  # each package's description has its own first line
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# dpkg-shlibdeps finds libcolorune.so.1 for the program here, and leaves its
# package to the dependency below.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR})

set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA "${debian_out}/symbols;${debian_dir}/triggers")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "library that turns C and C++ source into highlighted HTML
libcolorune converts C or C++ source text, Shift_JIS or UTF-8, into an HTML
fragment with syntax highlighting, byte for byte as the program colorune
does, whatever the pieces the text comes in.

This package holds the shared library.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libcolorune1 (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "library that turns C and C++ source into highlighted HTML (development)
libcolorune converts C or C++ source text, Shift_JIS or UTF-8, into an HTML
fragment with syntax highlighting, byte for byte as the program colorune
does, whatever the pieces the text comes in.

This package holds what programs are built with: the header, the static
library, the pkg-config file, the CMake package and the manual page.")

set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_DEPENDS "libcolorune1 (>= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_PROGRAM_DESCRIPTION "turn a C or C++ source file into highlighted HTML
colorune converts one C or C++ source file, Shift_JIS or UTF-8, into an HTML
fragment with syntax highlighting for pasting into a web page, with the style
sheet its elements' classes take.")
