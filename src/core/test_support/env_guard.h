// Test support: environment variables changed for the length of a test.
#pragma once

#include <stdlib.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillet::test_support {

// Sets and removes environment variables and, when dropped, puts back the values they had before the guard
// first touched them.
class EnvGuard {
 public:
  EnvGuard() = default;
  // Sets (or, with no value, removes) one variable.
  EnvGuard(const std::string& name, const std::optional<std::string>& value) { set(name, value); }
  EnvGuard(const EnvGuard&) = delete;
  EnvGuard& operator=(const EnvGuard&) = delete;
  ~EnvGuard() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) ::setenv(it->first.c_str(), it->second->c_str(), 1);
      else ::unsetenv(it->first.c_str());
    }
  }

  // Sets the variable to `value`, or removes it when there is none.
  void set(const std::string& name, const std::optional<std::string>& value) {
    remember(name);
    if (value) ::setenv(name.c_str(), value->c_str(), 1);
    else ::unsetenv(name.c_str());
  }
  void unset(const std::string& name) { set(name, std::nullopt); }

 private:
  void remember(const std::string& name) {
    for (const auto& [saved_name, value] : saved_) {
      if (saved_name == name) return;
    }
    const char* old = ::getenv(name.c_str());
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
  }

  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Sets the local time zone (TZ) for its lifetime.
class ZoneGuard : public EnvGuard {
 public:
  explicit ZoneGuard(const std::string& zone) : EnvGuard("TZ", zone) {}
};

}  // namespace quillet::test_support
