#include "assistant/chat_file.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/api_error.h"
#include "core/test_support/codec_check.h"
#include "core/test_support/env_guard.h"
#include "core/test_support/temp_dir.h"

namespace quillet::assistant {
namespace {

namespace fs = std::filesystem;

constexpr const char* kChatId = "0b7e2a3c-4d5f-4a6b-8c7d-9e0f1a2b3c4d";
constexpr const char* kOtherChatId = "1c8f3b4d-5e6a-4b7c-9d8e-0f1a2b3c4d5e";

// A chat file's text with the given id and one turn.
std::string chat_text(const std::string& id, const std::string& turn_members = "") {
  return R"({"id":")" + id + R"(","title":"Plans","created_at":"2026-01-01T00:00:00+00:00",)" +
         R"("updated_at":"2026-01-02T00:00:00+00:00","turns":[{"id":"t1","text":"hi","created_at":)" +
         R"("2026-01-02T00:00:00+00:00","report_id":"r1","job_id":"j1")" + turn_members + "}]}";
}

// A data folder of the test's own; the document store's folder is `store()`.
class ChatFileFolder : public ::testing::Test {
 protected:
  fs::path store() const { return data_.path() / "document-store"; }
  fs::path chats() const { return store() / "assistant" / "chats"; }
  fs::path chat_path(const std::string& id = kChatId) const { return chats() / (id + ".json"); }

  void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }

