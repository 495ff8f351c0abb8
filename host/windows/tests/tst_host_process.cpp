// corvane.exe as the user starts it, against the test engine beside it: exit codes, the message
// for a view that cannot be created, and the arguments as the engine receives them.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "check.h"

namespace {

std::wstring gProgram;  // corvane.exe, beside this test
std::wstring gRecordFile;

struct Outcome {
  DWORD exitCode = 0xFFFFFFFF;
  std::string standardError;
  std::vector<std::string> record;
};

std::wstring folderOf(const std::wstring& path) {
  return path.substr(0, path.find_last_of(L"\\/"));
}

std::vector<std::string> readLines(const std::wstring& file) {
  std::vector<std::string> lines;
  FILE* f = _wfopen(file.c_str(), L"rb");
  if (!f) return lines;
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  std::fclose(f);
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

bool contains(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& l : lines)
    if (l == line) return true;
  return false;
}

std::string hex(const std::string& text) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : text) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Starts corvane.exe with `arguments` (appended to its quoted path) and `fail` / `close` as the
// test engine's behaviour, and waits for it to end.
Outcome run(const std::wstring& arguments, const wchar_t* fail, bool close) {
  DeleteFileW(gRecordFile.c_str());
  SetEnvironmentVariableW(L"CORVANE_TEST_ENGINE_LOG", gRecordFile.c_str());
  SetEnvironmentVariableW(L"CORVANE_TEST_ENGINE_FAIL", fail);
  SetEnvironmentVariableW(L"CORVANE_TEST_ENGINE_CLOSE", close ? L"1" : nullptr);

  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  CreatePipe(&readEnd, &writeEnd, &inherit, 0);
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = writeEnd;
  PROCESS_INFORMATION process{};
  std::wstring commandLine = L"\"" + gProgram + L"\" " + arguments;
  Outcome out;
  const std::wstring folder = folderOf(gProgram);
  if (!CreateProcessW(gProgram.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                      folder.c_str(), &startup, &process)) {
    std::fprintf(stderr, "cannot start corvane.exe (%lu)\n", GetLastError());
    CloseHandle(readEnd);
    CloseHandle(writeEnd);
    return out;
  }
  CloseHandle(writeEnd);
  char buf[512];
  DWORD n = 0;
  while (ReadFile(readEnd, buf, sizeof buf, &n, nullptr) && n > 0) out.standardError.append(buf, n);
  CloseHandle(readEnd);
  if (WaitForSingleObject(process.hProcess, 20000) != WAIT_OBJECT_0) {
    std::fprintf(stderr, "corvane.exe did not end\n");
    TerminateProcess(process.hProcess, 99);
    WaitForSingleObject(process.hProcess, 5000);
  }
  GetExitCodeProcess(process.hProcess, &out.exitCode);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  out.record = readLines(gRecordFile);
  return out;
}

}  // namespace

TEST_CASE(closingTheWindowExitsWithZero) {
  const Outcome out = run(L"", nullptr, true);
  CHECK_EQ(out.exitCode, DWORD{0});
  CHECK(contains(out.record,
                 "engine created: assets data\\assets, icu data\\icudtl.dat, app data\\app.so, "
                 "entry (default)"));
  CHECK(contains(out.record, "frame drawn, window hidden"));
  CHECK(contains(out.record, "window shown"));
  CHECK(contains(out.record, "view controller destroyed"));
  CHECK(out.standardError.empty());
}

TEST_CASE(aViewThatCannotBeCreatedExitsWithOne) {
  for (const wchar_t* fail : {L"view", L"engine"}) {
    const Outcome out = run(L"", fail, true);
    CHECK_EQ(out.exitCode, DWORD{1});
    // Standard error is in text mode: the line ends in CR LF.
    CHECK_TEXT(out.standardError, "Failed to create view controller.\r\n");
    CHECK(!contains(out.record, "window shown"));
  }
}

TEST_CASE(argumentsReachTheEngineInUtf8) {
  // A lone surrogate makes its whole argument empty; its neighbours are untouched.
  std::wstring arguments = L"plain \"two words\" caf\u00e9 \U0001F600 x";
  arguments += static_cast<wchar_t>(0xD800);
  arguments += L"y last";
  const Outcome out = run(arguments, nullptr, true);
  CHECK_EQ(out.exitCode, DWORD{0});
  std::vector<std::string> received;
  for (const std::string& line : out.record)
    if (line.rfind("argument ", 0) == 0) received.push_back(line.substr(9));
  const std::vector<std::string> expected = {
      hex("plain"), hex("two words"), hex("caf\xc3\xa9"), hex("\xf0\x9f\x98\x80"), "", hex("last")};
  CHECK_EQ(received.size(), expected.size());
  for (size_t i = 0; i < received.size() && i < expected.size(); ++i)
    CHECK_TEXT(received[i], expected[i]);
}

TEST_CASE(programCarriesItsIconManifestAndVersion) {
  const HMODULE program = LoadLibraryExW(gProgram.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  CHECK(program != nullptr);
  if (!program) return;
  CHECK(FindResourceW(program, MAKEINTRESOURCEW(101), RT_GROUP_ICON) != nullptr);
  if (HRSRC manifest = FindResourceW(program, MAKEINTRESOURCEW(1), RT_MANIFEST)) {
    const std::string text(static_cast<const char*>(LockResource(LoadResource(program, manifest))),
                           SizeofResource(program, manifest));
    CHECK(text.find("level=\"asInvoker\"") != std::string::npos);
    CHECK(text.find(">PerMonitorV2<") != std::string::npos);
    CHECK(text.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}") != std::string::npos);
  } else {
    CHECK(!"no manifest");
  }
  FreeLibrary(program);

  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(gProgram.c_str(), &ignored);
  CHECK(size > 0);
  std::vector<char> info(size);
  CHECK(GetFileVersionInfoW(gProgram.c_str(), 0, size, info.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  CHECK(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  if (fixed) {
    CHECK_EQ(fixed->dwFileVersionMS, DWORD{0x00010000});
    CHECK_EQ(fixed->dwFileVersionLS, DWORD{0x00010007});
    CHECK_EQ(fixed->dwProductVersionLS, DWORD{0x00010007});
  }
  const auto text = [&](const wchar_t* name) {
    wchar_t* value = nullptr;
    UINT chars = 0;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904e4\\") + name;
    if (!VerQueryValueW(info.data(), path.c_str(), reinterpret_cast<void**>(&value), &chars) ||
        !value)
      return std::string("(missing)");
    std::string out;
    for (const wchar_t* c = value; *c; ++c) out += static_cast<char>(*c);
    return out;
  };
  CHECK_TEXT(text(L"FileVersion"), "1.0.1+7");
  CHECK_TEXT(text(L"ProductVersion"), "1.0.1+7");
  CHECK_TEXT(text(L"FileDescription"), "CORVANE");
  CHECK_TEXT(text(L"ProductName"), "CORVANE");
  CHECK_TEXT(text(L"InternalName"), "corvane");
  CHECK_TEXT(text(L"OriginalFilename"), "corvane.exe");
  CHECK(text(L"CompanyName") != "(missing)");
  CHECK(text(L"LegalCopyright") != "(missing)");
}

int main() {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  const std::wstring folder = folderOf(self);
  gProgram = folder + L"\\corvane.exe";
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  gRecordFile = std::wstring(temp) + L"corvane-test-engine-" +
                std::to_wstring(GetCurrentProcessId()) + L".log";
  const int code = check::runAll();
  DeleteFileW(gRecordFile.c_str());
  return code;
}
