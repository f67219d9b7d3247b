# Installs the build into a scratch prefix and plays a headless script with the installed program, run from
# another folder, so that only what the installed tree holds can make it pass.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX} RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "installing into ${PREFIX} ended with ${result}")
endif()
foreach(file bin/numbrook bin/numbrook-server bin/numbrook-check share/numbrook/resources/p1maths.json
             share/numbrook/resources/fonts/DroidSansFallbackFull.ttf share/numbrook/server-bank/1-M.json)
    if(NOT EXISTS ${PREFIX}/${file})
        message(FATAL_ERROR "the installed tree lacks ${file}")
    endif()
endforeach()
file(MAKE_DIRECTORY ${PREFIX}/run/documents)
execute_process(
    COMMAND ${PREFIX}/bin/numbrook --headless --epoch 1700000000 --server http://127.0.0.1:1
            --documents ${PREFIX}/run/documents --shots ${PREFIX}/run --script ${SCRIPT}
    WORKING_DIRECTORY ${PREFIX}/run
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the installed program ended with ${result}")
endif()
