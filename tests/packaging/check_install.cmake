# Installs the build under the /usr prefix into a scratch DESTDIR and checks
# that exactly the files a Debian system expects land there.
#   cmake -DBUILD_DIR=<build> -DDEST=<scratch dir> -P check_install.cmake

file(REMOVE_RECURSE ${DEST})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${DEST}
          ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${out}")
endif()

set(expected
  usr/bin/limer-config
  usr/bin/limerctl
  usr/bin/limer-virtual-instrument
  usr/share/man/man1/limerctl.1.gz
  usr/share/man/man1/limer-virtual-instrument.1.gz
  usr/lib/udev/rules.d/70-limer.rules
  usr/share/applications/limer-config.desktop
  usr/share/icons/hicolor/scalable/apps/limer-config.svg)
# The bitmap icon is made only where ImageMagick can render SVG.
if(EXISTS ${BUILD_DIR}/packaging/limer-config.png)
  list(APPEND expected usr/share/icons/hicolor/256x256/apps/limer-config.png)
endif()
list(SORT expected)

file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE ${DEST} ${DEST}/*)
list(SORT found)
if(NOT found STREQUAL expected)
  string(REPLACE ";" "\n  " e "${expected}")
  string(REPLACE ";" "\n  " f "${found}")
  message(FATAL_ERROR "installed files differ\nexpected:\n  ${e}\nfound:\n  ${f}")
endif()

foreach(program limer-config limerctl limer-virtual-instrument)
  execute_process(COMMAND test -x ${DEST}/usr/bin/${program} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "usr/bin/${program} is not executable")
  endif()
endforeach()
# The command-line program runs with no display at all.
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY QT_QPA_PLATFORM=
                        ${DEST}/usr/bin/limerctl --version
                RESULT_VARIABLE rc OUTPUT_VARIABLE version ERROR_VARIABLE version)
if(NOT rc EQUAL 0 OR version STREQUAL "")
  message(FATAL_ERROR "the installed limerctl --version failed (${rc}): ${version}")
endif()
execute_process(COMMAND gzip -dc ${DEST}/usr/share/man/man1/limerctl.1.gz
                RESULT_VARIABLE rc OUTPUT_VARIABLE manual)
if(NOT rc EQUAL 0 OR NOT manual MATCHES "\\.TH LIMERCTL 1")
  message(FATAL_ERROR "the installed manual page of limerctl is not readable roff")
endif()
file(READ ${DEST}/usr/lib/udev/rules.d/70-limer.rules rules)
if(NOT rules MATCHES "TAG\\+=\"uaccess\"")
  message(FATAL_ERROR "the installed udev rule is not ours")
endif()
message(STATUS "installed: ${found}")
