# The browser build (Emscripten): the same engine and app with the web backend and host, linked against
# SDL2, SDL2_ttf, SDL2_image and FreeType built for the web by scripts/web.sh into NUMBROOK_WEB_LIBS.
# The site (index.html, numbrook.js, numbrook.wasm, numbrook.data) is written to NUMBROOK_SITE_DIR.
set(NUMBROOK_WEB_LIBS "${CMAKE_SOURCE_DIR}/build-web/libs" CACHE PATH "The libraries built for the web")
set(NUMBROOK_SITE_DIR "${CMAKE_SOURCE_DIR}/build-web/site" CACHE PATH "Where the site is written")
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_program(PYFTSUBSET pyftsubset REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

foreach(lib SDL2 SDL2_ttf SDL2_image freetype)
    if(NOT EXISTS "${NUMBROOK_WEB_LIBS}/lib/lib${lib}.a")
        message(FATAL_ERROR "lib${lib}.a is not in ${NUMBROOK_WEB_LIBS}/lib: build the libraries with scripts/web.sh --build")
    endif()
endforeach()

# Exceptions are caught in a few places (bad numbers, files): keep them working.
add_compile_options(-fexceptions -Wall -Wextra -Wpedantic)
add_link_options(-fexceptions)

add_library(numbrook_web_libs INTERFACE)
target_include_directories(numbrook_web_libs SYSTEM INTERFACE "${NUMBROOK_WEB_LIBS}/include/SDL2" "${NUMBROOK_WEB_LIBS}/include")
target_link_libraries(numbrook_web_libs INTERFACE
    "${NUMBROOK_WEB_LIBS}/lib/libSDL2_ttf.a" "${NUMBROOK_WEB_LIBS}/lib/libSDL2_image.a"
    "${NUMBROOK_WEB_LIBS}/lib/libfreetype.a" "${NUMBROOK_WEB_LIBS}/lib/libSDL2.a")

# The fonts come from the build machine's packages, outside Emscripten's own root.
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE NEVER)
include(cmake/Resources.cmake)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# The portable engine, the SDL backend's drawing and fonts, and the web backend and host; nothing that
# needs curl, a desktop window or headless play.
file(GLOB_RECURSE WEB_ENGINE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/engine/*.cpp)
list(REMOVE_ITEM WEB_ENGINE_SOURCES
    ${CMAKE_SOURCE_DIR}/engine/net/curl_http_client.cpp
    ${CMAKE_SOURCE_DIR}/engine/host/window_host.cpp
    ${CMAKE_SOURCE_DIR}/engine/host/harness.cpp
    ${CMAKE_SOURCE_DIR}/engine/host/script_runner.cpp
    ${CMAKE_SOURCE_DIR}/engine/backends/sdl/backend_factory.cpp)
add_library(numbrook_web_engine STATIC ${WEB_ENGINE_SOURCES})
target_include_directories(numbrook_web_engine PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(numbrook_web_engine PUBLIC numbrook_web_libs)

file(GLOB_RECURSE WEB_APP_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/*.cpp)
list(REMOVE_ITEM WEB_APP_SOURCES ${CMAKE_SOURCE_DIR}/app/entry.cpp)
add_library(numbrook_web_app STATIC ${WEB_APP_SOURCES})
target_link_libraries(numbrook_web_app PUBLIC numbrook_web_engine)
target_compile_definitions(numbrook_web_app PRIVATE NUMBROOK_SERVER_URL="${NUMBROOK_SERVER_URL}")

# The resources as the page gets them: the fallback font cut down to the characters the app's texts
# and question files use beyond the Latin fonts, with the full-width and CJK punctuation around them.
set(WEB_RESOURCES ${CMAKE_BINARY_DIR}/web-resources)
set(FONT_TEXT ${CMAKE_BINARY_DIR}/fallback-text.txt)
file(GLOB_RECURSE FONT_TEXT_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/app/*.cpp ${CMAKE_SOURCE_DIR}/app/*.h ${CMAKE_SOURCE_DIR}/engine/gui/*.cpp
    ${CMAKE_SOURCE_DIR}/resources/*.json ${CMAKE_SOURCE_DIR}/tools/server/bank/*.json)
add_custom_command(OUTPUT ${FONT_TEXT}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/cmake/font_text.py ${FONT_TEXT} ${FONT_TEXT_SOURCES}
    DEPENDS ${CMAKE_SOURCE_DIR}/cmake/font_text.py ${FONT_TEXT_SOURCES}
    COMMENT "Collecting the characters of the app's texts" VERBATIM)
set(WEB_STAMP ${CMAKE_BINARY_DIR}/web-resources.stamp)
add_custom_command(OUTPUT ${WEB_STAMP}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${WEB_RESOURCES}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${NUMBROOK_RESOURCES} ${WEB_RESOURCES}
    COMMAND ${PYFTSUBSET} ${NUMBROOK_RESOURCES}/fonts/DroidSansFallbackFull.ttf --text-file=${FONT_TEXT}
            --unicodes=U+3000-303F,U+FF00-FFEF --layout-features=* --no-hinting
            --output-file=${WEB_RESOURCES}/fonts/DroidSansFallbackFull.ttf
    COMMAND ${CMAKE_COMMAND} -E touch ${WEB_STAMP}
    DEPENDS numbrook_resources ${RESOURCE_OUTPUTS} ${FONT_TEXT}
    COMMENT "Preparing the site's resources" VERBATIM)
add_custom_target(numbrook_web_resources DEPENDS ${WEB_STAMP})

set(WEB_DIR ${CMAKE_SOURCE_DIR}/engine/backends/web)
add_executable(numbrook app/web_entry.cpp)
add_dependencies(numbrook numbrook_web_resources)
target_link_libraries(numbrook PRIVATE numbrook_web_app)
set_target_properties(numbrook PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${NUMBROOK_SITE_DIR}
    LINK_DEPENDS "${WEB_DIR}/numbrook_library.js;${WEB_DIR}/documents_pre.js;${WEB_STAMP}")
target_link_options(numbrook PRIVATE
    -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
    -sEXPORTED_FUNCTIONS=_main,_malloc,_free -lidbfs.js
    "SHELL:--js-library ${WEB_DIR}/numbrook_library.js"
    "SHELL:--pre-js ${WEB_DIR}/documents_pre.js"
    "SHELL:--preload-file ${WEB_RESOURCES}@/resources")

add_custom_command(OUTPUT ${NUMBROOK_SITE_DIR}/index.html
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/index.html ${NUMBROOK_SITE_DIR}/index.html
    DEPENDS ${CMAKE_SOURCE_DIR}/web/index.html
    COMMENT "Copying the page" VERBATIM)
add_custom_target(numbrook_site ALL DEPENDS numbrook ${NUMBROOK_SITE_DIR}/index.html)
