# Installs the build under the /usr prefix into a scratch DESTDIR and checks
# that exactly the files a Debian system expects land there.
#   cmake -DBUILD_DIR=<build> -DDEST=<scratch dir> -P check_install.cmake

cmake_policy(SET CMP0057 NEW)  # if(IN_LIST)

# Installs one component (all when empty) under /usr into dir; the files.
function(install_into dir component out)
  file(REMOVE_RECURSE ${dir})
  set(only)
  if(component)
    set(only --component ${component})
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${dir}
            ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr ${only}
    RESULT_VARIABLE rc OUTPUT_VARIABLE log ERROR_VARIABLE log)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cmake --install ${only} failed:\n${log}")
  endif()
  file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE ${dir} ${dir}/*)
  list(SORT found)
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# What each package holds: a headless station installs limerctl alone.
set(limerctl_files
  usr/bin/limerctl
  usr/bin/limer-virtual-instrument
  usr/share/man/man1/limerctl.1.gz
  usr/share/man/man1/limer-virtual-instrument.1.gz
  usr/share/bash-completion/completions/limerctl
  usr/share/fish/vendor_completions.d/limerctl.fish
  usr/lib/udev/rules.d/70-limer.rules
  usr/share/doc/limerctl/copyright
  usr/share/doc/limerctl/changelog.gz)
set(window_files
  usr/bin/limer-config
  usr/share/applications/limer-config.desktop
  usr/share/icons/hicolor/scalable/apps/limer-config.svg
  usr/share/doc/limer-config/copyright
  usr/share/doc/limer-config/changelog.gz)
# The bitmap icon is made only where ImageMagick can render SVG.
if(EXISTS ${BUILD_DIR}/packaging/limer-config.png)
  list(APPEND window_files usr/share/icons/hicolor/256x256/apps/limer-config.png)
endif()

set(expected ${limerctl_files} ${window_files})
list(SORT expected)
install_into(${DEST} "" found)
if(NOT found STREQUAL expected)
  string(REPLACE ";" "\n  " e "${expected}")
  string(REPLACE ";" "\n  " f "${found}")
  message(FATAL_ERROR "installed files differ\nexpected:\n  ${e}\nfound:\n  ${f}")
endif()

foreach(component limerctl limer-config)
  install_into(${DEST}-${component} ${component} files)
  if(component STREQUAL limerctl)
    set(own ${limerctl_files})
    set(other ${window_files})
  else()
    set(own ${window_files})
    set(other ${limerctl_files})
  endif()
  foreach(f IN LISTS own)
    if(NOT f IN_LIST files)
      message(FATAL_ERROR "the ${component} component lacks ${f}")
    endif()
  endforeach()
  foreach(f IN LISTS other)
    if(f IN_LIST files)
      message(FATAL_ERROR "the ${component} component holds ${f}, which is the other package's")
    endif()
  endforeach()
  file(REMOVE_RECURSE ${DEST}-${component})
endforeach()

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
