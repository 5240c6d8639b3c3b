#include <gtest/gtest.h>

#include <string>

#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/labels/label_types.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

constexpr const char* kUncolouredLabelText =
    R"({"label_id":"l","revision":"r","name":"Work","color":null,"assigned_memo_count":0,)"
    R"("assignments_revision":"ar"})";

TEST(LabelSnapshotCodec, ReadsEveryFormToOneRecord) {
  test_support::expect_canonical_texts<LabelSnapshot>({
      {R"({"label_id":"l","revision":"r","name":"Work","assigned_memo_count":0,"assignments_revision":"ar"})",
       kUncolouredLabelText},
      {kUncolouredLabelText, kUncolouredLabelText},
      {R"(["l","r","Work",null,0,"ar"])", kUncolouredLabelText},
      {R"(["l","r","","#ff0000",18446744073709551615,""])",
       R"({"label_id":"l","revision":"r","name":"","color":"#ff0000","assigned_memo_count":18446744073709551615,)"
       R"("assignments_revision":""})"},
  });
}

TEST(LabelSnapshotCodec, RefusesWithTheRecordsTexts) {
  const auto label_with_count = [](const std::string& count) {
    return R"({"label_id":"l","revision":"r","name":"n","assigned_memo_count":)" + count +
           R"(,"assignments_revision":"ar"})";
  };
  test_support::expect_refusals<LabelSnapshot>({
      {R"({"label_id":"l","revision":"r","name":"n","assigned_memo_count":0,"assignments_revision":"ar",)"
       R"("description":""})",
       "unknown field `description`, expected one of `label_id`, `revision`, `name`, `color`, "
       "`assigned_memo_count`, `assignments_revision`",
       "description"},
      {label_with_count("-1"), "invalid value: integer `-1`, expected usize", "assigned_memo_count"},
      {label_with_count("2.5"), "invalid type: floating point `2.5`, expected usize", "assigned_memo_count"},
      {label_with_count(R"("3")"), "invalid type: string \"3\", expected usize", "assigned_memo_count"},
      {R"(["l","r","n",null,0])", "invalid length 5, expected struct LabelSnapshot with 6 elements", "."},
      {R"(["l","r","n",null,0,"ar",null])", "invalid length 7, expected fewer elements in array", "."},
      {R"({"label_id":"l","revision":"r","name":"n","assigned_memo_count":0})", "missing field `assignments_revision`",
       "."},
  });
}

}  // namespace
}  // namespace quillet::application_api_types
