# Unit tests of the web page's logic, in node without a browser: the panel's words for a
# column's trace and the map's drawing of its ray.
find_program(GC_NODE node)
if(GC_NODE)
    add_test(NAME web_unit_test COMMAND ${GC_NODE} --test ${CMAKE_CURRENT_SOURCE_DIR}/web/)
else()
    message(STATUS "web_unit_test: left out, as node is missing")
endif()
