# What the install puts where. On Windows, the zip's layout; elsewhere the usual
# one under the prefix (GNUInstallDirs), in three components, one for each
# Debian package: runtime (the shared library), development (what programs are
# built with) and program.

if(WIN32)
  # The program and the DLL side by side with the style sheet, the README and
  # the licence; the headers in include/, the import libraries in lib/
  # (libcolorune.dll.a for MinGW's linker, colorune.lib for Microsoft's).
  if(COLORUNE_PROGRAM)
    install(TARGETS colorune RUNTIME DESTINATION .)
  endif()
  install(TARGETS colorune_shared RUNTIME DESTINATION . ARCHIVE DESTINATION lib)
  install(FILES ${PROJECT_BINARY_DIR}/colorune.lib DESTINATION lib)
  install(FILES include/colorune.h DESTINATION include)
  install(FILES share/colorune.css README.md LICENSE DESTINATION .)
  return()
endif()

# The manual pages (compressed in the Debian packages), and for every function
# of the header a link to colorune.3, so that man 3 colorune_to_html finds it.
set(gz "")
if(COLORUNE_DEBIAN)
  set(gz .gz)
  set(compressed)
  foreach(page IN LISTS man_pages)
    add_custom_command(OUTPUT ${page}.gz COMMAND gzip -9nkf ${page} DEPENDS ${page} VERBATIM)
    list(APPEND compressed ${page}.gz)
  endforeach()
  add_custom_target(colorune_man_pages ALL DEPENDS ${compressed})
endif()
file(STRINGS ${PROJECT_SOURCE_DIR}/include/colorune.h declarations REGEX "^COLORUNE_API ")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/include/colorune.h)
set(links)
foreach(declaration IN LISTS declarations)
  string(REGEX MATCH "(colorune_[a-z0-9_]+)\\(" name "${declaration}")
  file(CREATE_LINK colorune.3${gz} ${man_dir}/man3/${CMAKE_MATCH_1}.3${gz} SYMBOLIC)
  list(APPEND links ${man_dir}/man3/${CMAKE_MATCH_1}.3${gz})
endforeach()
install(FILES ${man_dir}/man3/colorune.3${gz} ${links} DESTINATION ${CMAKE_INSTALL_MANDIR}/man3 COMPONENT development)

if(COLORUNE_PROGRAM)
  install(TARGETS colorune RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
  install(FILES ${man_dir}/man1/colorune.1${gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)
  install(FILES share/colorune.css README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT program)
endif()
if(NOT COLORUNE_DEBIAN)  # the packages' copyright files hold it
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT runtime)
endif()

# The library: the headers, the static and shared library, a pkg-config file
# and a CMake package (find_package(colorune CONFIG) gives colorune::colorune,
# the shared library, and colorune::colorune_static).
install(FILES include/colorune.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)
install(TARGETS colorune_shared colorune_static EXPORT colorune-targets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/colorune)
install(EXPORT colorune-targets NAMESPACE colorune:: DESTINATION ${package_dir} COMPONENT development)
include(CMakePackageConfigHelpers)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/colorune-config-version.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES cmake/colorune-config.cmake ${PROJECT_BINARY_DIR}/colorune-config-version.cmake
  DESTINATION ${package_dir} COMPONENT development)

# The pkg-config file's paths follow its prefix, which is the one the files are
# installed under (cmake --install --prefix), so it is written then.
foreach(dir IN ITEMS INCLUDEDIR LIBDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(pc_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(pc_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
set(pc_prefix "@install_prefix@")  # kept for the install
configure_file(cmake/colorune.pc.in ${PROJECT_BINARY_DIR}/pkgconfig/colorune.pc.in @ONLY)
install(CODE "
  set(install_prefix \"\${CMAKE_INSTALL_PREFIX}\")
  configure_file(${PROJECT_BINARY_DIR}/pkgconfig/colorune.pc.in ${PROJECT_BINARY_DIR}/pkgconfig/colorune.pc @ONLY)"
  COMPONENT development)
install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/colorune.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
  COMPONENT development)
