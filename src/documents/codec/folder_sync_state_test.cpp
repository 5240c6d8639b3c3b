#include "documents/codec/folder_sync_state.h"

#include <gtest/gtest.h>

#include "core/test_support/codec_check.h"

namespace quillet::documents {
namespace {

constexpr std::string_view kEmptyText =
    R"({"connection_id":"","checkpoint_namespace":"","root":"","approved":false,"baseline":{},"synced_at":{},)"
    R"("pending":[],"deletion_groups":[],"errors":[],"remote_count":0,"asset_stamps":{},"observed":{},)"
    R"("scope_paths":[],"interval_minutes":0,"auto_merge_simple":false,"issues":[]})";

FolderSyncState sample_state() {
  FolderSyncState state;
  state.connection_id = "f1";
  state.checkpoint_namespace = "ns";
  state.root = "/sync/\"dir\"";
  state.approved = true;
  state.baseline = {{"notes/b.md", "c2"}, {"notes/a.md", "c1"}};
  state.synced_at = {{"notes/a.md", "2024-05-01T10:00:00+00:00"}};
  state.pending = {SyncDecision{"labels/l.json", std::nullopt, "L", "missingRemote", "c3", std::nullopt,
                                {SyncVariant{"labels/l (2).json", "c4"}}}};
  state.deletion_groups = {SyncDeletionGroup{"labels/l.json", {"notes/a.md"}}};
  state.errors = {"folder: offline"};
  state.remote_count = 18446744073709551615u;
  state.asset_stamps = {{"x.png", SyncAssetObserved{SyncEntry{"assets/x.png", 3, "1500000000"}, SyncEntry{"x.png", {}, {}}}}};
  state.observed = {{"notes/a.md", SyncObserved{SyncEntry{"notes/a.md", 10, "1"}, SyncEntry{"a.md", 10, "2"}, "c1",
                                                std::vector<std::string>{"x.png"}}}};
  state.scope_paths = {"notes/b.md", "notes/a.md"};
  state.interval_minutes = 255;
  state.auto_merge_simple = true;
  state.issues = {SyncIssue{"notes/a.md", "A", "Unreadable", "detail"}};
  return state;
}

TEST(FolderSyncState, DeclaredTypesRoundTrip) {
  quillet::test_support::expect_round_trip(sample_state());
  quillet::test_support::expect_round_trip(SyncDecision{"p", "r", "t", "conflict", "l", "m", {SyncVariant{"v", "c"}}});
  quillet::test_support::expect_round_trip(SyncObserved{SyncEntry{"n", 1, "2"}, SyncEntry{"m", 3, "4"}, "c", {{"a"}}});
}

TEST(FolderSyncState, WritesEveryKeyInOrder) {
  EXPECT_EQ(encode_folder_sync_state(FolderSyncState::empty()), kEmptyText);
  const std::string text = encode_folder_sync_state(sample_state());
  EXPECT_TRUE(text.starts_with(R"({"connection_id":"f1","checkpoint_namespace":"ns","root":"/sync/\"dir\"",)"
                               R"("approved":true,"baseline":{"notes/a.md":"c1","notes/b.md":"c2"},)"))
      << text;
  EXPECT_NE(text.find(R"("pending":[{"path":"labels/l.json","remotePath":null,"title":"L","kind":"missingRemote",)"
                      R"("local":"c3","remote":null,"variants":[{"path":"labels/l (2).json","checksum":"c4"}]}])"),
            std::string::npos);
  EXPECT_NE(text.find(R"({"local":{"name":"assets/x.png","size":3,"modified":"1500000000"},)"
                      R"("remote":{"name":"x.png","size":null,"modified":null}})"),
            std::string::npos);
  EXPECT_NE(text.find(R"("scope_paths":["notes/a.md","notes/b.md"],"interval_minutes":255)"), std::string::npos);
  EXPECT_EQ(decode_folder_sync_state(text).value(), sample_state());

