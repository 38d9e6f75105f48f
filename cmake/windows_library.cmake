# What colorune.dll has on Windows besides its code: a version resource, which
# Windows shows in the file's properties; and for the zip, colorune.lib, its
# import library in the format Microsoft's own tools write (made from
# exports.def), for programs linked by Microsoft's linker. MinGW's linker takes
# libcolorune.dll.a, which it writes as it links the DLL.
enable_language(RC)
configure_file(${PROJECT_SOURCE_DIR}/src/highlighter/colorune.rc.in ${PROJECT_BINARY_DIR}/colorune.rc @ONLY)
target_sources(colorune_shared PRIVATE ${PROJECT_BINARY_DIR}/colorune.rc)

if(COLORUNE_INSTALL)
  find_program(COLORUNE_DLLTOOL llvm-dlltool)
  if(NOT COLORUNE_DLLTOOL)
    message(FATAL_ERROR "The Windows build makes colorune.lib, the DLL's import library for Microsoft's linker, "
      "with llvm-dlltool: apt-get install llvm")
  endif()
  set(def ${PROJECT_SOURCE_DIR}/src/highlighter/exports.def)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/colorune.lib
    COMMAND ${COLORUNE_DLLTOOL} -m i386:x86-64 -d ${def} -l ${PROJECT_BINARY_DIR}/colorune.lib
    DEPENDS ${def} VERBATIM)
  add_custom_target(colorune_msvc_import_library ALL DEPENDS ${PROJECT_BINARY_DIR}/colorune.lib)
endif()
