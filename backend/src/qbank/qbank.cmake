# The question-bank area of corvane-server, included from backend/CMakeLists.txt.
target_sources(corvane_backend PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/activity.cpp
  ${CMAKE_CURRENT_LIST_DIR}/analytics.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bank_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bank_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/config.cpp
  ${CMAKE_CURRENT_LIST_DIR}/function.cpp
  ${CMAKE_CURRENT_LIST_DIR}/images.cpp
  ${CMAKE_CURRENT_LIST_DIR}/install.cpp
  ${CMAKE_CURRENT_LIST_DIR}/limits.cpp
  ${CMAKE_CURRENT_LIST_DIR}/local_day.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mock_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mocks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/questions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/recording.cpp
  ${CMAKE_CURRENT_LIST_DIR}/schedule.cpp
  ${CMAKE_CURRENT_LIST_DIR}/schema.cpp
  ${CMAKE_CURRENT_LIST_DIR}/seal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/search_index.cpp
  ${CMAKE_CURRENT_LIST_DIR}/selection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sessions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/startup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/summaries.cpp
)
target_compile_definitions(corvane_backend PRIVATE
  CORVANE_DEFAULT_CONTENT="${CMAKE_SOURCE_DIR}/backend/content/sample")

set(_qbank_tests ${CMAKE_SOURCE_DIR}/backend/tests)
corvane_add_test(tst_qbank_units SOURCES ${_qbank_tests}/tst_qbank_units.cpp LIBS corvane_backend_testing)
target_compile_definitions(tst_qbank_units PRIVATE
  CORVANE_SAMPLE_BANK_DIR="${CMAKE_SOURCE_DIR}/backend/content/sample")
corvane_add_test(tst_qbank_server SOURCES ${_qbank_tests}/tst_qbank_server.cpp ${_qbank_tests}/qbank_fixture.h
  LIBS corvane_backend_testing POSTGRES)
corvane_add_test(tst_qbank_mocks SOURCES ${_qbank_tests}/tst_qbank_mocks.cpp ${_qbank_tests}/qbank_fixture.h
  LIBS corvane_backend_testing POSTGRES)
corvane_add_test(tst_qbank_analytics SOURCES ${_qbank_tests}/tst_qbank_analytics.cpp ${_qbank_tests}/qbank_fixture.h
  LIBS corvane_backend_testing POSTGRES)

corvane_add_test(tst_qbank_search SOURCES ${_qbank_tests}/tst_qbank_search.cpp ${_qbank_tests}/qbank_fixture.h
  LIBS corvane_backend_testing POSTGRES)
target_compile_definitions(tst_qbank_search PRIVATE
  CORVANE_SAMPLE_BANK_DIR="${CMAKE_SOURCE_DIR}/backend/content/sample")
target_compile_definitions(tst_qbank_server PRIVATE
  CORVANE_SAMPLE_BANK_DIR="${CMAKE_SOURCE_DIR}/backend/content/sample")

# ./dev bench bank
qt_add_executable(bench-bank ${CMAKE_SOURCE_DIR}/backend/bench/bench_bank.cpp)
set_target_properties(bench-bank PROPERTIES AUTOMOC OFF)
target_link_libraries(bench-bank PRIVATE corvane_backend_testing)

# The content author's checker (standard-library Python).
add_test(NAME tst_check_bank
  COMMAND python3 ${CMAKE_SOURCE_DIR}/backend/content/tools/tests/test_check_bank.py)
