# Windows: the programs, the Qt libraries and plugins they load, the MinGW runtime, the manual,
# the command examples and the papers, all in one folder. CPack makes a portable zip and an
# installer from the same install rules:
#   cpack -G ZIP   -> vimbo-<version>-win64.zip
#   cpack -G NSIS  -> vimbo-<version>-win64-setup.exe
# scripts/windows-build.sh runs both.

# The window is a window program: no console opens beside it.
set_target_properties(vimbo PROPERTIES WIN32_EXECUTABLE ON)

# Everything a program loads at start, copied beside the programs in the build tree as well, so
# that a build runs (and its tests run) where it was made.
set(VIMBO_RUNTIME_DIR ${CMAKE_BINARY_DIR}/runtime)
file(MAKE_DIRECTORY ${VIMBO_RUNTIME_DIR})

# The MinGW runtime the compiler links against (libssp: the stack protector and fortify,
# windows-hardening.cmake); Debian's libstdc++ comes with its symbols.
set(VIMBO_MINGW_RUNTIME "")
foreach(name libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll libssp-0.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${name}
                  OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${found}" OR NOT EXISTS "${found}")
    find_file(found_${name} ${name}
              PATHS /usr/${TOOLCHAIN_PREFIX}/lib /usr/x86_64-w64-mingw32/lib
              NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
    set(found "${found_${name}}")
  endif()
  if(NOT EXISTS "${found}")
    message(FATAL_ERROR "MinGW runtime ${name} not found")
  endif()
  list(APPEND VIMBO_MINGW_RUNTIME ${found})
endforeach()
find_program(VIMBO_MINGW_STRIP NAMES x86_64-w64-mingw32-strip REQUIRED)

# Qt: the libraries, the Windows platform and the native style, from Qt's imported targets
# (the offscreen platform and QtTest go beside the programs in the build tree only: the tests
# use them).
set(qt_shipped "")
foreach(target Qt6::Core Qt6::Gui Qt6::Widgets Qt6::SerialPort
        Qt6::QWindowsIntegrationPlugin Qt6::QWindowsVistaStylePlugin)
  get_target_property(location ${target} LOCATION)
  list(APPEND qt_shipped ${location})
endforeach()
set(qt_build_only "")
foreach(target Qt6::Test Qt6::QOffscreenIntegrationPlugin)
  get_target_property(location ${target} LOCATION)
  list(APPEND qt_build_only ${location})
endforeach()

# Each DLL is stripped of its symbols into runtime/ (with its plugin folder), then copied
# beside the programs.
set(shipped "")
set(build_only "")
foreach(dll ${VIMBO_MINGW_RUNTIME} ${qt_shipped} ${qt_build_only})
  get_filename_component(name ${dll} NAME)
  get_filename_component(folder ${dll} DIRECTORY)
  get_filename_component(folder ${folder} NAME)
  if(folder STREQUAL "platforms" OR folder STREQUAL "styles")
    set(name ${folder}/${name})
  endif()
  add_custom_command(OUTPUT ${VIMBO_RUNTIME_DIR}/${name}
    COMMAND ${VIMBO_MINGW_STRIP} --strip-unneeded -o ${VIMBO_RUNTIME_DIR}/${name} ${dll}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${VIMBO_RUNTIME_DIR}/${name}
            ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${name}
    DEPENDS ${dll} VERBATIM)
  if(dll IN_LIST qt_build_only)
    list(APPEND build_only ${VIMBO_RUNTIME_DIR}/${name})
  else()
    list(APPEND shipped ${VIMBO_RUNTIME_DIR}/${name})
  endif()
endforeach()
file(MAKE_DIRECTORY ${VIMBO_RUNTIME_DIR}/platforms ${VIMBO_RUNTIME_DIR}/styles
     ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/platforms ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/styles)
add_custom_target(vimbo_windows_runtime ALL DEPENDS ${shipped} ${build_only})
foreach(file ${shipped})
  get_filename_component(folder ${file} DIRECTORY)
  get_filename_component(folder ${folder} NAME)
  if(folder STREQUAL "runtime")
    install(FILES ${file} DESTINATION ${VIMBO_BIN_DIR})
  else()
    install(FILES ${file} DESTINATION ${VIMBO_BIN_DIR}/${folder})
  endif()
endforeach()

# The papers, with Windows line ends so that Notepad shows them as lines.
configure_file(${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_BINARY_DIR}/papers/LICENSE.txt
               @ONLY NEWLINE_STYLE CRLF)
configure_file(${CMAKE_SOURCE_DIR}/CHANGELOG.md ${CMAKE_BINARY_DIR}/papers/CHANGELOG.txt
               @ONLY NEWLINE_STYLE CRLF)
configure_file(${CMAKE_SOURCE_DIR}/docs/windows-third-party.txt
               ${CMAKE_BINARY_DIR}/papers/THIRD-PARTY-NOTICES.txt @ONLY NEWLINE_STYLE CRLF)
set(VIMBO_PAPERS ${CMAKE_BINARY_DIR}/papers/LICENSE.txt ${CMAKE_BINARY_DIR}/papers/CHANGELOG.txt
                 ${CMAKE_BINARY_DIR}/papers/THIRD-PARTY-NOTICES.txt)
# Qt is used under the GNU LGPL version 3, which refers to the GNU GPL version 3.
foreach(license LGPL-3 GPL-3)
  if(EXISTS /usr/share/common-licenses/${license})
    configure_file(/usr/share/common-licenses/${license}
                   ${CMAKE_BINARY_DIR}/papers/${license}.txt @ONLY NEWLINE_STYLE CRLF)
    list(APPEND VIMBO_PAPERS ${CMAKE_BINARY_DIR}/papers/${license}.txt)
  endif()
endforeach()
install(FILES ${VIMBO_PAPERS} DESTINATION ${VIMBO_BIN_DIR})

set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_PACKAGE_NAME vimbo)
set(CPACK_PACKAGE_VENDOR "the VIMBO project authors")
set(CPACK_PACKAGE_CONTACT "the VIMBO project authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "service tool for the SMS controller board")
set(CPACK_PACKAGE_FILE_NAME vimbo-${PROJECT_VERSION}-win64)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_BINARY_DIR}/papers/LICENSE.txt)
set(CPACK_STRIP_FILES ON)

