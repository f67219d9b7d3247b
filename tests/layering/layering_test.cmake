# Checks who includes what: the app's engine stays portable and its core stays at the bottom.
#   engine/ includes nothing of app/, tests/ or tools/;
#   engine/core/ includes nothing of the engine outside core/;
#   only engine/backends/sdl/ includes SDL, only engine/net/curl_http_client.cpp includes curl,
#   only engine/backends/espeak/espeak_synth.cpp includes espeak-ng.
set(faults)

file(GLOB_RECURSE engine_files RELATIVE ${SOURCE} ${SOURCE}/engine/*.h ${SOURCE}/engine/*.cpp)
foreach(file IN LISTS engine_files)
    file(STRINGS ${SOURCE}/${file} includes REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS includes)
        if(line MATCHES "\"(app|tests|tools)/")
            list(APPEND faults "${file}: ${line}")
        endif()
        if(file MATCHES "^engine/core/" AND line MATCHES "\"engine/" AND NOT line MATCHES "\"engine/core/")
            list(APPEND faults "${file}: ${line}")
        endif()
        if(NOT file MATCHES "^engine/backends/sdl/" AND line MATCHES "<SDL")
            list(APPEND faults "${file}: ${line}")
        endif()
        if(NOT file STREQUAL "engine/net/curl_http_client.cpp" AND line MATCHES "<curl/")
            list(APPEND faults "${file}: ${line}")
        endif()
        if(NOT file STREQUAL "engine/backends/espeak/espeak_synth.cpp" AND line MATCHES "<espeak")
            list(APPEND faults "${file}: ${line}")
        endif()
    endforeach()
endforeach()

file(GLOB_RECURSE app_files RELATIVE ${SOURCE} ${SOURCE}/app/*.h ${SOURCE}/app/*.cpp)
foreach(file IN LISTS app_files)
    file(STRINGS ${SOURCE}/${file} includes REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS includes)
        if(line MATCHES "<SDL|<curl/|<espeak|\"engine/backends/(sdl|null|espeak)/|\"(tests|tools)/")
            list(APPEND faults "${file}: ${line}")
        endif()
    endforeach()
endforeach()

if(faults)
    list(JOIN faults "\n  " text)
    message(FATAL_ERROR "includes across the layers:\n  ${text}")
endif()
