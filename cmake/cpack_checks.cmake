# Read by cpack for each package it makes: the Debian packages come only from a
# build configured for them, whose layout they need.
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_COLORUNE_DEBIAN)
  message(FATAL_ERROR "The Debian packages are made in a build of their own: "
    "cmake -S . -B build-deb -DCOLORUNE_DEBIAN=ON -DCMAKE_INSTALL_PREFIX=/usr -DBUILD_TESTING=OFF")
endif()
