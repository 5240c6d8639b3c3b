#include "documents/duplicate/memo_copy.h"

#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/api_error.h"
#include "core/crypto.h"
#include "core/json/write.h"
#include "documents/test_store.h"

namespace quillet::documents {
namespace {

using nlohmann::json;

constexpr std::string_view kSeed = "seed-1";
constexpr std::string_view kCopiedAt = "2025-03-04T05:06:07Z";

using core::json::write_compact;

// Replaces each "@name" token of a text by its value.
std::string fill(std::string text, const std::vector<std::pair<std::string, std::string>>& tokens) {
  for (const auto& [token, value] : tokens) {
    for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
      text.replace(at, token.size(), value);
  }
  return text;
}

TEST(CopyIdentity, HashesTheCompactJsonOfSeedKindAndOldId) {
  struct Case {
    std::string seed, kind, old_id;
    const char* digest;  // sha256 of the JSON array text, computed independently
  };
  const Case cases[] = {
      {"seed", "memo", "m1", "2d40c81367972dc73492ff1901d87344b0e480ab09131216266dfbe7aa559ba9"},
      {"", "attachment", "", "50249b1ab8592de16915198a1f4ba4024bc2e1a7ac42dbbae65c05701775e9bb"},
      // Short escapes, \u00xx for other controls; "/", DEL and non-ASCII raw.
      {"q\"b\\c\n\t\x01\x1f/\x7f\xc3\xa9\r\b\f", "selection", "s1",
       "75dd12f6cd26cbcd015b18b241e3494786a5f9789b3cc6bba2703eabde72ff38"},
      {"seed", "plan", "p/1", "856e90513ff73bbf2e45b890050e7a603905d2371a0ea1d343c190bc1533248e"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.kind + ":" + k.old_id);
    const std::string id = copy_identity(k.seed, k.kind, k.old_id);
    EXPECT_EQ(id, std::string("copy-") + k.digest);
    EXPECT_EQ(id.size(), 69u);
  }
}

TEST(CopyTitle, AppendsCopyToTheStringTitle) {
  const std::pair<json, std::string> cases[] = {
      {{{"memo", {{"title", "Plan"}}}}, "Plan (copy)"},
      {{{"memo", {{"title", ""}}}}, " (copy)"},
      {{{"memo", {{"title", 7}}}}, " (copy)"},
      {{{"memo", {{"title", nullptr}}}}, " (copy)"},
      {{{"memo", "Plan"}}, " (copy)"},
      {json::object(), " (copy)"},
      {json::array(), " (copy)"},
  };
  for (const auto& [metadata, title] : cases) {
    SCOPED_TRACE(write_compact(metadata));
    EXPECT_EQ(copy_title(metadata), title);
  }
}

class MemoCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    store_.memo({.id = "other", .content = "![](shared.png)"});
    store_.file_row("f0", "other", "shared.png");
    store_.attachment("shared.png", "S");
  }

