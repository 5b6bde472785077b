# The Debian package of the terminal edition, built by `bash scripts/package.sh` (which passes
# Debian's build flags and runs `cpack`). The package holds what the install() rules put in place,
# plus the files Debian asks of every package, added by package_staging.cmake.

set(VEKA_PACKAGE_MAINTAINER "VEKA developers <veka@example.org>"
    CACHE STRING "Name and address in the Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
# The one version there is: the project's, which `veka --version` prints too.
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${VEKA_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

# veka_<version>_<arch>.deb, the name Debian's own tools give.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VEKA_PACKAGE_MAINTAINER})
# Not "games": that section wants the program in /usr/games, and the learners are radio amateurs.
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The run-time dependencies are what dpkg-shlibdeps finds the binary linked to, never a list kept
# by hand that drifts from the build.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libX11 and libXi are opened at run time, only to see Alt held for the straight key on an X11
# desktop (libXi's key events spare a question to the X server a tick), so shlibdeps cannot see
# them and the program works without them. So is libpulse0, to keep the sound server's sink awake
# without starting the stream now and then.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libx11-6, libxi6, libpulse0")
# The synopsis is the project's description; this is the text below it.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "\
VEKA teaches the International Morse Code from the first dit and dah to all
46 symbols: letters, digits, punctuation, the error sign and the procedural
signs. It drills and times the student with random and text-file code tests
and a words-per-minute estimate, lets the student send from the keyboard or a
simulated straight key, and gives amateur-radio practice up to a simulated
short-wave receiver that plays generated conversations.

It runs in a terminal of at least 80 columns by 25 rows and plays its tones
through the default sound device.")

# Strips the program, compresses the manual page and adds the copyright, the README and the changelog in the staging
# folder, after the install() rules and before the package is made. Kept out of install() so that
# an install into a prefix stays a plain one.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/package_staging.cmake)
set(CPACK_VEKA_SOURCE_DIR ${CMAKE_SOURCE_DIR})
set(CPACK_VEKA_MANDIR ${CMAKE_INSTALL_MANDIR})
set(CPACK_VEKA_DOCDIR share/doc/${PROJECT_NAME})
set(CPACK_VEKA_STRIP ${CMAKE_STRIP})
set(CPACK_VEKA_BINDIR ${CMAKE_INSTALL_BINDIR})

include(CPack)
