# Installation layout and the Debian packages.
#
# `cmake --install` puts the programs, the desktop entry, the icon and the udev
# rule that lets the user at the seat open the instrument where Debian looks
# for them. CPack makes two packages of the same layout, one per install
# component: limerctl_<ver>_<arch>.deb (the command line, the udev rule, its
# manual page and completions: what a headless provisioning station needs)
# and limer-config_<ver>_<arch>.deb (the window, its desktop entry and icon),
# which depends on the first for the rule.

set(LIMER_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)

install(FILES ${LIMER_PACKAGING_DIR}/limer-config.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT limer-config)
install(FILES ${LIMER_PACKAGING_DIR}/limer-config.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT limer-config)
# udev reads <prefix>/lib/udev/rules.d, never the multiarch library dir.
install(FILES ${LIMER_PACKAGING_DIR}/70-limer.rules
        DESTINATION lib/udev/rules.d COMPONENT limerctl)

# Every Debian package carries its copyright and the (native) changelog.
set(LIMER_CHANGELOG_GZ ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(
  OUTPUT ${LIMER_CHANGELOG_GZ}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging
  COMMAND gzip -9n -c ${LIMER_PACKAGING_DIR}/changelog > ${LIMER_CHANGELOG_GZ}
  DEPENDS ${LIMER_PACKAGING_DIR}/changelog
  COMMENT "Compressing the changelog")
add_custom_target(limer-changelog ALL DEPENDS ${LIMER_CHANGELOG_GZ})
foreach(component limerctl limer-config)
  install(FILES ${LIMER_PACKAGING_DIR}/copyright ${LIMER_CHANGELOG_GZ}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${component} COMPONENT ${component})
endforeach()

# A bitmap beside the scalable icon for menus that do not draw SVG.
# ImageMagick hands SVG to rsvg-convert, so both must be there.
find_program(LIMER_CONVERT convert)
find_program(LIMER_RSVG_CONVERT rsvg-convert)
if(LIMER_CONVERT AND LIMER_RSVG_CONVERT)
  set(LIMER_ICON_PNG ${PROJECT_BINARY_DIR}/packaging/limer-config.png)
  add_custom_command(
    OUTPUT ${LIMER_ICON_PNG}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging
    COMMAND ${LIMER_CONVERT} -background none ${LIMER_PACKAGING_DIR}/limer-config.svg
            -resize 256x256 PNG32:${LIMER_ICON_PNG}
    DEPENDS ${LIMER_PACKAGING_DIR}/limer-config.svg
    COMMENT "Rendering the 256x256 application icon"
    VERBATIM)
  add_custom_target(limer-config-icon ALL DEPENDS ${LIMER_ICON_PNG})
  install(FILES ${LIMER_ICON_PNG}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps COMPONENT limer-config)
  if(TARGET packaging_tests)
    target_compile_definitions(packaging_tests PRIVATE LIMER_ICON_PNG="${LIMER_ICON_PNG}")
    add_dependencies(packaging_tests limer-config-icon)
  endif()
else()
  message(WARNING "ImageMagick convert or rsvg-convert not found: "
                  "the 256x256 icon is left out (scripts/install-deps.sh installs both)")
endif()

# The Debian packages.
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL limerctl limer-config)
set(CPACK_PACKAGE_NAME limer-config)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "LIMER")
set(CPACK_PACKAGE_CONTACT "limer-config developers <limer-config@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Libraries the programs link come from dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_STRIP_FILES ON)

find_program(LIMER_DPKG dpkg)
if(LIMER_DPKG)
  execute_process(COMMAND ${LIMER_DPKG} --print-architecture
                  OUTPUT_VARIABLE LIMER_DEB_ARCH OUTPUT_STRIP_TRAILING_WHITESPACE)
else()
  set(LIMER_DEB_ARCH amd64)
endif()
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${LIMER_DEB_ARCH})

# The first line of a description is the package's summary.
set(CPACK_DEBIAN_LIMERCTL_PACKAGE_NAME limerctl)
set(CPACK_DEBIAN_LIMERCTL_FILE_NAME "limerctl_${PROJECT_VERSION}_${LIMER_DEB_ARCH}.deb")
set(CPACK_COMPONENT_LIMERCTL_DESCRIPTION
  "Command-line configurator for ЛИМЕР USB data loggers
Reads and applies profiles of the settings of ЛИМЕР data loggers of
temperature, humidity and pressure over USB, sets their clocks and erases
their log memory, and runs a provisioning station that configures each
instrument as it is plugged in, keeping a CSV record. Needs no display.
Ships the udev rule that lets the user at the seat open the instrument
without root.")
set(CPACK_DEBIAN_LIMERCTL_PACKAGE_RECOMMENDS "udev")
set(CPACK_DEBIAN_LIMERCTL_PACKAGE_CONTROL_EXTRA
  ${LIMER_PACKAGING_DIR}/postinst
  ${LIMER_PACKAGING_DIR}/postrm)

set(CPACK_DEBIAN_LIMER-CONFIG_PACKAGE_NAME limer-config)
set(CPACK_DEBIAN_LIMER-CONFIG_FILE_NAME "limer-config_${PROJECT_VERSION}_${LIMER_DEB_ARCH}.deb")
set(CPACK_COMPONENT_LIMER-CONFIG_DESCRIPTION
  "Configurator for ЛИМЕР USB data loggers
Sets up ЛИМЕР data loggers of temperature, humidity and pressure over USB:
recording interval and channels, critical levels, the instrument's clock,
erasing the log memory and, for series 24 and above, the Wi-Fi module.
The window; the command line limerctl and the udev rule come with the
limerctl package.")
# The access rule is limerctl's; Qt's X11 platform plugin is loaded at run
# time, so shlibdeps cannot see it.
set(CPACK_DEBIAN_LIMER-CONFIG_PACKAGE_DEPENDS "limerctl (= ${PROJECT_VERSION}), qt6-qpa-plugins")

include(CPack)
