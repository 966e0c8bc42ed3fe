# The web build: the viewer's sources compiled by Emscripten into gridcaster.js, .wasm and
# .data (the textures), in the site folder build-web/site/ with the page (web/) and its list
# of files, and nothing else, and the web benchmark for node, outside it.
# Debian's Emscripten runs its JavaScript tools with the first node on the PATH; a node that
# is not Debian's does not find the modules they need in /usr/share/nodejs, so the web
# preset names that folder in NODE_PATH (a no-op for Debian's own node).

# WebAssembly SIMD (-msimd128) for all of the viewer's code: the tiles' portable vector types
# become 128-bit WebAssembly vectors, and the compiler vectorises some of the rays' and the
# depth buffer's code of its own accord. `make bench-web` measured the frame step at
# 0.52-0.68 of its time without; any one of those three files without SIMD made it slower.
# The pixels stay the same: a vector's arithmetic rounds each lane as the scalar operation
# does, and this target has no fused multiply-add. Every current browser runs it; the page
# says so where one does not (web/main.js).
set(GC_WEB_SIMD -msimd128)

# gc_web_program(TARGET MAIN SIMD): a program of the viewer's code for the web, TARGET.js and
# TARGET.wasm in the build folder, from the core's sources, the web's own (texture decoding
# without SDL, a terminal that is never there, and app/page.h: what the page reads of the
# viewer through Module.HEAPF32 and the other heap views, and the frame's end; the page's
# pause of the loop) and MAIN, the source with main(); compiled with WebAssembly SIMD if SIMD
# is ON. The link is the viewer's as far as the frame step is concerned, so that the
# benchmark times the code the page runs.
function(gc_web_program target main simd)
    add_executable(${target} ${GC_CORE_SOURCES} textures/texture_web.cpp app/terminal_web.cpp
        app/page.cpp app/pause_web.cpp ${main})
    target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    # Emscripten's own SDL 1.2, in JavaScript, drawing into the page's canvas.
    target_compile_options(${target} PRIVATE -sUSE_SDL=1)
    if(simd)
        target_compile_options(${target} PRIVATE ${GC_WEB_SIMD})
    endif()
    target_link_options(${target} PRIVATE
        -sUSE_SDL=1
        # The frame loop sleeps in SDL_Delay as on the desktop: the browser runs in between.
        -sASYNCIFY
        # A texture file is read whole before decoding; a large one needs more than the
        # 16 MB the program starts with.
        -sALLOW_MEMORY_GROWTH=1)
    set_target_properties(${target} PROPERTIES
        SUFFIX ".js"
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endfunction()

gc_web_program(gridcaster app/main.cpp ON)
target_link_options(gridcaster PRIVATE
    # Returning from main ends the run, so the page learns of it (Module.onExit).
    -sEXIT_RUNTIME=1
    -sENVIRONMENT=web
    # The program reads sprites/wA.bmp ... from its working directory, as on the desktop.
    "--preload-file=${CMAKE_CURRENT_SOURCE_DIR}/sprites@sprites")
file(GLOB GC_SPRITES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/sprites/*)
set_target_properties(gridcaster PROPERTIES LINK_DEPENDS "${GC_SPRITES}")

# The site: only what the page loads, so that serving the folder serves nothing of the build.
set(GC_SITE ${CMAKE_BINARY_DIR}/site)
set_target_properties(gridcaster PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${GC_SITE})
# The page: its markup, stylesheet and modules as they stand in web/, and the list of the
# files it loads with their sizes and sums (site.json), which it checks each one against.
set(GC_PAGE index.html page.css main.js files.js keys.js layout.js messages.js raymap.js
    explainer.js panel.js explain.js march.js selection.js trace.js)
list(TRANSFORM GC_PAGE PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/web/ OUTPUT_VARIABLE GC_PAGE_SOURCES)
list(TRANSFORM GC_PAGE PREPEND ${GC_SITE}/ OUTPUT_VARIABLE GC_PAGE_OUTPUTS)
string(REPLACE ";" "," GC_PAGE_NAMES "${GC_PAGE}")
add_custom_command(OUTPUT ${GC_SITE}/site.json ${GC_PAGE_OUTPUTS}
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_CURRENT_SOURCE_DIR}/web -DSITE=${GC_SITE}
            -DPAGE=${GC_PAGE_NAMES} -P ${CMAKE_CURRENT_SOURCE_DIR}/web/page.cmake
    DEPENDS gridcaster ${GC_PAGE_SOURCES} ${CMAKE_CURRENT_SOURCE_DIR}/web/page.cmake)
add_custom_target(gridcaster_page ALL DEPENDS ${GC_SITE}/site.json)

# The web benchmark (`make bench-web`, not built by `make web`): the frame step for node and
# a browser, once with SIMD as the viewer has it and once without, each a factory function
# of its own name, run side by side by bench/web_bench.js.
gc_web_program(gridcaster_webbench_simd bench/web_bench.cpp ON)
gc_web_program(gridcaster_webbench_scalar bench/web_bench.cpp OFF)
foreach(target gridcaster_webbench_simd gridcaster_webbench_scalar)
    set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
    target_link_options(${target} PRIVATE -sENVIRONMENT=node,web -sMODULARIZE=1
        -sEXPORT_NAME=${target} -sEXPORTED_RUNTIME_METHODS=UTF8ToString)
endforeach()
