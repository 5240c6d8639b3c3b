#include "agent_task/interp/document_evidence.h"

#include <gtest/gtest.h>

#include "application_api_types/core_types/write_receipts.h"
#include "core/crypto.h"
#include "core/json/codec_io.h"

namespace quillet::agent_task::interp {
namespace {

namespace api = application_api_types;

// The reads a run holds: memo id, revision and layer to the complete text.
using HeldReads = std::map<std::tuple<std::string, std::string, std::string>, std::string>;

// Each old text must occur exactly once and not be empty.
std::optional<std::string> replace_each_once(std::string_view text, const api::EditCandidate& edit) {
  std::string out(text);
  for (const api::Replacement& r : edit.replacements) {
    const std::size_t at = out.find(r.old_text);
    if (r.old_text.empty() || at == std::string::npos || out.find(r.old_text, at + 1) != std::string::npos)
      return std::nullopt;
    out.replace(at, r.old_text.size(), r.new_text);
  }
  return out;
}

DocumentEvidenceServices evidence_services(const HeldReads& reads) {
  DocumentEvidenceServices services;
  services.reconstruct_text = [&reads](const Scope&, std::string_view memo, std::string_view revision,
                                       std::string_view layer, bool) -> std::optional<ReconstructedText> {
    auto it = reads.find({std::string(memo), std::string(revision), std::string(layer)});
    if (it == reads.end()) return std::nullopt;
    return ReconstructedText{it->second, core::sha256_hex(it->second), it->second.size()};
  };
  services.apply_replacements = replace_each_once;
  return services;
}

// One committed edit of a memo, its request and result as the run recorded them.
struct RecordedEdit {
  std::string out = "edit";
  std::string memo = "m1";
  std::string before_revision = "r1";
  std::string after_revision = "r2";
  std::string base = "hello world";
  std::vector<api::Replacement> replacements = {{"world", "there"}};
  std::function<void(Json& args, Json& result)> change;
};

struct EditRun {
  Scope scope;
  std::vector<StepRecord> steps;
  HeldReads reads;
  std::map<std::string, std::string> latest;

  EditRun() { scope.presented_results.emplace(); }

  void add(const RecordedEdit& e) {
    api::EditRequest request{e.memo, api::TextLayer::Source, e.before_revision, "key", e.replacements};
    const std::string after = replace_each_once(e.base, api::EditCandidate{e.replacements}).value_or("");
    api::DocumentEditResult result;
    result.receipt.operation_id = "op";
    result.receipt.status = "committed";
    result.receipt.affected_ids = {e.memo};
    result.receipt.memo.emplace();
    result.receipt.memo->memo_id = e.memo;
    result.receipt.memo->revision = e.after_revision;
    result.exact_edit_proof = api::ExactEditCommitProof{1,
                                                        api::TextLayer::Source,
                                                        e.before_revision,
                                                        e.after_revision,
                                                        core::sha256_hex(e.base),
                                                        core::sha256_hex(after),
                                                        e.base.size(),
                                                        after.size()};
    StepRecord step;
    step.kind = ToolStep{"documents_edit"};
    step.out = e.out;
    step.args = core::json::to_value(request);
    step.result_full = core::json::to_value(result);
    if (e.change) e.change(step.args, step.result_full);
    ScopeVar var;
    var.source = ToolSource{"documents_edit"};
    var.value = step.result_full;
    scope.vars[e.out] = var;
    reads[{e.memo, e.before_revision, "source"}] = e.base;
    latest[e.memo] = e.after_revision;
    steps.push_back(std::move(step));
  }

