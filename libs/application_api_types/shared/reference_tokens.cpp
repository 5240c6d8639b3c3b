#include "application_api_types/shared/reference_tokens.h"

#include "core/text.h"

namespace quillet::application_api_types {

namespace json = core::json;

const json::RecordSpec& describe(const MemoReferenceTarget*) {
  static const auto spec = json::record<MemoReferenceTarget>("MemoReferenceTarget", json::closed)
                               .api_module("references")
                               .field<&MemoReferenceTarget::memo_id>("memo_id")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const AgentReferenceTarget*) {
  static const auto spec = json::record<AgentReferenceTarget>("AgentReferenceTarget", json::closed)
                               .api_module("references")
                               .field<&AgentReferenceTarget::report_id>("report_id")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ReminderReferenceTarget*) {
  static const auto spec = json::record<ReminderReferenceTarget>("ReminderReferenceTarget", json::closed)
                               .api_module("references")
                               .field<&ReminderReferenceTarget::plan_id>("plan_id")
                               .field<&ReminderReferenceTarget::instance_date>("instance_date")
                               .build();
  return spec;
}

const json::TaggedSpec& describe(const ReferenceTarget*) {
  static const auto spec = json::tagged<ReferenceTarget>("ReferenceTarget", "kind", json::closed,
                                                         {json::alternative<MemoReferenceTarget>("memo"),
                                                          json::alternative<AgentReferenceTarget>("agent"),
                                                          json::alternative<ReminderReferenceTarget>("reminder")})
                               .api_module("references");
  return spec;
}

namespace {

bool is_unreserved_id_byte(char c) { return core::is_ascii_alnum(c) || c == '-' || c == '.' || c == '_' || c == '~'; }

int hex_value(char c) {
  if (core::is_ascii_digit(c)) return c - '0';
  return core::ascii_lower(c) - 'a' + 10;
}

bool is_control_char(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

// YYYY-MM-DD in shape only.
bool is_instance_date_shape(std::string_view date) {
  if (date.size() != 10) return false;
  for (std::size_t i = 0; i < date.size(); ++i) {
    const bool dash = i == 4 || i == 7;
    if (dash ? date[i] != '-' : !core::is_ascii_digit(date[i])) return false;
  }
  return true;
}

}  // namespace

std::string encode_reference_id(std::string_view id) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(id.size());
  for (const char c : id) {
    if (is_unreserved_id_byte(c)) {
      out.push_back(c);
      continue;
    }
    const auto byte = static_cast<unsigned char>(c);
    out.push_back('%');
    out.push_back(kHex[byte >> 4]);
    out.push_back(kHex[byte & 0x0F]);
  }
  return out;
}

std::optional<std::string> decode_reference_id(std::string_view encoded) {
  std::string id;
  id.reserve(encoded.size());
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    const char c = encoded[i];
    if (is_unreserved_id_byte(c)) {
      id.push_back(c);
    } else if (c == '%' && i + 2 < encoded.size() && core::is_ascii_hex_digit(encoded[i + 1]) &&
               core::is_ascii_hex_digit(encoded[i + 2])) {
      id.push_back(static_cast<char>(hex_value(encoded[i + 1]) * 16 + hex_value(encoded[i + 2])));
      i += 2;
    } else {
      return std::nullopt;
    }
  }
  if (id.empty() || !core::is_valid_utf8(id)) return std::nullopt;
  for (std::size_t pos = 0; pos < id.size();) {
    const auto decoded = core::decode_char(id, pos);
    if (!decoded || is_control_char(decoded->value)) return std::nullopt;
    pos += decoded->length;
  }
  return id;
}

std::string format_reference_token(const ReferenceTarget& target) {
  if (const auto* memo = std::get_if<MemoReferenceTarget>(&target)) {
    return core::concat({"[[memo:", encode_reference_id(memo->memo_id), "]]"});
  }
  if (const auto* agent = std::get_if<AgentReferenceTarget>(&target)) {
    return core::concat({"[[agent:", encode_reference_id(agent->report_id), "]]"});
  }
  const auto& reminder = std::get<ReminderReferenceTarget>(target);
  return core::concat({"[[reminder:", encode_reference_id(reminder.plan_id), "@", reminder.instance_date, "]]"});
}

std::optional<ReferenceTarget> parse_reference_token(std::string_view text) {
  if (text.size() < 4 || !text.starts_with("[[") || !text.ends_with("]]")) return std::nullopt;
  const std::string_view inner = text.substr(2, text.size() - 4);
  if (inner.find_first_of("\n\r]") != std::string_view::npos) return std::nullopt;
  const std::size_t colon = inner.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view keyword = inner.substr(0, colon);
  std::string_view value = inner.substr(colon + 1);
  value = value.substr(0, value.find('|'));
  if (keyword == "memo" || keyword == "agent") {
    auto id = decode_reference_id(value);
    if (!id) return std::nullopt;
    if (keyword == "memo") return MemoReferenceTarget{std::move(*id)};
    return AgentReferenceTarget{std::move(*id)};
  }
  if (keyword == "reminder") {
    const std::size_t at = value.rfind('@');
    if (at == std::string_view::npos) return std::nullopt;
    const std::string_view date = value.substr(at + 1);
    if (!is_instance_date_shape(date)) return std::nullopt;
    auto plan_id = decode_reference_id(value.substr(0, at));
    if (!plan_id) return std::nullopt;
    return ReminderReferenceTarget{std::move(*plan_id), std::string(date)};
  }
  return std::nullopt;
}

}  // namespace quillet::application_api_types
