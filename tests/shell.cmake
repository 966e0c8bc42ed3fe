# Tests of the application shell: the key table and run flag, the console and status line,
# the binary's console and exit statuses without a display, and a real window under Xvfb.
gc_gtest(smoke_test smoke_test.cpp)

gc_gtest(shell_events_test shell_events_test.cpp)
gc_gtest(shell_console_test shell_console_test.cpp)

gc_gtest(shell_program_test shell_program_test.cpp)
target_compile_definitions(shell_program_test PRIVATE GC_BINARY="$<TARGET_FILE:gridcaster>"
    GC_STATUS_LINE="${GC_STATUS_LINE}")
add_dependencies(shell_program_test gridcaster)

# Asks a window to close the way a window manager does (WM_DELETE_WINDOW).
add_executable(xclose xclose.cpp)
target_link_libraries(xclose PRIVATE PkgConfig::X11)

# Tells whether the X server draws a cursor at the pointer.
add_executable(xcursor xcursor.cpp)
target_link_libraries(xcursor PRIVATE PkgConfig::X11 PkgConfig::XFIXES)

gc_shelltest(shell_window_test with-xvfb.sh
    bash ${CMAKE_CURRENT_SOURCE_DIR}/shell_window_test.sh $<TARGET_FILE:xclose>
    $<TARGET_FILE:xcursor>)

# The light presentation by default, and the user's own render driver honoured.
gc_shelltest(shell_window_presentation window_presentation.sh)

# An 8-bit display: no window in either presentation, status 1 and SDL's error.
gc_shelltest(shell_window_8bit window_8bit.sh)

gc_shelltest(shell_lostdisplay_test with-xvfb.sh
    bash ${CMAKE_CURRENT_SOURCE_DIR}/shell_lostdisplay_test.sh)
