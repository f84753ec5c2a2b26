# The fuzz target of the Jet SQL layer and the replay of its seed corpus in tst_store.
set(_fuzz_dir ${CMAKE_CURRENT_SOURCE_DIR}/../fuzz)
list(APPEND TEST_SOURCES ${_fuzz_dir}/FuzzJetSql.cpp ${_fuzz_dir}/tst_fuzzcorpus.cpp)
list(APPEND TEST_CLASSES TestFuzzCorpus)
set_property(SOURCE ${_fuzz_dir}/tst_fuzzcorpus.cpp APPEND PROPERTY COMPILE_DEFINITIONS
    ZELVIK_FUZZ_CORPUS="${_fuzz_dir}/corpus")

if(ZELVIK_FUZZ)
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        add_executable(fuzz_jetsql ${_fuzz_dir}/fuzz_jetsql.cpp ${_fuzz_dir}/FuzzJetSql.cpp)
        target_include_directories(fuzz_jetsql PRIVATE ${_fuzz_dir})
        target_compile_options(fuzz_jetsql PRIVATE -fsanitize=fuzzer)
        target_link_options(fuzz_jetsql PRIVATE -fsanitize=fuzzer)
        target_link_libraries(fuzz_jetsql PRIVATE zelvik_core zelvik_warnings)
    else()
        message(WARNING "ZELVIK_FUZZ needs clang; the fuzz targets are not built")
    endif()
endif()
