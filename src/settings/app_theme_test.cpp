#include "settings/app_theme.h"

#include <gtest/gtest.h>

#include "core/json/codec_io.h"
#include "core/json/parse.h"
#include "core/test_support/codec_check.h"

namespace quillet::settings {
namespace {

namespace json = core::json;

json::Decoded<AppThemeRow> theme_from_text(const std::string& text) {
  auto value = json::parse(text);
  EXPECT_TRUE(value.has_value()) << text;
  return json::decode_value<AppThemeRow>(value.has_value() ? *value : json::Json());
}

TEST(AppThemeRow, ReadsWithDefaultsAndWritesEveryKeyInOrder) {
  struct Case {
    std::string input;
    std::string written;
  };
  const std::string defaults = R"({"hue":230.0,"saturation":0.6,"mode":"dark","customHue":null,"customSaturation":null})";
  const std::vector<Case> cases = {
      {"{}", defaults},
      {R"({"customHue":null})", defaults},
      {R"({"hue":200,"accent":"x"})", R"({"hue":200.0,"saturation":0.6,"mode":"dark","customHue":null,"customSaturation":null})"},
      {R"({"hue":1,"hue":2.5})", R"({"hue":2.5,"saturation":0.6,"mode":"dark","customHue":null,"customSaturation":null})"},
      {R"({"mode":"light","customSaturation":0.25,"customHue":12,"saturation":1})",
       R"({"hue":230.0,"saturation":1.0,"mode":"light","customHue":12.0,"customSaturation":0.25})"},
      {R"([10,0.5,"light",null,7])", R"({"hue":10.0,"saturation":0.5,"mode":"light","customHue":null,"customSaturation":7.0})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    auto theme = theme_from_text(c.input);
    ASSERT_TRUE(theme.has_value()) << theme.error().message;
    EXPECT_EQ(json::to_text(*theme), c.written);
  }
  test_support::expect_round_trip(AppThemeRow{12.5, 0.25, "light", 3.0, 0.5});
}

TEST(AppThemeRow, Refusals) {
  struct Case {
    std::string input;
    std::string message;
    std::string path;
  };
  const std::vector<Case> cases = {
      {R"({"mode":5})", "invalid type: integer `5`, expected a string", "mode"},
      {R"({"hue":null})", "invalid type: null, expected f64", "hue"},
      {R"({"saturation":"0.5"})", "invalid type: string \"0.5\", expected f64", "saturation"},
      {R"({"customHue":true})", "invalid type: boolean `true`, expected f64", "customHue"},
      {R"("dark")", "invalid type: string \"dark\", expected struct AppThemeRow", "."},
      {R"([1,2,"m",null,null,6])", "invalid length 6, expected fewer elements in array", "."},
      // Every field is defaulted in the object form, yet the array form must give all five.
      {R"([1,2,"m",null])", "invalid length 4, expected struct AppThemeRow with 5 elements", "."},
      {R"([])", "invalid length 0, expected struct AppThemeRow with 5 elements", "."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    auto theme = theme_from_text(c.input);
    ASSERT_FALSE(theme.has_value());
    EXPECT_EQ(theme.error().message, c.message);
    EXPECT_EQ(theme.error().path, c.path);
  }
}

}  // namespace
}  // namespace quillet::settings
