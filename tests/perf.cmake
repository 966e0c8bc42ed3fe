# Tests of the perf area.
# The frame against the straightforward renderer kept in the test, bit for bit.
gc_gtest(perf_differential_test perf_differential_test.cpp)

# The same frames through the portable vector code that targets without SSE2 get: the
# viewer's modules built again with the SSE2 paths switched off.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64")
    get_target_property(GC_CORE_SOURCES gridcaster_core SOURCES)
    list(TRANSFORM GC_CORE_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/)
    add_library(gridcaster_core_portable STATIC ${GC_CORE_SOURCES})
    target_compile_options(gridcaster_core_portable PRIVATE -U__SSE2__)
    target_include_directories(gridcaster_core_portable PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(gridcaster_core_portable PUBLIC PkgConfig::SDL PkgConfig::TINFO)
    add_executable(perf_portable_test perf_differential_test.cpp harness.cpp)
    target_compile_definitions(perf_portable_test PRIVATE GC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    target_link_libraries(perf_portable_test PRIVATE gridcaster_core_portable GTest::gtest
        GTest::gtest_main)
    gtest_discover_tests(perf_portable_test
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        TEST_PREFIX "portable."
        PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy"
        DISCOVERY_TIMEOUT 60)
endif()