  std::vector<ExactEditEvidence> collect(std::uint64_t& budget) const {
    return collect_exact_edit_evidence(scope, steps, latest, budget, true, evidence_services(reads));
  }
};

std::vector<std::string> evidence_outputs(const std::vector<ExactEditEvidence>& evidence) {
  std::vector<std::string> names;
  for (const auto& e : evidence) names.push_back(e.output_name);
  return names;
}

TEST(DocumentEditEvidence, WhatProvesAnEdit) {
  const auto changed = [](std::function<void(Json&, Json&)> change) {
    RecordedEdit e;
    e.change = std::move(change);
    return e;
  };
  struct Case {
    const char* name;
    RecordedEdit edit;
    bool proven;
  };
  const std::vector<Case> cases = {
      {"a committed exact edit", RecordedEdit{}, true},
      {"without a text layer the request is on the source layer",
       changed([](Json& args, Json&) { args.erase("text_layer"); }), true},
      {"129 replacements", changed([](Json& args, Json&) {
         for (int k = 0; k < 128; ++k) args["replacements"].push_back(Json{{"old_text", "x"}, {"new_text", "y"}});
       }),
       false},
      {"replacement texts of 8388609 bytes",
       changed([](Json& args, Json&) { args["replacements"][0]["new_text"] = std::string(8388609 - 5, 'n'); }), false},
      {"an unknown key in a replacement", changed([](Json& args, Json&) { args["replacements"][0]["x"] = 1; }), false},
      {"an unknown key at the top", changed([](Json& args, Json&) { args["x"] = 1; }), false},
      {"no proof", changed([](Json&, Json& result) { result.erase("exact_edit_proof"); }), false},
      {"a null proof", changed([](Json&, Json& result) { result["exact_edit_proof"] = nullptr; }), false},
      {"proof version 2", changed([](Json&, Json& result) { result["exact_edit_proof"]["version"] = 2; }), false},
      {"partially applied", changed([](Json&, Json& result) { result["status"] = "partially_applied"; }), false},
      {"no memo", changed([](Json&, Json& result) { result["memo"] = nullptr; }), false},
      {"empty operation id", changed([](Json&, Json& result) { result["operation_id"] = ""; }), false},
      {"memo not affected", changed([](Json&, Json& result) { result["affected_ids"] = Json::array({"m2"}); }), false},
      {"proof on the processed layer",
       changed([](Json&, Json& result) { result["exact_edit_proof"]["text_layer"] = "processed"; }), false},
      {"upper-case digest", changed([](Json&, Json& result) {
         std::string digest = result["exact_edit_proof"]["after_content_digest"];
         for (char& c : digest) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
         result["exact_edit_proof"]["after_content_digest"] = digest;
       }),
       false},
      {"after byte count that the replacements do not give",
       changed([](Json&, Json& result) { result["exact_edit_proof"]["after_byte_count"] = 12; }), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditRun run;
    run.add(c.edit);
    std::uint64_t budget = 67108864;
    const auto evidence = run.collect(budget);
    ASSERT_EQ(evidence.size(), c.proven ? 1u : 0u);
    if (!c.proven) continue;
    EXPECT_EQ(evidence[0].output_name, "edit");
    EXPECT_EQ(evidence[0].committed_text, "hello there");
    EXPECT_EQ(evidence[0].request.memo_id, "m1");
    EXPECT_EQ(evidence[0].proof.after_revision, "r2");
  }
}

TEST(DocumentEditEvidence, RecordsOfTheRun) {
  RecordedEdit edit;
  {
    SCOPED_TRACE("no presented results");
    EditRun run;
    run.add(edit);
    run.scope.presented_results.reset();
    std::uint64_t budget = 1000;
    EXPECT_TRUE(run.collect(budget).empty());
  }
  {
    SCOPED_TRACE("a failed step, a dotted tool name, an overwritten variable");
    for (int variant = 0; variant < 3; ++variant) {
      EditRun run;
      run.add(edit);
      if (variant == 0) run.steps[0].error = "failed";
      if (variant == 1) run.steps[0].kind = ToolStep{"documents.edit"};
      if (variant == 2) run.scope.vars["edit"].value["status"] = "overwritten";
      std::uint64_t budget = 1000;
      EXPECT_TRUE(run.collect(budget).empty()) << variant;
    }
  }
  {
    SCOPED_TRACE("a later edit of the memo makes the earlier one stale");
    EditRun run;
    run.add(edit);
    RecordedEdit later = edit;
    later.out = "later";
    later.before_revision = "r2";
    later.after_revision = "r3";
    later.base = "hello there";
    later.replacements = {{"there", "again"}};
    run.add(later);
    std::uint64_t budget = 1000;
    EXPECT_EQ(evidence_outputs(run.collect(budget)), std::vector<std::string>{"later"});
  }
  {
    SCOPED_TRACE("of two verified edits of one memo layer only the newer is reported");
    EditRun run;
    run.add(edit);
    RecordedEdit again = edit;
    again.out = "again";
    run.add(again);
    std::uint64_t budget = 1000;
    EXPECT_EQ(evidence_outputs(run.collect(budget)), std::vector<std::string>{"again"});
  }
  {
    SCOPED_TRACE("an empty replacement list costs nothing and proves nothing");
    EditRun run;
    RecordedEdit empty = edit;
    empty.replacements.clear();
    run.add(empty);
    std::uint64_t budget = 1000;
    EXPECT_TRUE(run.collect(budget).empty());
    EXPECT_EQ(budget, 1000u);
  }
}

TEST(DocumentEditEvidence, WorkBudgetAndCarriedText) {
  // Cost: 11 base bytes times 5 bytes of old text.
  struct Case {
    const char* name;
    std::uint64_t budget;
    std::size_t entries;
    std::uint64_t left;
  };
  const Case cases[] = {
      {"exactly the cost", 55, 1, 0},
      {"one short", 54, 0, 54},
      {"plenty", 1000, 1, 945},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditRun run;
    run.add(RecordedEdit{});
    std::uint64_t budget = c.budget;
    EXPECT_EQ(run.collect(budget).size(), c.entries);
    EXPECT_EQ(budget, c.left);
  }
  {
    SCOPED_TRACE("spent on a step that fails later");
    EditRun run;
    RecordedEdit e;
    e.change = [](Json&, Json& result) { result["exact_edit_proof"]["after_content_digest"] = std::string(64, '0'); };
    run.add(e);
    std::uint64_t budget = 100;
    EXPECT_TRUE(run.collect(budget).empty());
    EXPECT_EQ(budget, 45u);
  }
  for (std::size_t size : {8192u, 8193u}) {
    SCOPED_TRACE(size);
    EditRun run;
    RecordedEdit e;
    e.base = std::string(size - 1, 'a') + "b";
    e.replacements = {{"b", "c"}};
    run.add(e);
    std::uint64_t budget = 1u << 20;
    const auto evidence = run.collect(budget);
    ASSERT_EQ(evidence.size(), 1u);
    EXPECT_EQ(evidence[0].committed_text.has_value(), size == 8192u);
  }
}

}  // namespace
}  // namespace quillet::agent_task::interp
