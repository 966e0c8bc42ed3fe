# Installs the files made for the install prefix: the manual page, the menu entry and the
# software centre listing (which name the installed data folder), and the documents
# compressed as Debian compresses them (gzip -9n: no name, no time stamp). Run by
# `cmake --install` and by CPack, at install time, so the prefix is the one installed to.
set(data "${CMAKE_INSTALL_PREFIX}/${GC_DATADIR}")
set(CMAKE_INSTALL_FULL_DATADIR "${data}")
set(CMAKE_INSTALL_FULL_DOCDIR "${data}/doc/gridcaster")
set(out "${GC_BINARY_DIR}/installed")
# A changelog's trailer line needs an address, if only an empty one, which lintian then
# calls bogus: that tag is overridden, with the reason, only in that case.
set(GC_SIGNED "${GC_MAINTAINER}")
set(GC_NOADDRESS OFF)
if(NOT GC_SIGNED MATCHES "<[^>]*@[^>]*>$")
    string(APPEND GC_SIGNED " <>")
    set(GC_NOADDRESS ON)
endif()
file(REMOVE_RECURSE "${out}")
configure_file("${GC_SOURCE_DIR}/package/gridcaster.1.in" "${out}/gridcaster.1" @ONLY)
configure_file("${GC_SOURCE_DIR}/package/changelog.in" "${out}/changelog" @ONLY)
configure_file("${GC_SOURCE_DIR}/package/gridcaster.desktop.in" "${out}/gridcaster.desktop"
    @ONLY)
configure_file("${GC_SOURCE_DIR}/package/gridcaster.metainfo.xml.in"
    "${out}/org.gridcaster.gridcaster.metainfo.xml" @ONLY)
configure_file("${GC_SOURCE_DIR}/README.md" "${out}/README.md" COPYONLY)
foreach(file IN ITEMS gridcaster.1 changelog README.md)
    execute_process(COMMAND gzip -9n "${out}/${file}" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "gzip failed on ${out}/${file}")
    endif()
endforeach()

# A stripped install (CPack's, make install's) also drops the compilers' names, as Debian's
# own stripping does.
if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND objcopy --remove-section=.comment
        "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${GC_BINDIR}/gridcaster" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "objcopy failed on the installed viewer")
    endif()
endif()

file(INSTALL "${out}/gridcaster.1.gz" DESTINATION "${data}/man/man1")
file(INSTALL "${out}/README.md.gz" "${out}/changelog.gz" "${GC_SOURCE_DIR}/package/copyright"
    DESTINATION "${data}/doc/gridcaster")
file(INSTALL "${out}/gridcaster.desktop" DESTINATION "${data}/applications")
file(INSTALL "${out}/org.gridcaster.gridcaster.metainfo.xml" DESTINATION "${data}/metainfo")
# Lintian reads overrides from /usr only: the package's place.
if(GC_NOADDRESS AND CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    file(INSTALL "${GC_SOURCE_DIR}/package/lintian-overrides"
        DESTINATION "${data}/lintian/overrides" RENAME gridcaster)
endif()
foreach(size IN ITEMS 48 64 128 256)
    file(INSTALL "${GC_BINARY_DIR}/icons/${size}/gridcaster.png"
        DESTINATION "${data}/icons/hicolor/${size}x${size}/apps")
endforeach()
