# Run by CPack before it builds the Debian package: its dependencies, from dpkg-shlibdeps
# over the viewer's executable, with the SDL 1.2 one naming the layer the viewer is built
# and tested on.
#
# dpkg-shlibdeps names libsdl1.2debian for libSDL-1.2.so.0, which apt would satisfy with the
# classic SDL 1.2 library; the viewer is built and tested on sdl12-compat, whose package
# libsdl1.2-compat-shim provides that library name. So that one dependency is replaced, and
# CPack's own dpkg-shlibdeps run, which could only add to the list, stays off.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()

find_program(GC_SHLIBDEPS dpkg-shlibdeps)
if(NOT GC_SHLIBDEPS)
    message(FATAL_ERROR "dpkg-shlibdeps is missing: install the Debian package dpkg-dev "
        "(scripts/install-deps package installs it)")
endif()
if(NOT EXISTS "${CPACK_GC_BINARY}")
    message(FATAL_ERROR "${CPACK_GC_BINARY} is missing: build the viewer first")
endif()

# dpkg-shlibdeps looks for debian/control under its working directory.
set(work "${CPACK_TOPLEVEL_DIRECTORY}/shlibdeps")
file(REMOVE_RECURSE "${work}")
file(WRITE "${work}/debian/control" "")
execute_process(COMMAND ${GC_SHLIBDEPS} -O "${CPACK_GC_BINARY}"
    WORKING_DIRECTORY "${work}"
    OUTPUT_VARIABLE found
    ERROR_VARIABLE errors
    RESULT_VARIABLE status
    OUTPUT_STRIP_TRAILING_WHITESPACE)
file(REMOVE_RECURSE "${work}")
if(NOT status EQUAL 0 OR NOT found MATCHES "^shlibs:Depends=")
    message(FATAL_ERROR "dpkg-shlibdeps failed on ${CPACK_GC_BINARY}: ${errors}")
endif()
string(REGEX REPLACE "^shlibs:Depends=" "" depends "${found}")

# The version of the layer the package is built with, without its Debian revision.
execute_process(COMMAND dpkg-query -W -f=\${Version} libsdl1.2-compat-shim
    OUTPUT_VARIABLE shim RESULT_VARIABLE status)
string(REGEX REPLACE "^([0-9]+:)?([^-]+).*$" "\\2" shim "${shim}")
if(NOT status EQUAL 0 OR shim STREQUAL "")
    message(FATAL_ERROR "libsdl1.2-compat-shim is not installed: the package names the "
        "version it is built with (scripts/install-deps run installs it)")
endif()
string(REGEX REPLACE "libsdl1\\.2debian( \\([^)]*\\))?" "libsdl1.2-compat-shim (>= ${shim})"
    replaced "${depends}")
if(replaced STREQUAL depends)
    message(FATAL_ERROR "dpkg-shlibdeps named no libsdl1.2debian dependency to replace: "
        "${depends}")
endif()
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${replaced}")
message(STATUS "Package dependencies: ${replaced}")
