# Each layer sees only its own include root: a folder in the build tree holding one link to its part of the
# source tree. Engine code then cannot include "app/...", nor the app "tests/...": the compiler finds no such
# file, wherever the include stands.
set(NUMBROOK_INCLUDE_ROOTS ${CMAKE_BINARY_DIR}/include-roots)

# numbrook_include_root(<name> <folder>...): a root called <name> that shows the given top-level folders.
function(numbrook_include_root name)
    set(root ${NUMBROOK_INCLUDE_ROOTS}/${name})
    file(MAKE_DIRECTORY ${root})
    foreach(folder IN LISTS ARGN)
        # Made afresh at each configure, so that a moved source tree is followed.
        file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
    endforeach()
    set(NUMBROOK_INCLUDE_ROOT_${name} ${root} PARENT_SCOPE)
endfunction()

numbrook_include_root(engine engine)
numbrook_include_root(app app)
