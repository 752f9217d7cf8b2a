# Runs the planted-leak program under LeakSanitizer with the project's suppressions:
# the leaking run must fail with a report of its 4 KiB block, made in the timer
# handler; the clean run must pass without any report.
#   -D PROGRAM=... -D SUPPRESSIONS=...
set(ENV{QT_QPA_PLATFORM} offscreen)
set(ENV{ASAN_OPTIONS} "detect_leaks=1:abort_on_error=0")
set(ENV{LSAN_OPTIONS} "suppressions=${SUPPRESSIONS}:print_suppressions=1:fast_unwind_on_malloc=0")

execute_process(COMMAND ${PROGRAM} leak RESULT_VARIABLE leak_code
                OUTPUT_VARIABLE leak_out ERROR_VARIABLE leak_out TIMEOUT 60)
message("--- leaking run, exit ${leak_code}:\n${leak_out}")
if(leak_code EQUAL 0)
  message(FATAL_ERROR "the leaking run passed: the leak in the handler went unseen")
endif()
if(NOT leak_out MATCHES "Direct leak of 4096 byte\\(s\\) in 1 object\\(s\\) allocated from:")
  message(FATAL_ERROR "no report of the 4096-byte block")
endif()
if(NOT leak_out MATCHES "in Timer1_Timer [^\n]*planted_leak\\.cpp")
  message(FATAL_ERROR "the report does not name the handler that leaked")
endif()

execute_process(COMMAND ${PROGRAM} clean RESULT_VARIABLE clean_code
                OUTPUT_VARIABLE clean_out ERROR_VARIABLE clean_out TIMEOUT 60)
message("--- clean run, exit ${clean_code}:\n${clean_out}")
if(NOT clean_code EQUAL 0 OR clean_out MATCHES "ERROR: LeakSanitizer")
  message(FATAL_ERROR "the clean run reported or failed: the suppressions miss a toolkit cache")
endif()