  // A memo as the projection writes it: three selections in the texts (one commented and linked, one holding a
  // plan, one bare), one selection whose annotation is gone, a legacy annotation without an entry (commented) and
  // one without comment, two plans, two own attachments and one of another memo referenced by the body.
  static json source_metadata() {
    return json::parse(R"json({
      "memo": {"id": "m1", "title": "Plan", "created_at": "2024-01-01T00:00:00Z",
               "last_edited_at": "2024-01-02T00:00:00Z", "memo_completed_at": "2024-01-01T00:01:00Z",
               "source_type": "voice", "is_fast_record": 0, "is_pinned": 1, "last_text_layer": "processed",
               "config_json": "{}", "voice_source_memo_id": "v1", "external_memo": {"x": 1}, "source_text": null,
               "processed_text": "P [kept]{#s1 .memo-annotation data-comment=\"note\"} ![](a.png)"},
      "selections": [
        {"id": "s1", "memo_id": "m1", "selected_text": "kept", "created_at": "2024-01-01T00:00:00Z",
         "updated_at": "2024-01-01T00:00:00Z"},
        {"id": "s2", "memo_id": "m1", "selected_text": "planned", "created_at": "2024-01-01T00:00:00Z",
         "updated_at": "2024-01-01T00:00:00Z"},
        {"id": "s3", "memo_id": "m1", "selected_text": "bare", "created_at": "2024-01-01T00:00:00Z",
         "updated_at": "2024-01-01T00:00:00Z"},
        {"id": "s4", "memo_id": "m1", "selected_text": "orphan", "created_at": "2024-01-01T00:00:00Z",
         "updated_at": "2024-01-01T00:00:00Z"}],
      "plans": [
        {"id": "p1", "owner_memo_id": "m1", "selection_id": "s2", "kind": "reminder",
         "due_date": "2024-02-01T09:00:00Z", "alerts": [15], "created_at": "2024-01-01T00:00:00Z",
         "updated_at": "2024-01-01T00:00:00Z", "completions": [{"instance_date": "2024-02-01"}]},
        {"id": "p2", "owner_memo_id": "m1", "selection_id": null, "kind": "agent", "created_at": "2024-01-01T00:00:00Z",
         "updated_at": "2024-01-01T00:00:00Z", "completions": []}],
      "files": [
        {"id": "f1", "memo_id": "m1", "filename": "a.png", "original_name": "A.png", "mime_type": "image/png",
         "created_at": "2024-01-01T00:00:00Z",
         "asset": "assets/1111111111111111111111111111111111111111111111111111111111111111.png"},
        {"id": "f2", "memo_id": "m1", "filename": "notes", "original_name": "notes", "mime_type": "text/plain",
         "created_at": "2024-01-01T00:00:00Z", "asset": null, "missing": true}],
      "placement": {"parent": "g1", "position": 3},
      "tags": ["t1"], "categories": ["c1"], "audio": {"path": "rec.wav"},
      "links": [{"memo_b_id": "m2", "created_at": "2024-01-01T00:00:00Z"}],
      "selectionLinks": [{"selection_a_id": "s1", "selection_b_id": "x9"}],
      "notifications": [{"id": "n1"}]
    })json");
  }
  static std::string source_body() {
    return "Intro [kept]{#s1 .memo-annotation data-comment=\"note\" data-linked-memo=\"m9\"} and "
           "[planned]{#s2 .memo-annotation data-plan=\"p1\"} and [bare]{#s3 .memo-annotation}.\n"
           "![pic](a.png) [doc](./notes?x=1) ![other](shared.png)\n"
           "[legacy]{#s9 .memo-annotation data-comment=\"old\"} [gone]{#s8 .memo-annotation}";
  }
  static Document source(json metadata = source_metadata(), std::string body = source_body()) {
    Document document;
    document.kind = "note";
    document.id = "m1";
    document.metadata = std::move(metadata);
    document.body = std::move(body);
    return document;
  }

  core::Result<PreparedMemoCopy> prepare(Document document, MemoCopyOptions options = {.copied_at = kCopiedAt},
                                         std::string_view seed = kSeed) {
    return prepare_memo_copy(store_.db(), std::move(document), seed, options);
  }

  // The new ids of the source's things, as tokens for expected texts.
  static std::vector<std::pair<std::string, std::string>> ids() {
    const auto id = [](std::string_view kind, std::string_view old) { return copy_identity(kSeed, kind, old); };
    return {{"@M", id("memo", "m1")},       {"@S1", id("selection", "s1")}, {"@S2", id("selection", "s2")},
            {"@S9", id("selection", "s9")}, {"@P1", id("plan", "p1")},      {"@P2", id("plan", "p2")},
            {"@F0", id("attachment", "f0")}, {"@F1", id("attachment", "f1")}, {"@F2", id("attachment", "f2")},
            {"@C", std::string(kCopiedAt)},  {"@SHARED", "assets/" + core::sha256_hex("S") + ".png"}};
  }

  test_support::TestStore store_;
};

