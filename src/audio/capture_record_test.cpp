#include "audio/capture_record.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>

#include "audio/recording_state.h"
#include "core/api_error.h"
#include "core/test_support/temp_dir.h"
#include "core/text.h"
#include "slots/pool.h"

namespace quillet::audio {
namespace {

namespace fs = std::filesystem;

constexpr const char* kId = "0b6f6d43-5d6a-4b7e-9a51-3e2f0c8a9d11";
constexpr const char* kSession = "5b1e2c3d-4a5b-4c6d-8e7f-901a2b3c4d5e";

class CaptureRecords : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(root_ / "captures"); }

  void write(const std::string& name, const std::string& text) {
    std::ofstream(root_ / "captures" / name, std::ios::binary) << text;
  }
  static CaptureRecord record() {
    return {.capture_id = kId,
            .session_id = kSession,
            .instance = "i",
            .failure = std::nullopt,
            .configuration = std::nullopt,
            .configuration_revision = std::nullopt};
  }
  // The ApiError code and message of a failed read, or the plain message.
  std::string failure(std::string_view id) {
    auto read = read_capture_record(root_, id);
    if (read) return "ok";
    if (auto* api = core::find_api_error(read.error())) return std::string(core::wire_name(api->code)) + " " + api->message;
    return "internal";
  }

  quillet::test_support::TempDir dir_{"captures"};
  const fs::path root_ = dir_.path();
};

TEST_F(CaptureRecords, SerialisedWithAllSevenKeysAndReadBack) {
  auto r = record();
  EXPECT_EQ(serialize_capture_record(r),
            core::concat({R"({"capture_id":")", kId, R"(","session_id":")", kSession,
                          R"(","instance":"i","failure":null,"configuration":null,"configuration_revision":null,)"
                          R"("stop_requested":false})"}));
  r.failure = CaptureFailure::Cancelled;
  r.configuration = settings::ProcessingConfig{};
  r.configuration_revision = "rev";
  r.stop_requested = true;
  write(core::concat({kId, ".json"}), serialize_capture_record(r));
  auto read = read_capture_record(root_, kId);
  ASSERT_TRUE(read.has_value()) << read.error().full_text();
  EXPECT_EQ(*read, r);
}

TEST_F(CaptureRecords, FailuresOfReading) {
  write(core::concat({kId, ".json"}), serialize_capture_record(record()));
  auto other = record();
  other.capture_id = "7c9e6679-7425-40de-944b-e07fc1f90ae7";
  write("7C9E6679-7425-40DE-944B-E07FC1F90AE7.json", serialize_capture_record(other));
  fs::create_directories(root_ / "captures" / "11111111-2222-4333-8444-555555555555.json");
  fs::create_symlink(root_ / "captures" / (core::concat({kId, ".json"})),
                     root_ / "captures" / "22222222-2222-4333-8444-555555555555.json");
  auto bad_session = record();
  bad_session.capture_id = "33333333-2222-4333-8444-555555555555";
  bad_session.session_id = "not-a-uuid";
  write(bad_session.capture_id + ".json", serialize_capture_record(bad_session));
  write("44444444-2222-4333-8444-555555555555.json",
        R"({"capture_id":"44444444-2222-4333-8444-555555555555","session_id":"x","instance":"i","extra":1})");

  struct Case {
    std::string id;
    std::string expected;
  } cases[] = {
      {kId, "ok"},
      {"not-a-uuid", "INVALID_ARGUMENT Invalid capture ID"},
      {"../x", "INVALID_ARGUMENT Invalid capture ID"},
      {"99999999-2222-4333-8444-555555555555", "NOT_FOUND This capture is unavailable"},
      {core::concat({"{", kId, "}"}), "NOT_FOUND This capture is unavailable"},  // the file name is the id as given
      {"22222222-2222-4333-8444-555555555555", "NOT_FOUND This capture is unavailable"},  // a symbolic link
      {"11111111-2222-4333-8444-555555555555", "IO_ERROR Invalid capture record"},       // a directory
      {"7C9E6679-7425-40DE-944B-E07FC1F90AE7", "IO_ERROR Invalid capture identity"},
      {"33333333-2222-4333-8444-555555555555", "IO_ERROR Invalid capture identity"},
      {"44444444-2222-4333-8444-555555555555", "internal"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(failure(c.id), c.expected);
  }
}

TEST_F(CaptureRecords, AbsentOptionalsAndStopFlagReadAsNone) {
  write(core::concat({kId, ".json"}),
        core::concat({R"({"session_id":")", kSession, R"(","capture_id":")", kId, R"(","instance":"i"})"}));
  auto read = read_capture_record(root_, kId);
  ASSERT_TRUE(read.has_value()) << read.error().full_text();
  EXPECT_EQ(*read, record());
}

TEST(LiveSlotClaim, DroppingEndsOnlyItsOwnSessionsClaims) {
  slots::SlotPool pool;
  auto asr = pool.add_asr_slot();
  auto llm = pool.add_llm_slot();
  asr->set_claim("rec");
  llm->set_claim("other");
  {
    LiveSlotClaim claim("rec", asr, llm, true);
    LiveSlotClaim moved = std::move(claim);
  }
  EXPECT_EQ(asr->claim_session(), std::nullopt);
  EXPECT_EQ(llm->claim_session(), "other");
}

}  // namespace
}  // namespace quillet::audio
