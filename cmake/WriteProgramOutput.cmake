# cmake -DPROGRAM=... -DARGUMENT=... -DOUTPUT=... -P WriteProgramOutput.cmake
# Runs PROGRAM ARGUMENT headless and writes what it prints to OUTPUT; the
# build renders kelvara-cli's manual page and shell completion this way.
set(ENV{QT_QPA_PLATFORM} offscreen)
execute_process(COMMAND ${PROGRAM} ${ARGUMENT} OUTPUT_FILE ${OUTPUT}.tmp RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE ${OUTPUT}.tmp)
  message(FATAL_ERROR "${PROGRAM} ${ARGUMENT} failed: ${result}")
endif()
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