# The installer: C:\Vimbo\ by default, where "Read Infos" finds the manual first.
set(CPACK_PACKAGE_INSTALL_DIRECTORY Vimbo)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Vimbo)
set(CPACK_NSIS_INSTALL_ROOT "C:")
set(CPACK_NSIS_DISPLAY_NAME "VIMBO ${PROJECT_VERSION}")
set(CPACK_NSIS_PACKAGE_NAME "VIMBO")
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_MUI_FINISHPAGE_RUN vimbo.exe)
# Start menu: the window and the manual; the uninstaller gets its own entry from CPack.
set(CPACK_PACKAGE_EXECUTABLES vimbo "VIMBO")
set(CPACK_NSIS_MENU_LINKS vimbo_info.txt "VIMBO manual")
# A 64-bit installer: Debian's makensis builds a 32-bit one unless told the target, and
# CPack splits a target given as arguments; a wrapper script passes it whole.
set(VIMBO_MAKENSIS_WRAPPER ${CMAKE_BINARY_DIR}/makensis-amd64)
find_program(VIMBO_MAKENSIS makensis)
if(VIMBO_MAKENSIS)
  file(WRITE ${VIMBO_MAKENSIS_WRAPPER}
       "#!/bin/sh\nexec \"${VIMBO_MAKENSIS}\" \"-XTarget amd64-unicode\" \"$@\"\n")
  file(CHMOD ${VIMBO_MAKENSIS_WRAPPER} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
       GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(CPACK_NSIS_EXECUTABLE ${VIMBO_MAKENSIS_WRAPPER})
endif()
# The installer's own name ends in -setup; the zip keeps the plain name.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/cpack-per-generator.cmake)
file(WRITE ${CPACK_PROJECT_CONFIG_FILE}
     "if(CPACK_GENERATOR STREQUAL \"NSIS\")\n"
     "  set(CPACK_PACKAGE_FILE_NAME \"\${CPACK_PACKAGE_FILE_NAME}-setup\")\n"
     "endif()\n")

include(CPack)
