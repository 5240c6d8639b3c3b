#include <gtest/gtest.h>

#include <string>

#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/editor/editor_target.h"
#include "application_api_types/recovery/recovery.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

constexpr const char* kSourceEditorTargetText =
    R"({"memo_id":"m","text_layer":"source","editor_session_id":"e","expected_draft_revision":"d",)"
    R"("expected_revision":"r"})";

// An absent text layer is the source layer; the array form keeps the layer's position.
TEST(RecoveryContinueRequestCodec, ReadsTargetsAndRequests) {
  test_support::expect_canonical_texts<EditorMutationTarget>({
      {R"({"memo_id":"m","editor_session_id":"e","expected_draft_revision":"d","expected_revision":"r"})",
       kSourceEditorTargetText},
      {R"(["m",{"source":null},"e","d","r"])", kSourceEditorTargetText},
      {R"({"memo_id":"","text_layer":"processed","editor_session_id":"","expected_draft_revision":"",)"
       R"("expected_revision":""})",
       R"({"memo_id":"","text_layer":"processed","editor_session_id":"","expected_draft_revision":"",)"
       R"("expected_revision":""})"},
  });
  const std::string request_text = std::string(R"({"target":)") + kSourceEditorTargetText +
                                   R"(,"recovery_id":"c","expected_recovery_revision":"cr","idempotency_key":"k"})";
  test_support::expect_canonical_texts<RecoveryContinueRequest>({
      {request_text, request_text},
      {R"([["m","source","e","d","r"],"c","cr","k"])", request_text},
  });
}

TEST(RecoveryContinueRequestCodec, RefusesTargetsAndRequests) {
  test_support::expect_refusals<EditorMutationTarget>({
      {R"({"memo_id":"m","text_layer":null,"editor_session_id":"e","expected_draft_revision":"d",)"
       R"("expected_revision":"r"})",
       "invalid type: null, expected string or map", "text_layer"},
      {R"({"memo_id":"m","document_scope_id":"s","editor_session_id":"e","expected_draft_revision":"d",)"
       R"("expected_revision":"r"})",
       "unknown field `document_scope_id`, expected one of `memo_id`, `text_layer`, `editor_session_id`, "
       "`expected_draft_revision`, `expected_revision`",
       "document_scope_id"},
      {R"({"expected_draft_revision":"d","expected_revision":"r"})", "missing field `memo_id`", "."},
      {R"(["m"])", "invalid length 2, expected struct EditorMutationTarget with 5 elements", "."},
      {R"({"memo_id":"m","editor_session_id":7,"expected_draft_revision":"d","expected_revision":"r"})",
       "invalid type: integer `7`, expected a string", "editor_session_id"},
      {R"("m")", "invalid type: string \"m\", expected struct EditorMutationTarget", "."},
  });
  test_support::expect_refusals<RecoveryContinueRequest>({
      {R"([["m","source","e","d","r"],"c","cr","k",1])", "invalid length 5, expected fewer elements in array", "."},
      {R"([["m","source","e","d","r"],"c"])",
       "invalid length 2, expected struct RecoveryContinueRequest with 4 elements", "."},
      {R"({"target":["m","source","e","d","r"],"recovery_id":"c","expected_recovery_revision":"cr",)"
       R"("idempotency_key":5})",
       "invalid type: integer `5`, expected a string", "idempotency_key"},
      {R"({"recovery_id":"c"})", "missing field `target`", "."},
      {R"({"target":["m","source","e","d","r"],"recovery_id":"c","expected_recovery_revision":"cr",)"
       R"("idempotency_key":"k","memo_id":"m"})",
       "unknown field `memo_id`, expected one of `target`, `recovery_id`, `expected_recovery_revision`, "
       "`idempotency_key`",
       "memo_id"},
      {"null", "invalid type: null, expected struct RecoveryContinueRequest", "."},
  });
}

}  // namespace
}  // namespace quillet::application_api_types
