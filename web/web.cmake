# The web build: the viewer's sources compiled by Emscripten into gridcaster.js, .wasm and
# .data (the textures) beside the page web/index.html, all in the build folder.
# Debian's Emscripten runs its JavaScript tools with the first node on the PATH; a node that
# is not Debian's does not find the modules they need in /usr/share/nodejs, so the web
# preset names that folder in NODE_PATH (a no-op for Debian's own node).

# Debian's single-header image decoder (GC_STB_DIR), for the textures: see texture_web.h.
if(NOT EXISTS ${GC_STB_DIR}/stb_image.h)
    message(FATAL_ERROR "${GC_STB_DIR}/stb_image.h is missing: install the Debian package "
                        "libstb-dev (`make web` installs it)")
endif()

# The web's own sources: texture decoding without SDL, and a terminal that is never there.
add_executable(gridcaster ${GC_CORE_SOURCES} textures/texture_web.cpp app/terminal_web.cpp
    app/main.cpp)
target_include_directories(gridcaster PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_include_directories(gridcaster SYSTEM PRIVATE ${GC_STB_DIR})
# Emscripten's own SDL 1.2, in JavaScript, drawing into the page's canvas.
target_compile_options(gridcaster PRIVATE -sUSE_SDL=1)
target_link_options(gridcaster PRIVATE
    -sUSE_SDL=1
    # The frame loop sleeps in SDL_Delay as on the desktop: the browser runs in between.
    -sASYNCIFY
    # Returning from main ends the run, so the page learns of it (Module.onExit).
    -sEXIT_RUNTIME=1
    -sENVIRONMENT=web
    # A texture file is read whole before decoding; a large one needs more than the 16 MB
    # the program starts with.
    -sALLOW_MEMORY_GROWTH=1
    # The program reads sprites/wA.bmp ... from its working directory, as on the desktop.
    "--preload-file=${CMAKE_CURRENT_SOURCE_DIR}/sprites@sprites")
file(GLOB GC_SPRITES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/sprites/*)
set_target_properties(gridcaster PROPERTIES
    SUFFIX ".js"
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
    LINK_DEPENDS "${GC_SPRITES}")

add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/index.html
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/web/index.html
            ${CMAKE_BINARY_DIR}/index.html
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/web/index.html)
add_custom_target(gridcaster_page ALL DEPENDS ${CMAKE_BINARY_DIR}/index.html)
