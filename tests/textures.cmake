# Tests of textures/: pixel helpers, loading and the bank, hostile files through the fuzz
# target's decoding path, the fuzz targets themselves, and the web build's decoder against
# the desktop's.
gc_gtest(textures_pixels_test textures_pixels_test.cpp)
gc_gtest(textures_load_test textures_load_test.cpp)
# The build's own executable, whose data folder is the source tree's sprites/.
target_compile_definitions(textures_load_test PRIVATE GC_BINARY="$<TARGET_FILE:gridcaster>")
gc_gtest(textures_hostile_test textures_hostile_test.cpp fuzz/textures_input.cpp)

# Small BMP fixtures for the bad-input runs and the fuzzer's seed corpus.
add_executable(textures_bmpwrite textures_bmpwrite.cpp)
target_include_directories(textures_bmpwrite PRIVATE ${PROJECT_SOURCE_DIR})

# The texture decoding fuzz target, in its own clang build (the fuzz preset).
if(GC_FUZZ)
    add_subdirectory(fuzz)
endif()

# Our own texture decoder, the web build's, against the desktop's: every kind of BMP file
# through both, natively.
gc_gtest(textures_web_test textures_web_test.cpp fuzz/textures_both.cpp fuzz/textures_input.cpp)
# The kinds of BMP file through both decoders under valgrind's memcheck, run by `make check`
# (label valgrind): a texel from memory the file did not fill is a use of uninitialised
# memory once compared. Not in the sanitizer build, which valgrind cannot run.
if(NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
    add_test(NAME textures_web_valgrind
        COMMAND valgrind --error-exitcode=1 --track-origins=yes
            $<TARGET_FILE:textures_web_test> --gtest_filter=WebTexturesKinds.*)
    set_tests_properties(textures_web_valgrind PROPERTIES
        LABELS valgrind ENVIRONMENT "SDL_VIDEODRIVER=dummy")
endif()