  quillet::test_support::TempDir data_{"assistant-chats"};
  quillet::test_support::EnvGuard env_{"QUILLET_DATA_DIR", data_.path().string()};
};

// What a call returned: the message of the failure and the ApiError it carries, if any.
struct ChatFailure {
  std::string message;
  std::optional<core::ErrorCode> code;
};

template <class T>
std::optional<ChatFailure> failure_of(const core::Result<T>& outcome) {
  if (outcome) return std::nullopt;
  const core::ApiError* carried = core::find_api_error(outcome.error());
  if (carried != nullptr) return ChatFailure{carried->message, carried->code};
  return ChatFailure{outcome.error().message(), std::nullopt};
}

void expect_failure(const std::optional<ChatFailure>& failure, const std::string& message,
                    std::optional<core::ErrorCode> code) {
  ASSERT_TRUE(failure.has_value()) << "expected " << message;
  EXPECT_EQ(failure->message, message);
  EXPECT_EQ(failure->code, code);
}

TEST_F(ChatFileFolder, ResolvesPlainRelativePathsBelowTheStore) {
  struct Case {
    const char* relative;
    fs::path expected;  // below the store
  };
  write(chat_path(), chat_text(kChatId));
  const std::vector<Case> cases = {
      {"", ""},
      {"assistant", "assistant"},
      {"assistant//chats/./", "assistant/chats"},
      {"missing/below/missing", "missing/below/missing"},
      {".hidden/x", ".hidden/x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.relative);
    auto resolved = resolve_assistant_path(c.relative);
    ASSERT_TRUE(resolved.has_value()) << resolved.error().full_text();
    EXPECT_EQ(*resolved, c.expected.empty() ? store() : store() / c.expected);
  }
}

TEST_F(ChatFileFolder, RefusesPathsThatLeaveTheStoreOrMeetOtherEntries) {
  struct Case {
    const char* relative;
    const char* message;
    std::optional<core::ErrorCode> code;
  };
  write(store() / "assistant" / "file", "x");
  fs::create_directories(store() / "real");
  fs::create_symlink(store() / "real", store() / "assistant" / "link");
  ASSERT_EQ(::mkfifo((store() / "assistant" / "fifo").c_str(), 0600), 0);
  const std::vector<Case> cases = {
      {"/etc/passwd", "Invalid assistant path", std::nullopt},
      {"./assistant", "Invalid assistant path", std::nullopt},
      {".", "Invalid assistant path", std::nullopt},
      {"assistant/../real", "Invalid assistant path", std::nullopt},
      {"missing/../x", "Invalid assistant path", std::nullopt},
      {"assistant/link", "Invalid assistant storage path", core::ErrorCode::Forbidden},
      {"assistant/link/x", "Invalid assistant storage path", core::ErrorCode::Forbidden},
      {"assistant/fifo", "Invalid assistant storage file", std::nullopt},
      {"assistant/file/x", "Invalid assistant storage directory", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.relative);
    expect_failure(failure_of(resolve_assistant_path(c.relative)), c.message, c.code);
  }
}

TEST_F(ChatFileFolder, ChatFilePathTakesOnlyCanonicalIds) {
  EXPECT_EQ(chat_file_path(kChatId).value_or(""), std::string("assistant/chats/") + kChatId + ".json");
  const char* refused[] = {
      "0B7E2A3C-4D5F-4A6B-8C7D-9E0F1A2B3C4D",    // upper case
      "0b7e2a3c4d5f4a6b8c7d9e0f1a2b3c4d",        // no hyphens
      "{0b7e2a3c-4d5f-4a6b-8c7d-9e0f1a2b3c4d}",  // braces
      "../0b7e2a3c-4d5f-4a6b-8c7d-9e0f1a2b3c4",
      "",
  };
  for (const char* id : refused) {
    SCOPED_TRACE(id);
    expect_failure(failure_of(chat_file_path(id)), "Invalid chat identity", core::ErrorCode::InvalidArgument);
    expect_failure(failure_of(read_chat_file(id)), "Invalid chat identity", core::ErrorCode::InvalidArgument);
  }
}

TEST_F(ChatFileFolder, ReadsTheChatWithItsTurnsInOrder) {
  write(chat_path(), chat_text(kChatId) + " \n\t\r\n");
  auto chat = read_chat_file(kChatId);
  ASSERT_TRUE(chat.has_value()) << chat.error().full_text();
  EXPECT_EQ(*chat, (Chat{kChatId, "Plans", "2026-01-01T00:00:00+00:00", "2026-01-02T00:00:00+00:00",
                         {{"t1", "hi", "2026-01-02T00:00:00+00:00", "r1", "j1"}}}));
  quillet::test_support::expect_round_trip(
      Chat{kChatId, "T", "c", "u", {{"a", "b", "c", "d", "e"}, {"f", "g", "h", "i", "j"}}});
}

TEST_F(ChatFileFolder, ReadRefusals) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char* message;
    std::optional<core::ErrorCode> code;
  };
  const std::vector<Case> cases = {
      {"no assistant folder", [] {}, "Chat not found", core::ErrorCode::NotFound},
      {"no chat file", [&] { fs::create_directories(chats()); }, "Chat not found", core::ErrorCode::NotFound},
      {"chat file is a link",
       [&] {
         write(store() / "elsewhere.json", chat_text(kChatId));
         fs::create_directories(chats());
         fs::create_symlink(store() / "elsewhere.json", chat_path());
       },
       "Invalid assistant storage path", core::ErrorCode::Forbidden},
      {"chats folder is a file", [&] { write(chats(), "x"); }, "Invalid assistant storage directory", std::nullopt},
      {"folder in place of the chat file", [&] { fs::create_directories(chat_path()); }, "Invalid chat file",
       std::nullopt},
      {"another chat's id", [&] { write(chat_path(), chat_text(kOtherChatId)); }, "Chat identity mismatch",
       std::nullopt},
      {"turn with a sixth member", [&] { write(chat_path(), chat_text(kChatId, R"(,"extra":1)")); },
       "unknown field `extra`, expected one of `id`, `text`, `created_at`, `report_id`, `job_id` at line 1 column "
       "255",
       std::nullopt},
      {"member given twice", [&] { write(chat_path(), chat_text(kChatId, R"(,"job_id":"j2")")); },
       "duplicate field `job_id` at line 1 column 256", std::nullopt},
      {"text after the object", [&] { write(chat_path(), chat_text(kChatId) + " {}"); },
       "trailing characters at line 1 column 251", std::nullopt},
      {"missing member", [&] { write(chat_path(), R"({"id":"x","title":"t","created_at":"c","updated_at":"u"})"); },
       "missing field `turns` at line 1 column 55", std::nullopt},
      {"member of the wrong type", [&] { write(chat_path(), R"({"id":5})"); },
       "invalid type: integer `5`, expected a string at line 1 column 7", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(store());
    c.arrange();
    expect_failure(failure_of(read_chat_file(kChatId)), c.message, c.code);
  }
}

}  // namespace
}  // namespace quillet::assistant
