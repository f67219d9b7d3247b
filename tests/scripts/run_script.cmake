# Plays one headless script in a fresh documents folder, with a question server address where nothing
# listens (a script may name another). The script's first line may carry the options,
# as "# options: --device NAME ...".
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/documents)
file(STRINGS ${SCRIPT} first LIMIT_COUNT 1)
set(extra)
if(first MATCHES "^# options: (.*)$")
    separate_arguments(extra UNIX_COMMAND "${CMAKE_MATCH_1}")
endif()
execute_process(
    COMMAND ${PROGRAM} --headless --epoch 1700000000 --server http://127.0.0.1:1 --documents ${WORK}/documents
            --shots ${WORK} ${extra} --script ${SCRIPT}
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${SCRIPT} ended with ${result}")
endif()
