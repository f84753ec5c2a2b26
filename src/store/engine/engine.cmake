# The database engine layer over SQLite.
target_sources(zelvik_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/BinaryStream.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Compact.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Connection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConnectionStatistics.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ContentMatch.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DbError.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FaultInjector.cpp
    ${CMAKE_CURRENT_LIST_DIR}/JetConversions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/JetDate.cpp
    ${CMAKE_CURRENT_LIST_DIR}/JetDateFunctions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/JetExpressions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/JetFormat.cpp
    ${CMAKE_CURRENT_LIST_DIR}/JetFunctions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/JetSql.cpp
    ${CMAKE_CURRENT_LIST_DIR}/JetTokenizer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/QueryWatch.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Recordset.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RecordsetFind.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RecordsetPark.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RecordsetShape.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RecordsetValues.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RecordsetWrite.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextCompare.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Transaction.cpp
)
# The fuzz targets need coverage instrumentation of the code they drive.
if(ZELVIK_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(zelvik_core PRIVATE -fsanitize=fuzzer-no-link)
endif()
