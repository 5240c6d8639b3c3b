// Test support: a temporary folder of the test's own with every per-user location of the program pointed into
// it, so that no test reads or writes the user's folders.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/test_support/env_guard.h"
#include "core/test_support/temp_dir.h"

namespace quillet::app_testing {

// A temporary folder (canonical path) with the program's per-user locations inside it:
//   data/     QUILLET_DATA_DIR          home/   HOME           xdg/  XDG_DATA_HOME
//   run/      XDG_RUNTIME_DIR (0700)    models/ QUILLET_MODELS_DIR
// ORT_DYLIB_PATH is set, so that the start-up leaves it alone. Removed with everything in it when dropped.
class TestFolder {
 public:
  explicit TestFolder(const std::string& name) : dir_(name) {
    std::filesystem::create_directories(root() / "home");
    ::mkdir((root() / "run").c_str(), 0700);
    env_.set("QUILLET_DATA_DIR", data().string());
    env_.set("HOME", (root() / "home").string());
    env_.set("XDG_DATA_HOME", (root() / "xdg").string());
    env_.set("XDG_RUNTIME_DIR", (root() / "run").string());
    env_.set("QUILLET_MODELS_DIR", (root() / "models").string());
    env_.set("ORT_DYLIB_PATH", (root() / "libonnxruntime.so.1").string());
  }

  const std::filesystem::path& root() const { return dir_.path(); }
  std::filesystem::path data() const { return root() / "data"; }
  std::filesystem::path run() const { return root() / "run"; }
  quillet::test_support::EnvGuard& env() { return env_; }

 private:
  quillet::test_support::TempDir dir_;
  quillet::test_support::EnvGuard env_;
};

// The variables a TestFolder sets, with their values in this process's environment now (empty when unset), for a
// child program started on the test folder.
inline std::vector<std::pair<std::string, std::string>> test_folder_environment() {
  std::vector<std::pair<std::string, std::string>> variables;
  for (const char* name : {"QUILLET_DATA_DIR", "HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "QUILLET_MODELS_DIR",
                           "ORT_DYLIB_PATH"}) {
    const char* value = ::getenv(name);
    variables.emplace_back(name, value != nullptr ? value : "");
  }
  return variables;
}

}  // namespace quillet::app_testing
