# Compresses IN into OUT as Debian keeps its documents: best compression, neither the name nor
# the time stored, so that the same file gives the same bytes.
# Usage: cmake -DIN=FILE -DOUT=FILE.gz -P gzip.cmake
execute_process(COMMAND gzip -9 -n -c ${IN} OUTPUT_FILE ${OUT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    file(REMOVE ${OUT})
    message(FATAL_ERROR "gzip could not compress ${IN}")
endif()
