# Installation layout and the Debian package.
#
# `cmake --install` puts the program, its desktop entry, its icon and the udev
# rule that lets the user at the seat open the instrument where Debian looks
# for them; CPack turns the same layout into limer-config_<ver>_<arch>.deb.

set(LIMER_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)

install(FILES ${LIMER_PACKAGING_DIR}/limer-config.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${LIMER_PACKAGING_DIR}/limer-config.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# udev reads <prefix>/lib/udev/rules.d, never the multiarch library dir.
install(FILES ${LIMER_PACKAGING_DIR}/70-limer.rules
        DESTINATION lib/udev/rules.d)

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
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
  if(TARGET packaging_tests)
    target_compile_definitions(packaging_tests PRIVATE LIMER_ICON_PNG="${LIMER_ICON_PNG}")
    add_dependencies(packaging_tests limer-config-icon)
  endif()
else()
  message(WARNING "ImageMagick convert or rsvg-convert not found: "
                  "the 256x256 icon is left out (scripts/install-deps.sh installs both)")
endif()

# Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME limer-config)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "LIMER")
set(CPACK_PACKAGE_CONTACT "limer-config developers <limer-config@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Configurator for ЛИМЕР USB data loggers")
# The summary above becomes the first line of the Description field.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Sets up ЛИМЕР data loggers of temperature, humidity and pressure over USB:
recording interval and channels, critical levels, the instrument's clock,
erasing the log memory and, for series 24 and above, the Wi-Fi module.
Ships a udev rule that lets the user at the seat open the instrument
without root, and limerctl, which does the same from the command line:
profiles read from one instrument and applied to others, and a
provisioning station that configures each instrument as it is plugged in.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Libraries the program links come from dpkg-shlibdeps; Qt's X11 platform
# plugin is loaded at run time, so shlibdeps cannot see it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "udev")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${LIMER_PACKAGING_DIR}/postinst
  ${LIMER_PACKAGING_DIR}/postrm)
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
set(CPACK_DEBIAN_FILE_NAME "limer-config_${PROJECT_VERSION}_${LIMER_DEB_ARCH}.deb")

include(CPack)
