#include "core/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "core/test_support/env_guard.h"

namespace quillet::core {
namespace {

using Env = quillet::test_support::EnvGuard;

TEST(Paths, OverrideIsTrimmedAndTakenAsIs) {
  Env env;
  env.set("XDG_DATA_HOME", std::nullopt);
  env.set("HOME", "/home/a");
  struct Case {
    std::optional<std::string> value;
    std::string expected;
  };
  const Case cases[] = {
      {"  /tmp/data  ", "/tmp/data"},
      {"\t/tmp/x y\xE2\x80\x83", "/tmp/x y"},  // Unicode white space (an em space) is trimmed too
      {"data", "data"},
      {"", "/home/a/.local/share/quillet"},
      {"   ", "/home/a/.local/share/quillet"},
      {"\xFF/bad", "/home/a/.local/share/quillet"},
      {std::nullopt, "/home/a/.local/share/quillet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.value_or("<unset>"));
    env.set("QUILLET_DATA_DIR", c.value);
    EXPECT_EQ(app_data_dir().string(), c.expected);
  }
}

TEST(Paths, DefaultFollowsXdgThenHome) {
  Env env;
  env.set("QUILLET_DATA_DIR", std::nullopt);
  env.set("HOME", "/home/a");
  env.set("XDG_DATA_HOME", "/data/xdg");
  EXPECT_EQ(app_data_dir().string(), "/data/xdg/quillet");
  env.set("XDG_DATA_HOME", "relative");  // not absolute: ignored
  EXPECT_EQ(app_data_dir().string(), "/home/a/.local/share/quillet");
  EXPECT_EQ(data_folder().user_subdir("model-prefix-cache")->string(),
            "/home/a/.local/share/quillet/model-prefix-cache");
  env.set("QUILLET_DATA_DIR", "/over");
  EXPECT_EQ(data_folder().user_subdir("cache/agent_run_logs")->string(), "/over/cache/agent_run_logs");
  EXPECT_EQ(data_folder().default_dir, std::filesystem::path("/home/a/.local/share/quillet"));
  EXPECT_EQ(data_folder().home, std::filesystem::path("/home/a"));
}

TEST(Paths, AnEmptyHomeIsLookedUpInTheAccountDatabase) {
  Env env;
  env.set("QUILLET_DATA_DIR", std::nullopt);
  env.set("XDG_DATA_HOME", std::nullopt);
  const passwd* account = getpwuid(getuid());
  ASSERT_NE(account, nullptr);
  const std::filesystem::path account_home = account->pw_dir;
  for (const std::optional<std::string>& home : {std::optional<std::string>(""), std::optional<std::string>()}) {
    SCOPED_TRACE(home ? "empty" : "unset");
    env.set("HOME", home);
    EXPECT_EQ(data_folder().home, account_home);
    EXPECT_EQ(app_data_dir(), account_home / ".local/share/quillet");
  }
}

TEST(Paths, WithoutOverrideOrDefaultOnlyTheDataDirectoryFallsBack) {
  struct Case {
    const char* name;
    DataFolder folder;
    const char* dir;
  };
  const Case cases[] = {
      {"home only", DataFolder{std::nullopt, std::nullopt, "/home/a"}, "/home/a"},
      {"nothing", DataFolder{}, "."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.folder.dir().string(), c.dir);
    EXPECT_EQ(c.folder.user_dir(), std::nullopt);
    auto sub = c.folder.user_subdir("model-prefix-cache");
    ASSERT_FALSE(sub.has_value());
    EXPECT_EQ(sub.error().full_text(), "Cannot determine user data directory. Both XDG_DATA_HOME and HOME are unavailable.");
  }
}

TEST(Paths, AHeldFolderOutlivesChangesOfTheEnvironment) {
  Env env;
  env.set("QUILLET_DATA_DIR", "/first");
  hold_data_folder(DataFolder::from_environment());
  env.set("QUILLET_DATA_DIR", "/second");
  EXPECT_EQ(app_data_dir().string(), "/first");
  EXPECT_EQ(data_folder().user_subdir("x")->string(), "/first/x");
  hold_data_folder(std::nullopt);
  EXPECT_EQ(app_data_dir().string(), "/second");
}

}  // namespace
}  // namespace quillet::core
