# Writes the site's page: the markup, stylesheet and modules of web/ copied into the site
# folder, and site.json beside them, the size and SHA-256 sum of every file the page loads.
# Run by the build as cmake -DSOURCE=web -DSITE=build-web/site -DPAGE=index.html,page.css,...
# -P web/page.cmake, after the viewer's files are in the site folder.
string(REPLACE "," ";" PAGE "${PAGE}")
foreach(name ${PAGE})
    file(COPY_FILE ${SOURCE}/${name} ${SITE}/${name} ONLY_IF_DIFFERENT)
endforeach()
set(files "")
foreach(name gridcaster.js gridcaster.wasm gridcaster.data ${PAGE})
    if(name STREQUAL "index.html")
        continue()
    endif()
    file(SIZE ${SITE}/${name} size)
    file(SHA256 ${SITE}/${name} sum)
    if(NOT files STREQUAL "")
        string(APPEND files ",")
    endif()
    string(APPEND files "\n    \"${name}\": {\"size\": ${size}, \"sha256\": \"${sum}\"}")
endforeach()
file(WRITE ${SITE}/site.json.new "{\"files\": {${files}\n}}\n")
file(RENAME ${SITE}/site.json.new ${SITE}/site.json)
