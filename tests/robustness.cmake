# Tests of the robustness area: the long soak of the frame code, the texture decoding
# regressions, the bad-input runs of the real binary, and the fuzz target.

# Small BMP fixtures for the bad-input runs and the fuzzer's seed corpus.
add_executable(robust_bmpwrite robust_bmpwrite.cpp)
target_include_directories(robust_bmpwrite PRIVATE ${PROJECT_SOURCE_DIR})

# Leak checks: the sanitizer test preset turns them off, because the X11, EGL and GL libraries
# that SDL loads (and unloads again) for a real or offscreen window leak where no suppression
# can name them. The dummy-driver runs here load none of those, so they check leaks again.
set(ROBUST_LEAKCHECK "ASAN_OPTIONS=set:detect_leaks=1")

set(GC_SOAK_FRAMES 100000 CACHE STRING "Frames of the soak test")
add_executable(robust_soak robust_soak.cpp)
target_link_libraries(robust_soak PRIVATE gridcaster_testharness GTest::gtest_main)
target_compile_definitions(robust_soak PRIVATE GC_SOAK_FRAMES=${GC_SOAK_FRAMES})
gtest_discover_tests(robust_soak
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy" ENVIRONMENT_MODIFICATION "${ROBUST_LEAKCHECK}"
        TIMEOUT 900
    DISCOVERY_TIMEOUT 60)

# Hostile texture files through the fuzz target's decoding path.
gc_gtest(robust_texture_test robust_texture_test.cpp fuzz/texture_input.cpp)

# The bad-input runs of the real viewer, one test per case.
foreach(case IN ITEMS no-sprites empty garbage bm-garbage truncated-header truncated-pixels
        huge-header all-undecodable directory fifo dangling-link device-link looping-link
        no-permission read-only small-stack one-by-one
        palettised-8 bits-16 bits-32 rle-8 top-down odd-size stdout-full stdout-closed
        stdout-pipe-closed no-such-driver)
    gc_shelltest(robust_badinput.${case} robust_badinput.sh ${case} $<TARGET_FILE:robust_bmpwrite>)
    set_tests_properties(robust_badinput.${case} PROPERTIES
        ENVIRONMENT_MODIFICATION "${ROBUST_LEAKCHECK}")
endforeach()

# A short session of the real viewer under valgrind, run by `make check` (label valgrind),
# not by `make test`; not in the sanitizer build, whose binary valgrind cannot run.
if(NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
    gc_shelltest(robust_valgrind robust_valgrind.sh $<TARGET_FILE:robust_bmpwrite>)
    set_tests_properties(robust_valgrind PROPERTIES LABELS valgrind)
endif()

# The texture decoding fuzz target, in its own clang build (the fuzz preset).
if(GC_FUZZ)
    add_subdirectory(fuzz)
endif()
