#pragma once
// What the test engine adds to the engine library's interface, for the host's tests: its record
// of what the host asked, and how it is told to behave.
//
// Behaviour can also be set for a whole process through the environment (for tests that start
// corvane.exe): CORVANE_TEST_ENGINE_LOG=<file> appends every record line to that file,
// CORVANE_TEST_ENGINE_DPI=<n> is every monitor's DPI, CORVANE_TEST_ENGINE_FAIL=engine|view makes
// that creation fail, CORVANE_TEST_ENGINE_CLOSE=1 closes the top-level window once it is shown.

#include "corvane_engine.h"

#ifdef __cplusplus
extern "C" {
#endif

// The record so far, one line per event, and clearing it.
CORVANE_ENGINE_API const char* corvane_test_engine_record(void);
CORVANE_ENGINE_API void corvane_test_engine_clear(void);
// Adds a line (the test plug-ins record their registration this way).
CORVANE_ENGINE_API void corvane_test_engine_note(const char* line);
CORVANE_ENGINE_API void corvane_test_engine_set_dpi(unsigned dpi);
// The message that the controller answers itself (with `result`), to show it goes first.
CORVANE_ENGINE_API void corvane_test_engine_claim_message(unsigned message, intptr_t result);

#ifdef __cplusplus
}
#endif
