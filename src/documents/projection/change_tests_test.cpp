#include "documents/projection/change_tests.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "documents/codec/document.h"
#include "documents/projection/test_documents.h"

namespace quillet::documents {
namespace {

using nlohmann::json;


TEST(ChangeTests, IdenticalAndVolatile) {
  const Document note = test_support::test_document("note", R"({"memo":{"title":"T"},"settings_modified_at":"1"})"_json, "B");
  Document checksum_only = note;
  checksum_only.checksum = "abc";
  EXPECT_TRUE(documents_identical(note, checksum_only));

  struct Case {
    const char* name;
    Document previous;
    Document next;
    bool identical;
    bool volatile_only;
  };
  const auto with = [](Document d, const char* pointer, json value) {
    d.metadata[json::json_pointer(pointer)] = std::move(value);
    return d;
  };
  const Document run = test_support::test_document("run", R"({"updated_at":"1"})"_json, "B");
  const Document folder = test_support::test_document("folder", R"({"name":"F"})"_json);
  const Document label = test_support::test_document("label", R"({"name":"L"})"_json);
  const Case cases[] = {
      {"settings stamp of a note", note, with(note, "/settings_modified_at", "2"), false, true},
      {"settings stamp of a label", label, with(label, "/settings_modified_at", "2"), false, true},
      {"settings stamp of a folder", folder, with(folder, "/settings_modified_at", "2"), false, true},
      {"updated_at of a run", run, with(run, "/updated_at", "2"), false, false},
      {"notifications of a note", note, with(note, "/notifications", json::array()), false, false},
      {"title of a note", note, with(note, "/memo/title", "U"), false, false},
      {"integer and float", with(note, "/n", 1), with(note, "/n", 1.0), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(documents_identical(c.previous, c.next), c.identical);
    EXPECT_EQ(only_volatile_changes(c.previous, c.next), c.volatile_only);
  }
  Document other_body = note;
  other_body.body = "C";
  EXPECT_FALSE(only_volatile_changes(note, other_body));
}

TEST(ChangeTests, PreviousVersions) {
  DocumentWriteQueue queue;
  const Document blank = test_support::test_document("note", R"({"memo":{"title":"T"}})"_json, "  \n");
  Document changed = blank;
  changed.body = "text";
  ASSERT_TRUE(keep_previous_version(blank, changed, queue).has_value());
  EXPECT_TRUE(queue.empty());

  Document note = changed;
  note.checksum = "ignored";
  Document volatile_change = note;
  volatile_change.metadata["settings_modified_at"] = "2";
  ASSERT_TRUE(keep_previous_version(note, volatile_change, queue).has_value());
  EXPECT_TRUE(queue.empty());

  Document retitled = note;
  retitled.metadata["memo"]["title"] = "U";
  ASSERT_TRUE(keep_previous_version(note, retitled, queue).has_value());
  ASSERT_EQ(queue.size(), 1u);
  EXPECT_EQ(queue[0].first, "recovery/notes/x.md");
  EXPECT_THAT(queue[0].second, ::testing::Not(::testing::HasSubstr("checksum")));
  const Document back = decode_document(queue[0].second).value();
  EXPECT_TRUE(documents_identical(back, note));

  // A label (empty body) is kept when it changed.
  const Document label = test_support::test_document("label", R"({"name":"L"})"_json);
  Document renamed = label;
  renamed.metadata["name"] = "M";
  ASSERT_TRUE(keep_previous_version(label, renamed, queue).has_value());
  ASSERT_EQ(queue.size(), 2u);
  EXPECT_EQ(queue[1].first, "recovery/labels/x.json");
  EXPECT_EQ(queue[1].second.back(), '\n');

  // An invalid previous document is refused and nothing is queued.
  Document invalid = label;
  invalid.format = 2;
  EXPECT_EQ(keep_previous_version(invalid, renamed, queue).error().full_text(),
            "Unsupported document format; update the app before importing");
  EXPECT_EQ(queue.size(), 2u);
}

TEST(ChangeTests, EncodingRefusesWhatNoReaderTakesBack) {
  Document label = test_support::test_document("label", json::object());
  label.body = "text";
  EXPECT_FALSE(encode_valid_document(label).has_value());

  // The document object and "metadata" are the first two of the reader's 127 levels.
  const auto nested = [](int depth) {
    json value = json::array();
    for (int i = 1; i < depth; ++i) value = json::array({value});
    return test_support::test_document("run", json{{"finalAnswer", value}}, "");
  };
  for (int depth : {124, 125}) {
    SCOPED_TRACE(depth);
    auto encoded = encode_valid_document(nested(depth));
    ASSERT_TRUE(encoded.has_value()) << encoded.error().full_text();
    EXPECT_TRUE(decode_document(*encoded).has_value());
  }
  auto refused = encode_valid_document(nested(126));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().full_text(), "Document metadata is nested too deeply");

  // Markdown forms escape "<" and ">" and end with the trailer.
  Document note = test_support::test_document("note", json{{"t", "a<!-- b -->"}}, "body -->");
  const std::string text = encode_valid_document(note).value();
  EXPECT_THAT(text, ::testing::EndsWith("\n-->\n"));
  EXPECT_THAT(text, ::testing::HasSubstr(R"(a\u003c!-- b --\u003e)"));
  EXPECT_TRUE(documents_identical(decode_document(text).value(), note));
}

TEST(ChangeTests, ReleasedAssets) {
  const json kept_file = R"({"filename":"a.m4a","asset":"x1"})"_json;
  struct Case {
    const char* name;
    json previous;
    json next;
    ReleasedAssets released;
  };
  const Case cases[] = {
      {"file entry gone", json{{"files", {kept_file}}}, json{{"files", json::array()}}, {{"x1", {"a.m4a"}}}},
      {"file entry kept", json{{"files", {kept_file}}}, json{{"files", {kept_file}}}, {}},
      {"asset under another name", json{{"files", {kept_file}}},
       R"({"files":[{"filename":"b.m4a","asset":"x1"}]})"_json, {{"x1", {"a.m4a"}}}},
      {"audio only", json{{"audio", "x2"}}, json::object(), {{"x2", {}}}},
      {"dependency dropped", R"({"files":[{"filename":"d.excalidraw","asset":"x3","dependencies":["x4"]}]})"_json,
       R"({"files":[{"filename":"d.excalidraw","asset":"x3"}]})"_json, {{"x4", {"d.excalidraw"}}}},
      {"newly referenced only", json::object(), json{{"files", {kept_file}}}, {}},
      {"device-only previous", R"({"memo":{"is_fast_record":1},"files":[{"filename":"a.m4a","asset":"x1"}]})"_json,
       json::object(), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReleasedAssets released;
    collect_released_assets(released, test_support::test_document("note", c.previous), test_support::test_document("note", c.next));
    EXPECT_EQ(released, c.released);
  }

  // Accumulates over the items of one publication.
  ReleasedAssets released;
  collect_released_assets(released, test_support::test_document("note", json{{"files", {kept_file}}}),
                          test_support::test_document("note", json::object()));
  collect_released_assets(released,
                          test_support::test_document("note", R"({"files":[{"filename":"c.m4a","asset":"x1"}]})"_json),
                          test_support::test_document("note", json::object()));
  EXPECT_EQ(released, (ReleasedAssets{{"x1", {"a.m4a", "c.m4a"}}}));
  // A run's "trace" is no reference; a run of an assistant chat releases nothing.
  ReleasedAssets from_runs;
  collect_released_assets(from_runs, test_support::test_document("run", R"({"trace":"t","audio":"a"})"_json),
                          test_support::test_document("run", json::object()));
  collect_released_assets(from_runs, test_support::test_document("run", R"({"assistantChatId":"c","audio":"b"})"_json),
                          test_support::test_document("run", json::object()));
  EXPECT_EQ(from_runs, (ReleasedAssets{{"a", {}}}));
}

}  // namespace
}  // namespace quillet::documents
