# The browser build (Emscripten). The libraries the engine links come from NUMBROOK_WEB_LIBS, where
# scripts/web.sh builds SDL2, SDL2_ttf, FreeType and zlib for the web, under the
# names the desktop build finds them by; the build is single-threaded, as a page is. numbrook_web_site() links the program
# and writes the site into NUMBROOK_SITE_DIR: index.html and sw.js, and every other file (the fonts too)
# named by its content.
set(NUMBROOK_WEB_LIBS "${CMAKE_SOURCE_DIR}/build-web/libs" CACHE PATH "The libraries built for the web")
set(NUMBROOK_SITE_DIR "${CMAKE_SOURCE_DIR}/build-web/site" CACHE PATH "Where the site is written")
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_program(PYFTSUBSET pyftsubset REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

foreach(lib SDL2 SDL2_ttf freetype z)
    if(NOT EXISTS "${NUMBROOK_WEB_LIBS}/lib/lib${lib}.a")
        message(FATAL_ERROR "lib${lib}.a is not in ${NUMBROOK_WEB_LIBS}/lib: build the libraries with scripts/web.sh --build")
    endif()
endforeach()

# A few places catch exceptions (numbers that do not parse, files): they must keep working. Built for
# size, with link-time optimisation across the app and the libraries; the link runs Binaryen's optimiser.
target_compile_options(numbrook_build_options INTERFACE -fwasm-exceptions -Oz -flto -fno-rtti)
# SDL's renderer needs no WebGL extension: none is switched on as a context is made, which takes a
# good part of the first frame's time on a slow phone.
target_link_options(numbrook_build_options INTERFACE -fwasm-exceptions -Oz -flto
    -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0 -sGL_SUPPORT_SIMPLE_ENABLE_EXTENSIONS=0)

add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
target_include_directories(PkgConfig::SDL2 SYSTEM INTERFACE "${NUMBROOK_WEB_LIBS}/include/SDL2")
target_link_libraries(PkgConfig::SDL2 INTERFACE
    "${NUMBROOK_WEB_LIBS}/lib/libSDL2_ttf.a"
    "${NUMBROOK_WEB_LIBS}/lib/libfreetype.a" "${NUMBROOK_WEB_LIBS}/lib/libSDL2.a" "${NUMBROOK_WEB_LIBS}/lib/libz.a")
# No PNG codec in the page (engine/backends/web/png_file_none.cpp): the target is there for the libraries
# that name it.
add_library(PkgConfig::PNG INTERFACE IMPORTED)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${NUMBROOK_WEB_LIBS}/include")
add_library(Threads::Threads INTERFACE IMPORTED)

# The fonts come from the build machine's packages, outside Emscripten's own root.
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE NEVER)
include(cmake/Resources.cmake)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# The resources as the page gets them. Its data package holds what every device needs: the shipped files
# and the pictures as SVG, which the browser draws at the size each device shows them (with the faces of
# their texts inside them). The fonts are files of the site beside it (WEB_FONT_FILES), fetched as a text
# needs them, cut down: the fallback font to the characters the app's texts and question files use, with the full-width
# forms and CJK punctuation; the Latin fonts to the scripts and symbols a question can be written in
# (Latin with Vietnamese, Greek, Cyrillic, punctuation, currency, arrows, mathematics) and whatever else the
# app's texts use. SDL_ttf lays out without OpenType's layout tables, so none are kept.
# Debian's fonttools lives with Debian's Python, whatever python3 comes first on the PATH.
find_program(FONTTOOLS_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
set(WEB_RESOURCES ${CMAKE_BINARY_DIR}/web-resources)
set(SITE_FONTS ${CMAKE_BINARY_DIR}/web-fonts)
set(LATIN_FONTS OpenSans-Regular OpenSans-Bold Roboto-Light Roboto-Regular Roboto-Bold)
set(WEB_FONT_FILES)
foreach(font IN LISTS LATIN_FONTS ITEMS DroidSansFallbackFull)
    list(APPEND WEB_FONT_FILES ${SITE_FONTS}/${font}.ttf)
endforeach()
set(FONT_TEXT ${CMAKE_BINARY_DIR}/font-text.txt)
set(LATIN_RANGES "U+0000-024F,U+0300-036F,U+0370-03FF,U+0400-04FF,U+1E00-1EFF,U+2000-206F,U+20A0-20CF,U+2100-214F,U+2190-21FF,U+2200-22FF,U+25A0-25FF")
set(SUBSET_LATIN_FONTS)
foreach(font IN LISTS LATIN_FONTS)
    list(APPEND SUBSET_LATIN_FONTS
        COMMAND ${PYFTSUBSET} ${NUMBROOK_RESOURCES}/fonts/${font}.ttf --text-file=${FONT_TEXT}
                --unicodes=${LATIN_RANGES} --layout-features= --no-hinting
                --output-file=${SITE_FONTS}/${font}.ttf)
endforeach()
set(WEB_PICTURES)
foreach(rel IN LISTS SVG_FILES)
    list(APPEND WEB_PICTURES
        COMMAND ${FONTTOOLS_PYTHON} ${CMAKE_SOURCE_DIR}/cmake/svg_fonts.py ${CMAKE_SOURCE_DIR}/assets/${rel}
                ${WEB_RESOURCES}/${rel} /usr/share/fonts/truetype/open-sans)
endforeach()

file(GLOB_RECURSE FONT_TEXT_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/app/*.cpp ${CMAKE_SOURCE_DIR}/app/*.h ${CMAKE_SOURCE_DIR}/engine/gui/*.cpp
    ${CMAKE_SOURCE_DIR}/resources/*.json ${CMAKE_SOURCE_DIR}/tools/server/bank/*.json)
add_custom_command(OUTPUT ${FONT_TEXT}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/cmake/font_text.py ${FONT_TEXT} ${FONT_TEXT_SOURCES}
    DEPENDS ${CMAKE_SOURCE_DIR}/cmake/font_text.py ${FONT_TEXT_SOURCES}
    COMMENT "Collecting the characters of the app's texts" VERBATIM)
set(WEB_STAMP ${CMAKE_BINARY_DIR}/web-resources.stamp)
list(TRANSFORM SVG_FILES PREPEND ${CMAKE_SOURCE_DIR}/assets/ OUTPUT_VARIABLE SVG_SOURCES)
add_custom_command(OUTPUT ${WEB_STAMP}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${WEB_RESOURCES} ${SITE_FONTS}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/resources ${WEB_RESOURCES}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/assets ${WEB_RESOURCES}
    # The installed app's icons are the site's files, not the program's.
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${WEB_RESOURCES}/web
    ${WEB_PICTURES}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${SITE_FONTS}
    COMMAND ${PYFTSUBSET} ${NUMBROOK_RESOURCES}/fonts/DroidSansFallbackFull.ttf --text-file=${FONT_TEXT}
            --unicodes=U+3000-303F,U+FF00-FFEF --layout-features= --no-hinting
            --output-file=${SITE_FONTS}/DroidSansFallbackFull.ttf
    ${SUBSET_LATIN_FONTS}
    COMMAND ${CMAKE_COMMAND} -E touch ${WEB_STAMP}
    DEPENDS numbrook_resources ${RESOURCE_OUTPUTS} ${FONT_TEXT} ${SVG_SOURCES} ${CMAKE_SOURCE_DIR}/cmake/svg_fonts.py
    COMMENT "Preparing the site's resources" VERBATIM)
add_custom_target(numbrook_web_resources DEPENDS ${WEB_STAMP})

# numbrook_web_site(<program>): links the program with the page's script library and the resources,
# and writes the site beside it.
function(numbrook_web_site target)
    set(web ${CMAKE_SOURCE_DIR}/engine/backends/web)
    add_dependencies(${target} numbrook_web_resources)
    # Linked beside the build; web_site.py writes the site from there, every file named by its content.
    set(linked ${CMAKE_BINARY_DIR}/web-linked)
    set_target_properties(${target} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${linked}
        LINK_DEPENDS "${web}/numbrook_library.js;${web}/access_mirror.js;${web}/documents_pre.js;${web}/pictures_pre.js;${WEB_STAMP}")
    target_link_options(${target} PRIVATE
        -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
        -sEXPORTED_FUNCTIONS=_main,_malloc,_free -lidbfs.js
        "SHELL:--js-library ${web}/numbrook_library.js"
        "SHELL:--js-library ${web}/access_mirror.js"
        "SHELL:--pre-js ${web}/documents_pre.js"
        "SHELL:--pre-js ${web}/pictures_pre.js"
        "SHELL:--preload-file ${WEB_RESOURCES}@/resources")

    # The icons of the installed app, drawn from assets/web/: the home screen's own mask cuts the
    # maskable one, and iOS rounds the touch icon itself, so both are drawn full bleed.
    set(icons ${CMAKE_BINARY_DIR}/web-icons)
    set(icon ${CMAKE_SOURCE_DIR}/assets/web/icon.svg)
    set(maskable ${CMAKE_SOURCE_DIR}/assets/web/icon_maskable.svg)
    set(icon_files ${icons}/icon-192.png ${icons}/icon-512.png ${icons}/icon-maskable-512.png
        ${icons}/apple-touch-icon.png)
    add_custom_command(OUTPUT ${icon_files}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${icons}
        COMMAND ${RSVG_CONVERT} -w 192 -h 192 -o ${icons}/icon-192.png ${icon}
        COMMAND ${RSVG_CONVERT} -w 512 -h 512 -o ${icons}/icon-512.png ${icon}
        COMMAND ${RSVG_CONVERT} -w 512 -h 512 -o ${icons}/icon-maskable-512.png ${maskable}
        COMMAND ${RSVG_CONVERT} -w 180 -h 180 -o ${icons}/apple-touch-icon.png ${maskable}
        DEPENDS ${icon} ${maskable}
        COMMENT "Drawing the app's icons" VERBATIM)

    set(icon_args)
    foreach(f IN LISTS icon_files)
        list(APPEND icon_args --icon ${f})
    endforeach()
    set(page_sources ${CMAKE_SOURCE_DIR}/web/index.html ${CMAKE_SOURCE_DIR}/web/page.js
        ${CMAKE_SOURCE_DIR}/web/sw.js ${CMAKE_SOURCE_DIR}/web/manifest.webmanifest)
    # The page and the worker are written last and every time, so they stand for the whole site.
    set(site_outputs ${NUMBROOK_SITE_DIR}/index.html ${NUMBROOK_SITE_DIR}/sw.js)
    add_custom_command(OUTPUT ${site_outputs}
        COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/cmake/web_site.py ${NUMBROOK_SITE_DIR} ${CMAKE_SOURCE_DIR}/web
                ${icon_args} ${linked}/numbrook.js ${linked}/numbrook.wasm ${linked}/numbrook.data ${WEB_FONT_FILES}
        DEPENDS ${target} ${WEB_STAMP} ${CMAKE_SOURCE_DIR}/cmake/web_site.py ${page_sources} ${icon_files}
        COMMENT "Writing the site" VERBATIM)
    add_custom_target(numbrook_site ALL DEPENDS ${site_outputs})
    # Last, a Brotli and a gzip copy beside every file, for the servers that send them.
    add_custom_command(TARGET numbrook_site POST_BUILD
        COMMAND ${CMAKE_COMMAND} -DSITE=${NUMBROOK_SITE_DIR} -P ${CMAKE_SOURCE_DIR}/cmake/compress_site.cmake
        COMMENT "Compressing the site" VERBATIM)
endfunction()