TEST_F(MemoCopy, PreparesACompleteCopyWithDerivedIdentities) {
  auto copy = prepare(source());
  ASSERT_TRUE(copy.has_value()) << copy.error().full_text();

  const std::string body = fill(
      "Intro [kept]{#@S1 .memo-annotation data-comment=\"note\"} and "
      "[planned]{#@S2 .memo-annotation data-plan=\"@P1\"} and bare.\n"
      "![pic](@F1.png) [doc](./@F2?x=1) ![other](@F0.png)\n"
      "[legacy]{#@S9 .memo-annotation data-comment=\"old\"} gone",
      ids());
  const std::string processed = fill("P [kept]{#@S1 .memo-annotation data-comment=\"note\"} ![](@F1.png)", ids());
  EXPECT_EQ(copy->document.body, body);
  EXPECT_EQ(copy->document.kind, "note");
  EXPECT_EQ(copy->document.id, fill("@M", ids()));
  EXPECT_EQ(copy->document.format, 1u);
  EXPECT_EQ(copy->document.checksum, "");

  const json expected = json::parse(fill(R"json({
    "memo": {"id": "@M", "title": "Plan (copy)", "created_at": "@C", "last_edited_at": "@C",
             "memo_completed_at": "@C", "source_type": null, "is_fast_record": 0, "is_pinned": 1,
             "last_text_layer": "processed", "config_json": "{}", "voice_source_memo_id": null, "external_memo": null,
             "source_text": null,
             "processed_text": "P [kept]{#@S1 .memo-annotation data-comment=\"note\"} ![](@F1.png)"},
    "selections": [
      {"id": "@S1", "memo_id": "@M", "selected_text": "kept", "created_at": "@C", "updated_at": "@C"},
      {"id": "@S2", "memo_id": "@M", "selected_text": "planned", "created_at": "@C", "updated_at": "@C"},
      {"id": "@S9", "memo_id": "@M", "selected_text": "legacy", "created_at": "@C", "updated_at": "@C"}],
    "plans": [
      {"id": "@P1", "owner_memo_id": "@M", "selection_id": "@S2", "kind": "reminder",
       "due_date": "2024-02-01T09:00:00Z", "alerts": [15], "created_at": "@C", "updated_at": "@C", "completions": []},
      {"id": "@P2", "owner_memo_id": "@M", "selection_id": null, "kind": "agent", "created_at": "@C",
       "updated_at": "@C", "completions": []}],
    "files": [
      {"id": "@F1", "memo_id": "@M", "filename": "@F1.png", "original_name": "A.png", "mime_type": "image/png",
       "created_at": "@C", "asset": "assets/1111111111111111111111111111111111111111111111111111111111111111.png"},
      {"id": "@F2", "memo_id": "@M", "filename": "@F2", "original_name": "notes", "mime_type": "text/plain",
       "created_at": "@C", "asset": null, "missing": true},
      {"id": "@F0", "memo_id": "@M", "filename": "@F0.png", "original_name": "original-shared.png",
       "mime_type": "image/png", "created_at": "@C", "asset": "@SHARED"}],
    "placement": {"parent": "g1", "position": 3},
    "tags": ["t1"], "categories": ["c1"], "audio": {"path": "rec.wav"},
    "links": [], "selectionLinks": [], "notifications": []
  })json", ids()));
  EXPECT_EQ(write_compact(copy->document.metadata), write_compact(expected));

  const std::vector<TextRewrite> rewrites = {
      {source_body(), body},
      {"P [kept]{#s1 .memo-annotation data-comment=\"note\"} ![](a.png)", processed}};
  EXPECT_EQ(copy->text_rewrites, rewrites);
  EXPECT_EQ(copy->destination_folder_id, "g1");
  const std::map<std::string, std::string> renames = {
      {"a.png", fill("@F1.png", ids())}, {"notes", fill("@F2", ids())}, {"shared.png", fill("@F0.png", ids())}};
  EXPECT_EQ(copy->attachment_renames, renames);
  EXPECT_FALSE(copy->as_draft);
}

