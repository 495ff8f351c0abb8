#pragma once
// A small check harness for the Windows host's tests (no Qt for Windows here): named cases,
// checks that report file, line and expression, and an exit code that says whether all passed.

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace check {

inline int& failures() {
  static int count = 0;
  return count;
}

inline std::vector<std::pair<const char*, std::function<void()>>>& cases() {
  static std::vector<std::pair<const char*, std::function<void()>>> all;
  return all;
}

struct Case {
  Case(const char* name, std::function<void()> body) {
    cases().emplace_back(name, std::move(body));
  }
};

inline bool report(bool ok, const char* what, const char* file, int line,
                   const std::string& detail = {}) {
  if (!ok) {
    ++failures();
    std::fprintf(stderr, "%s:%d: FAIL: %s%s%s\n", file, line, what, detail.empty() ? "" : " -- ",
                 detail.c_str());
  }
  return ok;
}

inline int runAll() {
  for (auto& [name, body] : cases()) {
    const int before = failures();
    body();
    std::printf("%s %s\n", failures() == before ? "PASS" : "FAIL", name);
  }
  std::printf("%d failure(s)\n", failures());
  return failures() == 0 ? 0 : 1;
}

}  // namespace check

#define CHECK(expr) check::report(static_cast<bool>(expr), #expr, __FILE__, __LINE__)
#define CHECK_EQ(a, b)                                        \
  check::report((a) == (b), #a " == " #b, __FILE__, __LINE__, \
                std::to_string(a) + " vs " + std::to_string(b))
#define CHECK_TEXT(a, b)                                                            \
  check::report(std::string(a) == std::string(b), #a " == " #b, __FILE__, __LINE__, \
                "\"" + std::string(a) + "\" vs \"" + std::string(b) + "\"")
#define TEST_CASE(name)                        \
  static void name();                          \
  static check::Case name##_case(#name, name); \
  static void name()
