# The app's resources in the build tree: the shipped files copied, every SVG under assets/ rasterised
# at 1x, 2x and 4x, and the bundled fonts copied from the system's font packages.
set(NUMBROOK_RESOURCES ${CMAKE_BINARY_DIR}/resources)
# Where the installed program finds them, relative to its own folder.
file(RELATIVE_PATH NUMBROOK_RESOURCES_FROM_BIN /${CMAKE_INSTALL_BINDIR} /${CMAKE_INSTALL_DATADIR}/numbrook/resources)
set(RESOURCE_OUTPUTS)

file(GLOB_RECURSE SHIPPED_FILES CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/resources ${CMAKE_SOURCE_DIR}/resources/*)
foreach(rel IN LISTS SHIPPED_FILES)
    set(out ${NUMBROOK_RESOURCES}/${rel})
    add_custom_command(OUTPUT ${out}
        COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/resources/${rel} ${out}
        DEPENDS ${CMAKE_SOURCE_DIR}/resources/${rel}
        COMMENT "Copying ${rel}" VERBATIM)
    list(APPEND RESOURCE_OUTPUTS ${out})
endforeach()

file(GLOB_RECURSE SVG_FILES CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/assets ${CMAKE_SOURCE_DIR}/assets/*.svg)
# assets/web/ holds the browser build's icons, drawn at their own sizes by cmake/Web.cmake.
list(FILTER SVG_FILES EXCLUDE REGEX "^web/")
foreach(rel IN LISTS SVG_FILES)
    string(REGEX REPLACE "\\.svg$" "" stem ${rel})
    get_filename_component(dir ${NUMBROOK_RESOURCES}/${stem} DIRECTORY)
    set(outs ${NUMBROOK_RESOURCES}/${stem}.png ${NUMBROOK_RESOURCES}/${stem}@2x.png ${NUMBROOK_RESOURCES}/${stem}@4x.png)
    # The browser build reads no PNG and has no OPTIPNG.
    set(refilter)
    if(OPTIPNG)
        foreach(out IN LISTS outs)
            list(APPEND refilter COMMAND ${OPTIPNG} -quiet -force -nx -f2 -zc9 -zm8 -zs0 ${out})
        endforeach()
    endif()
    add_custom_command(OUTPUT ${outs}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
        COMMAND ${RSVG_CONVERT} -z 1 -o ${NUMBROOK_RESOURCES}/${stem}.png ${CMAKE_SOURCE_DIR}/assets/${rel}
        COMMAND ${RSVG_CONVERT} -z 2 -o ${NUMBROOK_RESOURCES}/${stem}@2x.png ${CMAKE_SOURCE_DIR}/assets/${rel}
        COMMAND ${RSVG_CONVERT} -z 4 -o ${NUMBROOK_RESOURCES}/${stem}@4x.png ${CMAKE_SOURCE_DIR}/assets/${rel}
        ${refilter}
        DEPENDS ${CMAKE_SOURCE_DIR}/assets/${rel}
        COMMENT "Rasterising ${rel}" VERBATIM)
    list(APPEND RESOURCE_OUTPUTS ${outs})
endforeach()

# Debian's font packages: fonts-open-sans, fonts-roboto-unhinted, fonts-droid-fallback.
set(FONT_FILES
    OpenSans-Regular.ttf OpenSans-Bold.ttf
    Roboto-Light.ttf Roboto-Regular.ttf Roboto-Bold.ttf
    DroidSansFallbackFull.ttf)
foreach(font IN LISTS FONT_FILES)
    find_file(FONT_PATH_${font} ${font}
        PATHS /usr/share/fonts/truetype
        PATH_SUFFIXES open-sans roboto/unhinted/RobotoTTF roboto/unhinted roboto/hinted droid
        NO_DEFAULT_PATH REQUIRED)
    set(out ${NUMBROOK_RESOURCES}/fonts/${font})
    add_custom_command(OUTPUT ${out}
        COMMAND ${CMAKE_COMMAND} -E copy ${FONT_PATH_${font}} ${out}
        DEPENDS ${FONT_PATH_${font}}
        COMMENT "Bundling ${font}" VERBATIM)
    list(APPEND RESOURCE_OUTPUTS ${out})
endforeach()

add_custom_target(numbrook_resources ALL DEPENDS ${RESOURCE_OUTPUTS})

install(DIRECTORY ${NUMBROOK_RESOURCES}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/numbrook/resources)