TEST_F(MemoCopy, TheSameSeedPreparesTheSameCopyAndAnotherSeedOtherIds) {
  const auto text_of = [](const PreparedMemoCopy& copy) {
    std::string all = copy.document.id + "\n" + copy.document.body + "\n" + write_compact(copy.document.metadata);
    for (const TextRewrite& rewrite : copy.text_rewrites) all += "\n" + rewrite.old_text + "\n" + rewrite.new_text;
    for (const auto& [from, to] : copy.attachment_renames) all += "\n" + from + ">" + to;
    return all;
  };
  auto first = prepare(source());
  auto second = prepare(source());
  auto other = prepare(source(), {.copied_at = kCopiedAt}, "seed-2");
  ASSERT_TRUE(first.has_value() && second.has_value() && other.has_value());
  EXPECT_EQ(text_of(*first), text_of(*second));

  // Every derived id of the first copy is absent from the copy with another seed.
  const std::regex identity("copy-[0-9a-f]{64}");
  const std::string first_text = text_of(*first);
  const std::string other_text = text_of(*other);
  std::set<std::string> first_ids;
  for (auto it = std::sregex_iterator(first_text.begin(), first_text.end(), identity); it != std::sregex_iterator();
       ++it)
    first_ids.insert(it->str());
  EXPECT_EQ(first_ids.size(), 9u);  // memo, 3 selections, 2 plans, 3 attachments
  for (const std::string& id : first_ids) EXPECT_EQ(other_text.find(id), std::string::npos) << id;
}

TEST_F(MemoCopy, ADraftHasNoPlansLabelsPlacementOrAudio) {
  auto copy = prepare(source(), {.copied_at = kCopiedAt, .title = "", .source_type = "output", .as_draft = true});
  ASSERT_TRUE(copy.has_value()) << copy.error().full_text();
  // Without plans the planned selection holds nothing: unwrapped, not copied, and no data-plan survives.
  EXPECT_EQ(copy->document.body,
            fill("Intro [kept]{#@S1 .memo-annotation data-comment=\"note\"} and planned and bare.\n"
                 "![pic](@F1.png) [doc](./@F2?x=1) ![other](@F0.png)\n"
                 "[legacy]{#@S9 .memo-annotation data-comment=\"old\"} gone",
                 ids()));
  const json& metadata = copy->document.metadata;
  EXPECT_EQ(write_compact(metadata["plans"]), "[]");
  EXPECT_EQ(write_compact(metadata["placement"]), R"({"parent":null,"position":null})");
  EXPECT_EQ(write_compact(metadata["tags"]), "[]");
  EXPECT_EQ(write_compact(metadata["categories"]), "[]");
  EXPECT_EQ(write_compact(metadata["audio"]), "null");
  json memo = metadata["memo"];
  EXPECT_EQ(write_compact(memo), write_compact(json::parse(fill(R"json({"id": "@M", "title": "", "created_at": "@C",
      "last_edited_at": "@C", "memo_completed_at": null, "source_type": "output", "is_fast_record": 1, "is_pinned": 1,
      "last_text_layer": "processed", "config_json": "{}", "voice_source_memo_id": null, "external_memo": null,
      "source_text": null,
      "processed_text": "P [kept]{#@S1 .memo-annotation data-comment=\"note\"} ![](@F1.png)"})json",
                                                        ids()))));
  std::vector<std::string> selection_ids;
  for (const json& entry : metadata["selections"]) selection_ids.push_back(entry["id"].get<std::string>());
  EXPECT_EQ(selection_ids, (std::vector<std::string>{fill("@S1", ids()), fill("@S9", ids())}));
  EXPECT_EQ(copy->destination_folder_id, std::nullopt);
  EXPECT_TRUE(copy->as_draft);

  // A draft does not look at the source's plans at all.
  json no_plans = source_metadata();
  no_plans.erase("plans");
  EXPECT_TRUE(prepare(source(no_plans), {.copied_at = kCopiedAt, .as_draft = true}).has_value());
}

