#include <gtest/gtest.h>

#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/views/state/view_state.h"
#include "application_api_types/views/view_options.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

template <class T>
T state_value_from_content(const std::string& text) {
  auto decoded = json::decode_content<T>(test_support::parse_case(text));
  EXPECT_TRUE(decoded.has_value()) << text << ": " << decoded.error().message;
  return decoded.has_value() ? *decoded : T{};
}

// The small records and value sets of a view state, read from a bridge reply's buffered content.
TEST(ViewStateValuesContent, AcceptedForms) {
  EXPECT_EQ(state_value_from_content<DocumentSearchMode>(R"("meaning")"), DocumentSearchMode::Meaning);
  EXPECT_EQ(state_value_from_content<DocumentSearchMode>(R"({"meaning":null})"), DocumentSearchMode::Meaning);
  EXPECT_EQ(state_value_from_content<ViewPeriodMode>(R"({"year":{}})"), ViewPeriodMode::Year);
  EXPECT_EQ(state_value_from_content<NavigationLocation>("{}"), NavigationLocation{});
  EXPECT_EQ(state_value_from_content<NavigationLocation>(R"({"text_layer":null})"), NavigationLocation{});
  EXPECT_EQ(json::to_text(state_value_from_content<HistoryViewChoice>(R"(["c","Yesterday"])")),
            R"({"choice_id":"c","label":"Yesterday"})");
  EXPECT_EQ(json::to_text(state_value_from_content<DocumentSearchChoice>(R"({"text":"t","index":3})")),
            R"({"index":3,"text":"t"})");
  EXPECT_EQ(json::to_text(state_value_from_content<ViewPeriod>(
                R"({"mode":"week","anchor":"2026-01-05","custom_start":"","custom_end":""})")),
            R"({"mode":"week","anchor":"2026-01-05","custom_start":"","custom_end":""})");
}

TEST(ViewStateValuesContent, Refusals) {
  test_support::expect_content_refusals<DocumentSearchMode>({
      {R"("Meaning")", "unknown variant `Meaning`, expected `exact` or `meaning`", "."},
      {R"({"meaning":1})", "invalid type: integer `1`, expected unit", "meaning"},
  });
  test_support::expect_content_refusals<ViewDirection>({
      {R"({"asc":null,"desc":null})", "invalid value: map, expected map with a single key", "."},
      {"1", "invalid type: integer `1`, expected string or map", "."},
  });
  test_support::expect_content_refusals<std::vector<ViewPeriodMode>>({
      {R"(["day",null])", "invalid type: null, expected string or map", "[1]"},
  });
  test_support::expect_content_refusals<HistoryViewChoice>({
      {R"({"choice_id":"c"})", "missing field `label`", "."},
      {R"({"choice_id":"c","label":"l","memo_id":"m"})",
       "unknown field `memo_id`, expected `choice_id` or `label`", "memo_id"},
      {R"(["c"])", "invalid length 1, expected struct HistoryViewChoice with 2 elements", "."},
  });
  test_support::expect_content_refusals<ViewPeriod>({
      {R"({"mode":"week","anchor":"2026-01-05"})", "missing field `custom_start`", "."},
  });
  test_support::expect_content_refusals<DocumentSearchChoice>({
      {R"({"index":-1,"text":"t"})", "invalid value: integer `-1`, expected usize", "index"},
  });
  test_support::expect_content_refusals<ViewAttachment>({
      {R"({"attachment_id":"a","name":"n","revision":"r","selected":"yes"})",
       "invalid type: string \"yes\", expected a boolean", "selected"},
      {R"(["a","n","r"])", "invalid length 3, expected struct ViewAttachment with 4 elements", "."},
  });
}

}  // namespace
}  // namespace quillet::application_api_types
