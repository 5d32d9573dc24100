# Fuzz targets. Each target source defines LLVMFuzzerTestOneInput and is built twice:
#   <name>_replay  with a plain main that runs every input of its seed corpus
#                  (tests/fuzz/corpus/<name>, plus any folders given) and of
#                  tests/fuzz/crashes/<name> (every input that ever crashed it), registered
#                  with CTest as fuzz_<name>; built by every configuration;
#   <name>         the libFuzzer program, only with GLOWMERE_FUZZ=ON (clang), where the
#                  whole project is instrumented for coverage (see the top CMakeLists).
# Every target, with its seed folders, is listed in <build>/fuzz-targets, one a line
# (the name and each folder separated by tabs), for scripts/fuzz.
# glowmere_add_fuzzer(name SOURCES file... [LIBS lib...] [SEEDS folder...])
set(GLOWMERE_FUZZ_INPUTS ${PROJECT_SOURCE_DIR}/tests/fuzz)

function(glowmere_add_fuzzer name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS;SEEDS" ${ARGN})
  set(inputs ${GLOWMERE_FUZZ_INPUTS}/corpus/${name} ${F_SEEDS})
  if(EXISTS ${GLOWMERE_FUZZ_INPUTS}/crashes/${name})
    list(APPEND inputs ${GLOWMERE_FUZZ_INPUTS}/crashes/${name})
  endif()
  set_property(GLOBAL APPEND PROPERTY GLOWMERE_FUZZ_TARGETS ${name})
  set_property(GLOBAL PROPERTY GLOWMERE_FUZZ_SEEDS_${name} ${inputs})

  add_executable(${name}_replay ${F_SOURCES} ${PROJECT_SOURCE_DIR}/tests/fuzz/FuzzReplayMain.cpp)
  target_link_libraries(${name}_replay PRIVATE ${F_LIBS})
  target_include_directories(${name}_replay PRIVATE ${PROJECT_SOURCE_DIR})
  add_test(NAME fuzz_${name} COMMAND ${name}_replay ${inputs})
  set_tests_properties(fuzz_${name} PROPERTIES ENVIRONMENT "GLOWMERE_LOOPBACK_ONLY=1;QT_QPA_PLATFORM=offscreen"
                                               LABELS fuzz TIMEOUT 300)
  if(GLOWMERE_FUZZ)
    add_executable(${name} ${F_SOURCES})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  endif()
endfunction()

function(glowmere_write_fuzz_targets)
  get_property(targets GLOBAL PROPERTY GLOWMERE_FUZZ_TARGETS)
  set(lines "")
  foreach(name IN LISTS targets)
    get_property(seeds GLOBAL PROPERTY GLOWMERE_FUZZ_SEEDS_${name})
    list(JOIN seeds "\t" folders)
    string(APPEND lines "${name}\t${folders}\n")
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/fuzz-targets "${lines}")
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL glowmere_write_fuzz_targets)