TEST_F(MemoCopy, TextLayersAndSelectionsThatAreAbsentOrEmpty) {
  const json base = json::parse(R"json({"memo": {"title": "T"}, "selections": [], "plans": [], "files": []})json");
  struct Case {
    const char* name;
    json memo;
    std::size_t rewrites;
  };
  const Case cases[] = {
      {"no layers", json::object(), 1},
      {"source text only", {{"source_text", "s"}, {"processed_text", nullptr}}, 2},
      {"processed text only", {{"source_text", nullptr}, {"processed_text", "p"}}, 2},
      {"both layers", {{"source_text", "s"}, {"processed_text", "p"}}, 3},
      {"layers that are not strings", {{"source_text", 1}, {"processed_text", json::array()}}, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    json metadata = base;
    metadata["memo"].update(k.memo);
    auto copy = prepare(source(metadata, "plain"));
    ASSERT_TRUE(copy.has_value()) << copy.error().full_text();
    EXPECT_EQ(copy->text_rewrites.size(), k.rewrites);
    EXPECT_EQ(copy->text_rewrites.front(), (TextRewrite{"plain", "plain"}));
    EXPECT_EQ(write_compact(copy->document.metadata["selections"]), "[]");
    EXPECT_EQ(copy->document.metadata["memo"]["title"], "T (copy)");
    // Placement, labels and audio that the source lacks stay absent; a missing placement gives no folder.
    EXPECT_FALSE(copy->document.metadata.contains("placement"));
    EXPECT_EQ(copy->destination_folder_id, std::nullopt);
  }

  // A memo member that is missing or null is created by the copy's assignments.
  for (const bool null_memo : {false, true}) {
    json metadata = base;
    if (null_memo) {
      metadata["memo"] = nullptr;
    } else {
      metadata.erase("memo");
    }
    auto copy = prepare(source(metadata, ""));
    ASSERT_TRUE(copy.has_value()) << copy.error().full_text();
    EXPECT_EQ(copy->document.metadata["memo"]["title"], " (copy)");
    EXPECT_EQ(copy->document.metadata["memo"]["id"], fill("@M", ids()));
  }
}

TEST_F(MemoCopy, NewAttachmentNamesKeepTheExtension) {
  const auto id = [](std::string_view old) { return copy_identity(kSeed, "attachment", old); };
  struct Case {
    std::string filename;
    std::string expected;
  };
  const Case cases[] = {
      {"a.png", id("e") + ".png"},
      {"notes", id("e")},
      {"x.tar.gz", id("e") + ".gz"},
      {"photo.JPEG", id("e") + ".JPEG"},
      {".gitignore", id("e")},
      // An empty extension leaves a trailing dot, which is no valid stored name: it takes the imported form.
      {"a.", "import-" + core::sha256_hex(id("e") + ".")},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.filename);
    json metadata = {{"memo", json::object()}, {"selections", json::array()}, {"plans", json::array()},
                     {"files", json::array({{{"id", "e"}, {"filename", k.filename}}})}};
    auto copy = prepare(source(metadata, ""));
    ASSERT_TRUE(copy.has_value()) << copy.error().full_text();
    EXPECT_EQ(copy->attachment_renames.at(k.filename), k.expected);
    EXPECT_EQ(copy->document.metadata["files"][0]["filename"], k.expected);
  }

  // Two entries of one file name: the later entry's new name is the one both get.
  json metadata = {
      {"memo", json::object()},
      {"selections", json::array()},
      {"plans", json::array()},
      {"files", json::array({{{"id", "e1"}, {"filename", "a.png"}}, {{"id", "e2"}, {"filename", "a.png"}}})}};
  auto copy = prepare(source(metadata, "![](a.png)"));
  ASSERT_TRUE(copy.has_value()) << copy.error().full_text();
  EXPECT_EQ(copy->attachment_renames.at("a.png"), id("e2") + ".png");
  EXPECT_EQ(copy->document.body, "![](" + id("e2") + ".png)");
  EXPECT_EQ(copy->document.metadata["files"][0]["id"], id("e1"));
  EXPECT_EQ(copy->document.metadata["files"][0]["filename"], id("e2") + ".png");
  EXPECT_EQ(copy->document.metadata["files"][1]["filename"], id("e2") + ".png");
}

