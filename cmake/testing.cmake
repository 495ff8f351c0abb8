# Helpers for the test executables. Tests sit beside what they test, in a tests/ folder.
set(CORVANE_TEST_ENV
    "QT_QPA_PLATFORM=offscreen"
    "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
    "QT_QUICK_CONTROLS_STYLE=Material")

# corvane_add_test(<name> SOURCES <files...> [LIBS <targets...>] [LABELS <labels...>] [POSTGRES])
# One Qt Test (or GoogleTest) executable, registered with ctest. POSTGRES: a test that starts the
# local backend (corvane_backend_testing) runs a second time as <name>_pg, on PostgreSQL.
function(corvane_add_test name)
  cmake_parse_arguments(T "POSTGRES" "" "SOURCES;LIBS;LABELS" ${ARGN})
  qt_add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
  target_include_directories(${name} PRIVATE ${CORVANE_GENERATED_DIR})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${CORVANE_TEST_ENV}")
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
  # The second run skips when there is no cluster (./dev test starts one).
  if(T_POSTGRES)
    add_test(NAME ${name}_pg COMMAND ${CMAKE_SOURCE_DIR}/cmake/on_postgres.sh $<TARGET_FILE:${name}>)
    set_tests_properties(${name}_pg PROPERTIES ENVIRONMENT "${CORVANE_TEST_ENV}"
                         SKIP_RETURN_CODE 77 LABELS "postgresql;${T_LABELS}")
  endif()
endfunction()

# corvane_add_qml_test(<name> <dir with tst_*.qml>)
# A Qt Quick Test runner that can import the app's QML module "Corvane".
function(corvane_add_qml_test name dir)
  qt_add_executable(${name} ${CMAKE_SOURCE_DIR}/cmake/quick_test_main.cpp)
  target_link_libraries(${name} PRIVATE Qt6::QuickTest Qt6::Quick Qt6::QuickControls2 app)
  target_compile_definitions(${name} PRIVATE QUICK_TEST_SOURCE_DIR="${dir}")
  add_test(NAME ${name} COMMAND ${name} -input ${dir})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${CORVANE_TEST_ENV}")
endfunction()
