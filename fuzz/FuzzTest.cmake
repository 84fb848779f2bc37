# Registers the fuzz runs (datapacket reader, formula language, job settings, report request line) as ctest tests (label unit) when clang is present.
# The target is built by fuzz/run_fuzz.sh in a folder of its own (clang, not the main
# compiler), so the first run also compiles it.
find_program(SIRKO_FUZZ_CXX NAMES clang++ clang++-14)
if(SIRKO_FUZZ_CXX)
  add_test(NAME fuzz_cds_reader
           COMMAND sh ${CMAKE_SOURCE_DIR}/fuzz/run_fuzz.sh ${CMAKE_BINARY_DIR}/fuzz 5)
  set_tests_properties(fuzz_cds_reader PROPERTIES LABELS unit TIMEOUT 900
                       ENVIRONMENT "FUZZ_CXX=${SIRKO_FUZZ_CXX}")
  # Same build folder: the two runs share the instrumented core and must not build it at once.
  add_test(NAME fuzz_formel
           COMMAND sh ${CMAKE_SOURCE_DIR}/fuzz/run_fuzz.sh ${CMAKE_BINARY_DIR}/fuzz 5 fuzz_formel)
  set_tests_properties(fuzz_formel PROPERTIES LABELS unit TIMEOUT 900
                       ENVIRONMENT "FUZZ_CXX=${SIRKO_FUZZ_CXX}" RESOURCE_LOCK fuzz_build)
  add_test(NAME fuzz_jobboppsett
           COMMAND sh ${CMAKE_SOURCE_DIR}/fuzz/run_fuzz.sh ${CMAKE_BINARY_DIR}/fuzz 5 fuzz_jobboppsett)
  set_tests_properties(fuzz_jobboppsett PROPERTIES LABELS unit TIMEOUT 900
                       ENVIRONMENT "FUZZ_CXX=${SIRKO_FUZZ_CXX}" RESOURCE_LOCK fuzz_build)
  add_test(NAME fuzz_rapportforespoersel
           COMMAND sh ${CMAKE_SOURCE_DIR}/fuzz/run_fuzz.sh ${CMAKE_BINARY_DIR}/fuzz 5
                   fuzz_rapportforespoersel)
  set_tests_properties(fuzz_rapportforespoersel PROPERTIES LABELS unit TIMEOUT 900
                       ENVIRONMENT "FUZZ_CXX=${SIRKO_FUZZ_CXX}" RESOURCE_LOCK fuzz_build)
  set_tests_properties(fuzz_cds_reader PROPERTIES RESOURCE_LOCK fuzz_build)
endif()
