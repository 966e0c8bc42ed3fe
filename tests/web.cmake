# Tests of the web build's own code that run natively: its texture decoder (stb_image, from
# Debian's libstb-dev) against SDL's. Built where libstb-dev is installed (`make web` and
# `make check` install it). The browser test itself runs in `make check`.
set(GC_STB_DIR /usr/include/stb)
if(EXISTS ${GC_STB_DIR}/stb_image.h)
    gc_gtest(texture_web_test texture_web_test.cpp ${PROJECT_SOURCE_DIR}/textures/texture_web.cpp)
    target_include_directories(texture_web_test SYSTEM PRIVATE ${GC_STB_DIR})
else()
    message(STATUS "texture_web_test: left out, as libstb-dev is missing "
        "(scripts/install-deps web installs it)")
endif()