  EXPECT_EQ(folder_sync_state_key(FolderSyncState::empty()), "documents");
  EXPECT_EQ(folder_sync_state_key(sample_state()), "shared-folder:f1");
}

TEST(FolderSyncState, ReadsStoredTexts) {
  const std::string minimal = R"({"root":"","approved":false,"baseline":{},"pending":[]})";
  const FolderSyncState read = decode_folder_sync_state(minimal).value();
  EXPECT_EQ(read.interval_minutes, 5);
  FolderSyncState expected = FolderSyncState::empty();
  expected.interval_minutes = 5;
  EXPECT_EQ(read, expected);

  struct Case {
    const char* name;
    std::string text;
    std::string error;  // prefix of the error, or empty when the text reads
  };
  const auto with = [&](std::string_view members) {
    return R"({"root":"r","approved":true,"baseline":{"p":"1","p":"2"},"pending":[])" + std::string(members) + "}";
  };
  const Case cases[] = {
      {"interval 0", with(R"(,"interval_minutes":0)"), ""},
      {"interval 256", with(R"(,"interval_minutes":256)"), "invalid value: integer `256`, expected u8"},
      {"interval -1", with(R"(,"interval_minutes":-1)"), "invalid value: integer `-1`, expected u8"},
      {"remote count fraction", with(R"(,"remote_count":1.5)"), "invalid type: floating point `1.5`, expected u64"},
      {"empty object", "{}", "missing field `root`"},
      {"root alone", R"({"root":""})", "missing field `approved`"},
      {"approved twice", R"({"root":"","approved":true,"approved":true,"baseline":{},"pending":[]})",
       "duplicate field `approved`"},
      {"unknown keys skipped at every level",
       with(R"(,"later":{"x":[1]},"issues":[{"path":"p","title":"t","message":"m","detail":"d","extra":null}])"), ""},
      {"null where not allowed", with(R"(,"errors":null)"), "invalid type: null, expected a sequence"},
      {"positional form through pending", R"(["c","ns","r",true,{},{},[]])", ""},
      {"positional form too short", R"(["c","ns","r",true,{},{}])", "invalid length 6"},
      {"trailing text", with("") + " x", "trailing characters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto decoded = decode_folder_sync_state(c.text);
    if (c.error.empty()) {
      EXPECT_TRUE(decoded.has_value()) << decoded.error().full_text();
    } else {
      ASSERT_FALSE(decoded.has_value());
      EXPECT_TRUE(decoded.error().full_text().starts_with(c.error)) << decoded.error().full_text();
    }
  }
  EXPECT_EQ(decode_folder_sync_state(with("")).value().baseline.at("p"), "2");  // a repeated path keeps the last
}

TEST(FolderSyncState, ReadsMemberRecords) {
  const auto state_with = [](std::string_view members) {
    return decode_folder_sync_state(R"({"root":"","approved":false,"baseline":{},)" + std::string(members));
  };
  // remotePath absent or null reads as none and is written back as null.
  const FolderSyncState decisions =
      state_with(R"("pending":[{"path":"a","title":"t","kind":"copies","variants":[]},)"
                 R"({"path":"b","remotePath":null,"title":"t","kind":"conflict","local":"l","variants":[]}]})")
          .value();
  EXPECT_EQ(decisions.pending[0].remote_path, std::nullopt);
  EXPECT_EQ(decisions.pending[1].remote_path, std::nullopt);
  EXPECT_NE(encode_folder_sync_state(decisions).find(R"({"path":"a","remotePath":null,)"), std::string::npos);

  EXPECT_TRUE(state_with(R"("pending":[{"path":"a","title":"t","kind":"copies"}]})")
                  .error()
                  .full_text()
                  .starts_with("missing field `variants`"));

  const FolderSyncState observed =
      state_with(R"("pending":[],"observed":{"p":{"local":{"name":"n"},"remote":{"name":"m","size":2},"checksum":"c"}}})")
          .value();
  const SyncObserved& entry = observed.observed.at("p");
  EXPECT_EQ(entry.local, (SyncEntry{"n", std::nullopt, std::nullopt}));
  EXPECT_EQ(entry.remote.size, 2u);
  EXPECT_EQ(entry.assets, std::nullopt);

  const FolderSyncState scoped = state_with(R"("pending":[],"scope_paths":["b","a","a"]})").value();
  EXPECT_NE(encode_folder_sync_state(scoped).find(R"("scope_paths":["a","b"])"), std::string::npos);
}

}  // namespace
}  // namespace quillet::documents
