# The Debian package (`cpack -G DEB` in the build folder; tools/package-deb.sh runs it): what
# `cmake --install` installs, under /usr, as brontal_<version>_<arch>.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brontal)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Brontal Audio")
set(CPACK_PACKAGE_CONTACT "Brontal Audio <dev@brontal.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "guitar amplifier simulator: application, LV2 and VST3 plug-ins")
set(CPACK_PACKAGE_DESCRIPTION [=[Brontal plays a guitar through a simulated rig in real time: compressor,
boost, distortion, chorus and delay pedals, a noise gate, an input limiter,
a preamp modelled at four times the sample rate, ten speaker cabinets or an
impulse response of your own, a ten-band equaliser, a tone stack, master,
reverb and output level.

The same amplifier comes as a standalone application for JACK and ALSA, as
LV2 and VST3 plug-ins for audio workstations, and as brontal-render, which
runs it over recordings from the command line.]=])
# Installed with the final prefix and DESTDIR on the staging folder, so that the install script
# sees /usr and the desktop entry names /usr/bin/brontal, not the staging copy.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://brontal.invalid")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# Linked libraries come from dpkg-shlibdeps. The framework opens the rest with dlopen, unseen:
# it needs libX11 and libXext for any window; RandR (per-monitor area and scale), Xinerama (the
# monitors when RandR reports none) and Xcursor (colour cursors) only improve it, their calls
# return nothing when absent. Fonts are found through the folders /etc/fonts/fonts.conf names
# (fontconfig itself is not used), and the editor draws in "Arial", i.e. Liberation Sans or
# Arimo. JACK is optional: the app also plays through ALSA, and libjack alone starts no server.
# libXss (screensaver suspension) is left out: the app never suspends the screensaver.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libx11-6, libxext6, fontconfig-config, fonts-liberation2 | fonts-liberation | fonts-croscore")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "libxrandr2, libxinerama1, libxcursor1, libjack-jackd2-0 | libjack-0.125")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "jackd2, lv2-host")

include(CPack)