TEST_F(MemoCopy, RenamesDestinationsOnContinuationLines) {
  const auto id = [](std::string_view old) { return copy_identity(kSeed, "attachment", old); };
  json metadata = {{"memo", json::object()},
                   {"selections", json::array()},
                   {"plans", json::array()},
                   {"files", json::array({{{"id", "e"}, {"filename", "a.png"}}})}};
  auto copy = prepare(source(metadata, "> see ![x](\n> a.png) end\n>\n> [r]:\n> ./a.png#t\n"));
  ASSERT_TRUE(copy.has_value()) << copy.error().full_text();
  const std::string renamed = id("e") + ".png";
  EXPECT_EQ(copy->document.body, "> see ![x](\n> " + renamed + ") end\n>\n> [r]:\n> ./" + renamed + "#t\n");
}

TEST_F(MemoCopy, FailuresLeaveNoCopy) {
  store_.file_row("bad", "other", "CON.png");
  struct Case {
    const char* name;
    std::function<void(json&, std::string&)> change;
    std::string message;
  };
  const Case cases[] = {
      {"metadata not an object", [](json& m, std::string&) { m = json::array(); }, "Invalid selections"},
      {"no selections", [](json& m, std::string&) { m.erase("selections"); }, "Invalid selections"},
      {"selection not an object", [](json& m, std::string&) { m["selections"].push_back(5); }, "Invalid selection"},
      {"selection without a string id", [](json& m, std::string&) { m["selections"][0]["id"] = 3; },
       "Invalid selection"},
      {"no plans", [](json& m, std::string&) { m["plans"] = json::object(); }, "Invalid plans"},
      {"plan without a string id", [](json& m, std::string&) { m["plans"][1].erase("id"); }, "Invalid plan"},
      {"no attachments", [](json& m, std::string&) { m.erase("files"); }, "Invalid attachments"},
      {"attachment not an object", [](json& m, std::string&) { m["files"].push_back("a.png"); }, "Invalid filename"},
      {"attachment without a string id", [](json& m, std::string&) { m["files"][1]["id"] = nullptr; },
       "Invalid attachment ID"},
      {"memo fields not an object", [](json& m, std::string&) { m["memo"] = "m1"; }, "Invalid memo"},
      {"plan on an unknown selection", [](json& m, std::string&) { m["plans"][1]["selection_id"] = "zz"; },
       "Plan selection mapping missing"},
      {"kept selection without text", [](json& m, std::string&) { m["selections"][0]["selected_text"] = 5; },
       "Invalid selected text"},
      {"legacy plans in conflict",
       [](json&, std::string& body) {
         body += " [a]{#s7 .memo-annotation data-plan=\"p1\"} [b]{#s7 .memo-annotation data-plan=\"p2\"}";
       },
       "selection s7 has conflicting legacy plan attributes"},
      {"unreadable annotation attributes",
       [](json&, std::string& body) { body += " [a]{#s3 .memo-annotation data-colour=\"red\"}"; },
       "Unknown annotation attribute"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    json metadata = source_metadata();
    std::string body = source_body();
    k.change(metadata, body);
    auto copy = prepare(source(metadata, body));
    ASSERT_FALSE(copy.has_value());
    EXPECT_EQ(copy.error().full_text(), k.message);
  }

  // A shared attachment whose stored name is not in stored form.
  auto refused = prepare(source(source_metadata(), source_body() + " ![](CON.png)"));
  ASSERT_FALSE(refused.has_value());
  const core::ApiError* api = core::find_api_error(refused.error());
  ASSERT_NE(api, nullptr) << refused.error().full_text();
  EXPECT_EQ(api->code, core::ErrorCode::ValidationFailed);
  EXPECT_EQ(api->message, "Repair the shared attachment name before copying");
  EXPECT_FALSE(api->retryable);

  // Preparing writes nothing, whatever the outcome.
  auto st = store_.db().prepare("SELECT (SELECT COUNT(*) FROM memos) || '/' || (SELECT COUNT(*) FROM memo_files)");
  ASSERT_TRUE(st.has_value());
  auto counts = st->query_one([](const core::Statement& row) { return row.column_text(0); });
  ASSERT_TRUE(counts.has_value());
  EXPECT_EQ(*counts, "1/2");
}

TEST_F(MemoCopy, WithTextReplacesTheLayersAndMakesADraft) {
  struct Case {
    std::string processed, source, layer;
  };
  const Case cases[] = {
      {"processed ![](a.png)", "spoken", "processed"},
      {"same", "same", "source"},
      {"", "spoken", "source"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.processed + "|" + k.source);
    auto copy = prepare_memo_copy_with_text(store_.db(), source(), kSeed,
                                            {.processed_text = k.processed,
                                             .source_text = k.source,
                                             .config_json = R"({"useStyle":true})",
                                             .title = "Output",
                                             .copied_at = kCopiedAt,
                                             .source_type = "processing"});
    ASSERT_TRUE(copy.has_value()) << copy.error().full_text();
    const std::string processed = fill(k.processed == "processed ![](a.png)" ? "processed ![](@F1.png)" : k.processed,
                                       ids());
    EXPECT_EQ(copy->document.body, processed);
    const json& memo = copy->document.metadata["memo"];
    EXPECT_EQ(memo["processed_text"], processed);
    EXPECT_EQ(memo["source_text"], k.source);
    EXPECT_EQ(memo["last_text_layer"], k.layer);
    EXPECT_EQ(write_compact(memo["is_pinned"]), "0");
    EXPECT_EQ(memo["config_json"], R"({"useStyle":true})");
    EXPECT_EQ(memo["title"], "Output");
    EXPECT_EQ(memo["source_type"], "processing");
    EXPECT_EQ(write_compact(memo["is_fast_record"]), "1");
    EXPECT_EQ(write_compact(copy->document.metadata["plans"]), "[]");
    EXPECT_TRUE(copy->as_draft);
    // Body, source text and processed text, each against the text it replaced.
    ASSERT_EQ(copy->text_rewrites.size(), 3u);
    EXPECT_EQ(copy->text_rewrites[0].old_text, k.processed);
    EXPECT_EQ(copy->text_rewrites[1], (TextRewrite{k.source, k.source}));
    EXPECT_EQ(copy->text_rewrites[2].old_text, k.processed);
    // The source's selections are gone with its old texts.
    EXPECT_EQ(write_compact(copy->document.metadata["selections"]), "[]");
  }

  // Without a configuration the source's stays; without a title the copy title applies.
  auto copy = prepare_memo_copy_with_text(store_.db(), source(), kSeed,
                                          {.processed_text = "p", .source_text = "s", .copied_at = kCopiedAt});
  ASSERT_TRUE(copy.has_value()) << copy.error().full_text();
  EXPECT_EQ(copy->document.metadata["memo"]["config_json"], "{}");
  EXPECT_EQ(copy->document.metadata["memo"]["title"], "Plan (copy)");
  EXPECT_EQ(copy->document.metadata["memo"]["source_type"], nullptr);
}

}  // namespace
}  // namespace quillet::documents
