# Tests of the source as a whole. The layers of the native code: a file of a layer cannot
# include a header of a layer above it, nor SDL's (but app/ and the desktop's texture
# decoder), and no two modules include each other, directly or round a longer loop.
set(GC_LAYER_ARGS "")
foreach(layer IN ITEMS world textures render app)
    list(APPEND GC_LAYER_ARGS
        "${layer}=$<JOIN:$<TARGET_PROPERTY:gridcaster_${layer},INCLUDE_DIRECTORIES>,:>")
endforeach()
add_test(NAME layers_test COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/layers_test.sh
    ${PROJECT_SOURCE_DIR} ${CMAKE_CXX_COMPILER} ${GC_LAYER_ARGS})

# The C++ files formatted by .clang-format, the shell scripts clean under shellcheck.
foreach(lint IN ITEMS format shell)
    add_test(NAME lint_${lint} COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/lint_test.sh ${lint}
        ${PROJECT_SOURCE_DIR})
    set_tests_properties(lint_${lint} PROPERTIES SKIP_RETURN_CODE 77)
endforeach()
