# Writes the site's page: web/index.html with the size and SHA-256 sum of each file it loads
# filled in, so that the page can tell a missing, cut-short or damaged file from the build's.
# Run by the build as cmake -DSOURCE=web/index.html -DSITE=build-web/site -P web/page.cmake.
set(files "")
foreach(name gridcaster.js gridcaster.wasm gridcaster.data)
    file(SIZE ${SITE}/${name} size)
    file(SHA256 ${SITE}/${name} sum)
    string(APPEND files "\n    \"${name}\": {size: ${size}, sha256: \"${sum}\"},")
endforeach()
file(READ ${SOURCE} page)
string(FIND "${page}" "@GC_SITE_FILES@" at)
if(at EQUAL -1)
    message(FATAL_ERROR "${SOURCE} has no @GC_SITE_FILES@ for the sizes and sums of its files")
endif()
string(REPLACE "@GC_SITE_FILES@" "{${files}\n  }" page "${page}")
file(WRITE ${SITE}/index.html "${page}")
