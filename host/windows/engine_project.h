#pragma once
// The engine project: where the app and its data are, and the app's arguments. Built once by the
// entry point and copied into the host window.

#include <string>
#include <vector>

#include "corvane_engine.h"

struct EngineProject {
  std::string assetsPath;
  std::string icuDataPath;
  std::string appLibraryPath;
  std::vector<std::string> arguments;

  // The project of the app in `directory` (relative to the program).
  static EngineProject inDirectory(const std::string& directory,
                                   std::vector<std::string> arguments) {
    return {directory + "\\assets", directory + "\\icudtl.dat", directory + "\\app.so",
            std::move(arguments)};
  }
};

// The project as the engine library takes it; valid while `project` and `argumentTexts` live.
inline CorvaneProject engineProject(const EngineProject& project,
                                    std::vector<const char*>& argumentTexts) {
  argumentTexts.clear();
  for (const std::string& a : project.arguments) argumentTexts.push_back(a.c_str());
  CorvaneProject out{};
  out.assetsPath = project.assetsPath.c_str();
  out.icuDataPath = project.icuDataPath.c_str();
  out.appLibraryPath = project.appLibraryPath.c_str();
  out.argumentCount = static_cast<int>(argumentTexts.size());
  out.arguments = argumentTexts.data();
  return out;
}
