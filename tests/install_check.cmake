# Installs the build into a scratch prefix and checks the installed tree: the program and
# the simulator in bin/, the manual and the command examples under share/vimbo/ byte for
# byte ("Read Infos" and the examples list look there; the manual's title names VERSION),
# the desktop file and the icon, the license and the changelog (gzipped) under
# share/doc/vimbo/, the manual pages, and the demo script: it makes its folder and settings,
# starts the simulator beside the tool and stops it when the tool ends.
set(prefix "${BUILD_DIR}/install-check")
file(REMOVE_RECURSE "${prefix}")
file(GLOB EXAMPLES "${EXAMPLES_DIR}/*_cmd.txt")
if(NOT EXAMPLES)
  message(FATAL_ERROR "no example files in ${EXAMPLES_DIR}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "install failed: ${result}")
endif()

function(expect_same_file source installed)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${source}"
                          "${prefix}/${installed}" RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "${installed} is missing or differs from ${source}")
  endif()
endfunction()

foreach(path bin/vimbo bin/vimbo-cli bin/vimbo_sim bin/vimbo-demo share/man/man1/vimbo.1.gz
        share/man/man1/vimbo_sim.1.gz share/man/man1/vimbo-demo.1.gz)
  if(NOT EXISTS "${prefix}/${path}")
    message(FATAL_ERROR "no ${path} in the installed tree")
  endif()
endforeach()
file(READ "${SOURCE}" manual)
string(REPLACE "@PROJECT_VERSION@" "${VERSION}" manual "${manual}")
file(READ "${prefix}/share/vimbo/vimbo_info.txt" installed_manual)
if(NOT manual STREQUAL installed_manual OR NOT manual MATCHES "^VIMBO ${VERSION} - ")
  message(FATAL_ERROR "the installed manual is not ${SOURCE} with version ${VERSION}")
endif()
foreach(name ${EXAMPLES})
  get_filename_component(base ${name} NAME)
  expect_same_file("${name}" share/vimbo/examples/${base})
endforeach()
expect_same_file("${SOURCE_DIR}/app/vimbo.desktop" share/applications/vimbo.desktop)
expect_same_file("${SOURCE_DIR}/app/vimbo.png" share/icons/hicolor/32x32/apps/vimbo.png)
expect_same_file("${SOURCE_DIR}/LICENSE" share/doc/vimbo/copyright)
expect_same_file("${SOURCE_DIR}/app/vimbo-demo" bin/vimbo-demo)
# The changelog is CHANGELOG.md itself, compressed.
execute_process(COMMAND gzip -dc "${prefix}/share/doc/vimbo/changelog.gz"
                OUTPUT_FILE "${prefix}/changelog" RESULT_VARIABLE result)
expect_same_file("${SOURCE_DIR}/CHANGELOG.md" changelog)
file(READ "${prefix}/share/applications/vimbo.desktop" entry)
# From the menu the tool works in ~/VIMBO; the demo is the entry's second action. (Lines are
# looked for from their start in the text: a list would split those ending in ";".)
foreach(line "[Desktop Entry]" "Type=Application"
        "Exec=sh -c \"mkdir -p ~/VIMBO && cd ~/VIMBO && exec vimbo\"" "Icon=vimbo"
        "Terminal=false" "Actions=demo" "[Desktop Action demo]"
        "Name=VIMBO demo (simulated board)" "Exec=vimbo-demo")
  string(FIND "\n${entry}" "\n${line}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "the desktop file lacks ${line}")
  endif()
endforeach()
find_program(desktop_file_validate desktop-file-validate)
if(desktop_file_validate)
  execute_process(COMMAND "${desktop_file_validate}" "${prefix}/share/applications/vimbo.desktop"
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0 OR NOT out STREQUAL "")
    message(FATAL_ERROR "desktop-file-validate:\n${out}")
  endif()
endif()

# The demo with a stand-in for the window, which notes where it ran, whether the
# simulator's link was there, and its process group: the real script beside the real
# simulator, in a session of its own so that a simulator left running can be stopped.
set(demo_bin "${prefix}/demo-bin")
set(home "${prefix}/home")
set(note "${prefix}/window-note")
file(MAKE_DIRECTORY "${demo_bin}" "${home}")
file(COPY "${prefix}/bin/vimbo-demo" "${prefix}/bin/vimbo_sim" DESTINATION "${demo_bin}")
file(WRITE "${demo_bin}/vimbo" "#!/bin/sh
pwd >'${note}'
[ -L com1 ] && echo com1 >>'${note}'
ps -o pgid= -p $$ >'${note}-group'
exit 0
")
file(CHMOD "${demo_bin}/vimbo" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
function(run_demo)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env "HOME=${home}" timeout 20
                          setsid -w "${demo_bin}/vimbo-demo"
                  RESULT_VARIABLE result OUTPUT_FILE "${prefix}/demo-out"
                  ERROR_FILE "${prefix}/demo-err")
  file(READ "${prefix}/demo-err" err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "vimbo-demo ended with ${result}:\n${err}")
  endif()
endfunction()
run_demo()
file(READ "${note}" seen)
if(NOT seen STREQUAL "${home}/vimbo-demo\ncom1\n")
  message(FATAL_ERROR "the window ran with \"${seen}\", not in ~/vimbo-demo beside com1")
endif()
# Compared as hex: a text read would drop the CRs the tool's own file has.
file(READ "${home}/vimbo-demo/vimbo.set" settings HEX)
string(HEX "1    Last selected CommPort Number.\r\n9600    Last selected Baud Rate.\r\nM35    Last selected GSM Engine.\r\n" expected)
if(NOT settings STREQUAL expected)
  message(FATAL_ERROR "the demo's vimbo.set (hex): ${settings}")
endif()
# The simulator went with the window: it takes its link away when it stops.
foreach(i RANGE 50)
  if(NOT IS_SYMLINK "${home}/vimbo-demo/com1")
    break()
  endif()
  execute_process(COMMAND sleep 0.1)
endforeach()
if(IS_SYMLINK "${home}/vimbo-demo/com1")
  file(STRINGS "${note}-group" group)
  string(STRIP "${group}" group)
  if(group MATCHES "^[1-9][0-9]*$")
    execute_process(COMMAND kill -TERM -- -${group})
  endif()
  message(FATAL_ERROR "the demo's simulator still ran after the window ended")
endif()
# A user's own settings are kept.
file(WRITE "${home}/vimbo-demo/vimbo.set" "mine")
run_demo()
file(READ "${home}/vimbo-demo/vimbo.set" settings)
if(NOT settings STREQUAL "mine")
  message(FATAL_ERROR "the second demo changed the user's vimbo.set: ${settings}")
endif()
file(REMOVE_RECURSE "${prefix}")
