// Helpers of the application's tests: a temporary folder of the test's own with every per-user location of
// the program pointed into it, so that no test reads or writes the user's folders.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace quillet::app::testing {

// Sets environment variables for its lifetime and puts the earlier values back when dropped.
class EnvGuard {
 public:
  EnvGuard() = default;
  EnvGuard(const EnvGuard&) = delete;
  EnvGuard& operator=(const EnvGuard&) = delete;
  ~EnvGuard() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) ::setenv(it->first.c_str(), it->second->c_str(), 1);
      else ::unsetenv(it->first.c_str());
    }
  }

  void set(const std::string& name, const std::string& value) {
    remember(name);
    ::setenv(name.c_str(), value.c_str(), 1);
  }
  void unset(const std::string& name) {
    remember(name);
    ::unsetenv(name.c_str());
  }

 private:
  void remember(const std::string& name) {
    const char* old = ::getenv(name.c_str());
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
  }

  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A temporary folder (canonical path) with the program's per-user locations inside it:
//   data/     QUILLET_DATA_DIR          home/   HOME           xdg/  XDG_DATA_HOME
//   run/      XDG_RUNTIME_DIR (0700)    models/ QUILLET_MODELS_DIR
// ORT_DYLIB_PATH is set, so that the start-up leaves it alone. Removed with everything in it when dropped.
class TestFolder {
 public:
  explicit TestFolder(const std::string& name) {
    std::string pattern = (std::filesystem::temp_directory_path() / ("quillet-" + name + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    root_ = std::filesystem::canonical(pattern);
    std::filesystem::create_directories(root_ / "home");
    ::mkdir((root_ / "run").c_str(), 0700);
    env_.set("QUILLET_DATA_DIR", data().string());
    env_.set("HOME", (root_ / "home").string());
    env_.set("XDG_DATA_HOME", (root_ / "xdg").string());
    env_.set("XDG_RUNTIME_DIR", (root_ / "run").string());
    env_.set("QUILLET_MODELS_DIR", (root_ / "models").string());
    env_.set("ORT_DYLIB_PATH", (root_ / "libonnxruntime.so.1").string());
  }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;
  ~TestFolder() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path data() const { return root_ / "data"; }
  std::filesystem::path run() const { return root_ / "run"; }
  EnvGuard& env() { return env_; }

 private:
  std::filesystem::path root_;
  EnvGuard env_;
};

}  // namespace quillet::app::testing
