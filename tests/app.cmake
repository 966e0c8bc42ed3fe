# Tests of app/: the start-up and its frames, the key table and run flag, the console and
# status line, the binary's console and exit statuses without a display and on bad texture
# files, a session under valgrind, and a real window under Xvfb.
gc_gtest(app_startup_test app_startup_test.cpp)

gc_gtest(app_events_test app_events_test.cpp)
gc_gtest(app_console_test app_console_test.cpp)

gc_gtest(app_program_test app_program_test.cpp)
target_compile_definitions(app_program_test PRIVATE GC_BINARY="$<TARGET_FILE:gridcaster>"
    GC_STATUS_LINE="${GC_STATUS_LINE}")
add_dependencies(app_program_test gridcaster)

# The bad-input runs of the real viewer, one test per case.
foreach(case IN ITEMS no-sprites sprites-file installed-without-textures empty garbage
        bm-garbage truncated-header truncated-pixels
        huge-header all-undecodable directory fifo dangling-link device-link looping-link
        no-permission read-only small-stack one-by-one
        palettised-8 bits-16 bits-32 rle-8 top-down odd-size stdout-full stdout-closed
        stdout-pipe-closed stdin-closed stderr-closed no-such-driver)
    gc_shelltest(app_badinput.${case} app_badinput.sh ${case} $<TARGET_FILE:textures_bmpwrite>)
    set_tests_properties(app_badinput.${case} PROPERTIES
        ENVIRONMENT_MODIFICATION "${GC_LEAKCHECK}")
endforeach()

# --help, --version and the arguments it refuses.
gc_shelltest(app_options app_options.sh ${PROJECT_VERSION})

# The Debian package of `make package`, and one of a build that names a maintainer: lintian,
# their files and dependencies, the manual, the menu entry and the listing. Skipped where
# the checking tools are missing.
gc_shelltest(app_package app_package.sh)
set_tests_properties(app_package PROPERTIES SKIP_RETURN_CODE 77)

# A short session of the real viewer under valgrind, run by `make check` (label valgrind),
# not by `make test`; not in the sanitizer build, whose binary valgrind cannot run.
if(NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
    gc_shelltest(app_valgrind app_valgrind.sh $<TARGET_FILE:textures_bmpwrite>)
    set_tests_properties(app_valgrind PROPERTIES LABELS valgrind)
endif()

# Asks a window to close the way a window manager does (WM_DELETE_WINDOW).
add_executable(xclose xclose.cpp)
target_link_libraries(xclose PRIVATE PkgConfig::X11)

# Tells whether the X server draws a cursor at the pointer.
add_executable(xcursor xcursor.cpp)
target_link_libraries(xcursor PRIVATE PkgConfig::X11 PkgConfig::XFIXES)

gc_shelltest(app_window_test with-xvfb.sh
    bash ${CMAKE_CURRENT_SOURCE_DIR}/app_window_test.sh $<TARGET_FILE:xclose>
    $<TARGET_FILE:xcursor>)

# The light presentation by default, and each of the user's two presentation variables
# honoured on its own.
gc_shelltest(app_window_presentation app_window_presentation.sh)

# An 8-bit display: no window in either presentation, status 1 and SDL's error.
gc_shelltest(app_window_8bit app_window_8bit.sh)

# Standard input or error closed at start, on a real display.
gc_shelltest(app_window_closedfds with-xvfb.sh
    bash ${CMAKE_CURRENT_SOURCE_DIR}/app_window_closedfds.sh)

gc_shelltest(app_lostdisplay_test with-xvfb.sh
    bash ${CMAKE_CURRENT_SOURCE_DIR}/app_lostdisplay_test.sh)

# The real window against the first frame drawn in-process, written as a PPM by frame_dump.
add_executable(frame_dump frame_dump.cpp)
target_link_libraries(frame_dump PRIVATE gridcaster_testharness)
gc_shelltest(app_window_frame app_window_frame.sh $<TARGET_FILE:frame_dump>)
# The same in a window doubled by the SDL 1.2 layer's scaling (make run SCALE=2) on a screen
# it fits; then SCALE=5 on that screen, lowered to 2 with one line.
gc_shelltest(app_window_frame_scaled app_window_frame.sh $<TARGET_FILE:frame_dump> 2 1024x768)
gc_shelltest(app_window_frame_fitted app_window_frame.sh $<TARGET_FILE:frame_dump> 5 1024x768)
# Started from an empty folder, and installed into a prefix that was then moved, from /: the
# same frame from the same textures, found beside the executable.
gc_shelltest(app_window_frame_elsewhere app_window_frame.sh $<TARGET_FILE:frame_dump> 1 1280x1024
    elsewhere)
gc_shelltest(app_window_frame_installed app_window_frame.sh $<TARGET_FILE:frame_dump> 1 1280x1024
    installed)
