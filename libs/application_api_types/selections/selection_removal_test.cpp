#include "application_api_types/selections/selection_removal.h"

#include <gtest/gtest.h>

#include "application_api_types/contract.h"
#include "application_api_types/normaliser_cases.h"
#include "core/json/codec_io.h"
#include "core/json/parse.h"

namespace quillet::application_api_types {
namespace {

using test_support::expect_normaliser_cases;

TEST(SelectionUpdateRequests, Normalise) {
  expect_normaliser_cases(
      &normalise_request<SelectionUpdateRequest>,
      {
          {R"({"memo_id":"m","selection_id":"s","expected_revision":"r","idempotency_key":"k",
               "target":{"kind":"exact","quote":"q"}})",
           R"({"expected_revision":"r","idempotency_key":"k","memo_id":"m","selection_id":"s",
               "target":{"kind":"exact","quote":"q"},"text_layer":"source"})"},
          {R"(["m","s","processed","r","k",["range",1,4]])",
           R"({"expected_revision":"r","idempotency_key":"k","memo_id":"m","selection_id":"s",
               "target":{"end":4,"kind":"range","start":1},"text_layer":"processed"})"},
          {R"({"memo_id":"m","selection_id":"s","expected_revision":"r","idempotency_key":"k"})", nullptr,
           "missing field `target`"},
          {R"({"memo_id":"m","selection_id":"s","idempotency_key":"k"})", nullptr,
           "missing field `expected_revision`"},
          {R"({"memo_id":"m","selection_id":"s","expected_revision":"r","idempotency_key":"k","comment":"c",
               "target":["exact","q"]})",
           nullptr,
           "unknown field `comment`, expected one of `memo_id`, `selection_id`, `text_layer`, `expected_revision`, "
           "`idempotency_key`, `target`",
           "comment"},
          {R"({"memo_id":"m","selection_id":"s","expected_revision":5,"idempotency_key":"k","target":["exact","q"]})",
           nullptr, "invalid type: integer `5`, expected a string", "expected_revision"},
          {R"({"memo_id":"m","selection_id":"s","expected_revision":"r","idempotency_key":"k",
               "target":{"kind":"word"}})",
           nullptr, "unknown variant `word`, expected `exact` or `range`", "target.kind"},
          {R"(["m","s"])", nullptr, "invalid length 3, expected struct SelectionUpdateRequest with 6 elements"},
          {R"(["m","s","source","r","k"])", nullptr,
           "invalid length 5, expected struct SelectionUpdateRequest with 6 elements"},
          {R"(["m","s","source","r","k",["exact","q"],1])", nullptr,
           "invalid length 7, expected fewer elements in array"},
      });
}

TEST(SelectionRemovalRequests, RemoveOne) {
  expect_normaliser_cases(
      &normalise_request<SelectionRemoveRequest>,
      {
          {R"({"memo_id":"m","selection_id":"s","expected_revision":"r","idempotency_key":"k",
               "related_policy":"remove"})",
           R"({"expected_revision":"r","idempotency_key":"k","memo_id":"m","related_memos":[],
               "related_policy":"remove","selection_id":"s"})"},
          {R"(["m","s","r","k",{"reject":null}])",
           R"({"expected_revision":"r","idempotency_key":"k","memo_id":"m","related_memos":[],
               "related_policy":"reject","selection_id":"s"})"},
          {R"({"memo_id":"m","selection_id":"s","expected_revision":"r","idempotency_key":"k"})", nullptr,
           "missing field `related_policy`"},
          {R"({"memo_id":"m","selection_id":"s","expected_revision":"r","idempotency_key":"k",
               "related_policy":"reject","note":"n"})",
           nullptr,
           "unknown field `note`, expected one of `memo_id`, `selection_id`, `expected_revision`, `idempotency_key`, "
           "`related_policy`, `related_memos`",
           "note"},
          {R"({"memo_id":"m","selection_id":1,"expected_revision":"r","idempotency_key":"k",
               "related_policy":"reject","zeta":1})",
           nullptr, "invalid type: integer `1`, expected a string", "selection_id"},
          {R"(["m","s","r","k",{"reject":1}])", nullptr, "invalid type: integer `1`, expected unit",
           "[4].reject"},
          {R"(["m","s","r","k",{}])", nullptr, "invalid value: map, expected map with a single key", "[4]"},
          {R"(["m","s","r","k","keep"])", nullptr, "unknown variant `keep`, expected `reject` or `remove`", "[4]"},
          {R"(["m","s","r","k",true])", nullptr, "invalid type: boolean `true`, expected string or map", "[4]"},
          {R"(["m","s","r","k","reject",null])", nullptr, "invalid type: null, expected a sequence", "[5]"},
          {R"(["m","s","r","k","reject",[{"memo_id":"m2"}]])", nullptr, "missing field `expected_revision`",
           "[5][0]"},
          {R"(["m","s","r","k","reject",[],"x"])", nullptr, "invalid length 7, expected fewer elements in array"},
          {R"(["m","s","r","k"])", nullptr, "invalid length 4, expected struct SelectionRemoveRequest with 6 elements"},
          {"null", nullptr, "invalid type: null, expected struct SelectionRemoveRequest"},
      });
}

TEST(SelectionRemovalRequests, RemoveMany) {
  expect_normaliser_cases(
      &normalise_request<SelectionRemoveManyRequest>,
      {
          // Without a document the canonical form has none, not null; an empty set is the operation's to refuse.
          {R"({"memo_id":"m","expected_revision":"r","selection_ids":[],"related_policy":"reject",
               "idempotency_key":"k","document":null})",
           R"({"expected_revision":"r","idempotency_key":"k","memo_id":"m","related_memos":[],
               "related_policy":"reject","selection_ids":[]})"},
          {R"(["m","r",["s"],"remove"])", nullptr,
           "invalid length 6, expected struct SelectionRemoveManyRequest with 7 elements"},
          {R"({"memo_id":"m","expected_revision":"r","selection_ids":["s"],"related_policy":"reject",
               "idempotency_key":"k","note":1})",
           nullptr,
           "unknown field `note`, expected one of `memo_id`, `expected_revision`, `selection_ids`, `related_policy`, "
           "`related_memos`, `document`, `idempotency_key`",
           "note"},
          {R"({"memo_id":"m","expected_revision":"r","selection_ids":["s"],
               "related_policy":{"reject":null,"remove":null},"idempotency_key":"k"})",
           nullptr, "invalid value: map, expected map with a single key", "related_policy"},
      });
}

}  // namespace
}  // namespace quillet::application_api_types
