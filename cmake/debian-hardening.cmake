# Optimised builds are hardened as Debian builds its packages: the flags of dpkg-buildflags
# with every hardening feature (Debian 12 leaves bind-now off by default): fortify, stack
# protector, relro, bind-now; PIE is the compiler's default there. CMake does not read
# CPPFLAGS, so they (-D_FORTIFY_SOURCE=2) go into the C++ flags. Not in a sanitizer build,
# whose checks would meet fortify's, nor in a debug one (fortify needs the optimiser).
option(VIMBO_HARDEN "Build with Debian's hardening flags (dpkg-buildflags)" ON)
find_program(VIMBO_DPKG_BUILDFLAGS dpkg-buildflags)
set(VIMBO_HARDENED OFF)
if(VIMBO_HARDEN AND VIMBO_DPKG_BUILDFLAGS AND NOT VIMBO_SANITIZE
   AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              ${VIMBO_DPKG_BUILDFLAGS} --get ${kind}
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
      OUTPUT_VARIABLE VIMBO_DEB_${kind} OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  # The build type's own flags come later on the command line, so its optimisation stands.
  string(APPEND CMAKE_CXX_FLAGS " ${VIMBO_DEB_CPPFLAGS} ${VIMBO_DEB_CXXFLAGS}")
  string(APPEND CMAKE_EXE_LINKER_FLAGS " ${VIMBO_DEB_LDFLAGS}")
  string(APPEND CMAKE_SHARED_LINKER_FLAGS " ${VIMBO_DEB_LDFLAGS}")
  set(VIMBO_HARDENED ON)
  message(STATUS "Hardened: ${VIMBO_DEB_CPPFLAGS} ${VIMBO_DEB_CXXFLAGS} ${VIMBO_DEB_LDFLAGS}")
endif()
