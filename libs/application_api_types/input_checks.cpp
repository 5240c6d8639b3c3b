#include "application_api_types/input_checks.h"

#include <array>
#include <utility>
#include <vector>

#include "core/text.h"

namespace quillet::application_api_types {

namespace json = core::json;

const json::RecordSpec& describe(const ApiLimits*) {
  static const auto spec =
      json::record<ApiLimits>("ApiLimits", json::open)
          .api_module("")
          .field<&ApiLimits::frame_bytes>("frame_bytes")
          .field<&ApiLimits::page_size>("page_size")
          .field<&ApiLimits::binary_chunk_bytes>("binary_chunk_bytes")
          .field<&ApiLimits::document_codec_bytes>("document_codec_bytes",
                                                   json::doc("None means no independent total-document admission."))
          .build();
  return spec;
}

ApiLimits published_limits() { return ApiLimits{std::uint64_t{1} << 20, 200, std::uint64_t{256} << 10, std::nullopt}; }

namespace {

// The required top-level fields of a plain object contract that the request object lacks; empty when the
// contract is not one (a union, a reference, an odd "required" list) or the request is no object.
std::vector<std::string> missing_required_fields(const nlohmann::json& schema, const nlohmann::json& request) {
  constexpr std::size_t kMaxRequired = 32;
  constexpr std::size_t kMaxFieldBytes = 64;
  if (!request.is_object() || !schema.is_object()) return {};
  auto type = schema.find("type");
  if (type == schema.end() || !type->is_string() || type->get_ref<const std::string&>() != "object") return {};
  for (const char* keyword : {"oneOf", "anyOf", "allOf", "$ref"})
    if (schema.contains(keyword)) return {};
  auto required = schema.find("required");
  auto properties = schema.find("properties");
  if (required == schema.end() || !required->is_array() || required->size() > kMaxRequired) return {};
  if (properties == schema.end() || !properties->is_object()) return {};
  std::vector<std::string> missing;
  for (const nlohmann::json& entry : *required) {
    if (!entry.is_string()) return {};
    const auto& name = entry.get_ref<const std::string&>();
    if (name.size() > kMaxFieldBytes || !properties->contains(name)) return {};
    if (!request.contains(name)) missing.push_back(name);
  }
  return missing;
}

}  // namespace

std::expected<nlohmann::json, core::ApiError> check_required_input_fields(const OperationDescriptor& descriptor,
                                                                          nlohmann::json request) {
  if (descriptor.normalise == nullptr) {
    return std::unexpected(core::ApiError::make(core::ErrorCode::CapabilityUnavailable,
                                                "A compiled operation input contract is required", true));
  }
  std::vector<std::string> missing = missing_required_fields(descriptor.input_schema, request);
  auto normalised = descriptor.normalise(request);
  if (normalised) return normalised;
  core::ApiError error = std::move(normalised).error();
  if (error.code == core::ErrorCode::InvalidArgument && !missing.empty()) {
    if (!error.details.is_object()) error.details = nlohmann::json::object();
    error.details["missing_fields"] = missing;
  }
  return std::unexpected(std::move(error));
}

std::expected<std::string, core::ApiError> require_idempotency_key(std::optional<std::string> key) {
  if (!key || key->empty()) {
    return std::unexpected(
        core::ApiError::make(core::ErrorCode::InvalidArgument, "A nonempty idempotency key is required", false));
  }
  return std::move(*key);
}

std::string_view domain_description(std::string_view domain) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kDescriptions = {{
      {"content", "Read and precisely edit persisted document text; bodies, versions and continuation."},
      {"memos", "Saved memo identity, metadata, counting and search. Metadata reads do not contain the body."},
      {"drafts", "Review drafts and explicit saving or discarding."},
      {"planning", "Personal reminders, recurrence and separate agent schedules."},
      {"agents", "Application agent jobs, retained inputs, reports and completion status."},
      {"organization", "Folders, labels, links and references using distinct resource identities."},
      {"editor", "Unsaved editor text, selection, visual documents and recovery."},
      {"context", "Application context, navigation and tool discovery. Excludes Settings and Trash."},
      {"conversation", "Assistant chats, versioned history, speech and reply files."},
      {"files", "Attachments, capture, processing, drawings and document import/export."},
      {"recovery", "Conflicts, retained versions and recovery without losing current edits."},
      {"help", "Versioned product instructions and exact section references."},
  }};
  for (const auto& [id, text] : kDescriptions)
    if (id == domain) return text;
  return "Application operations and resource controls.";
}

namespace {

int hex_value(char c) {
  if (core::is_ascii_digit(c)) return c - '0';
  return core::ascii_lower(c) - 'a' + 10;
}

// Percent-decodes an unreserved text; none when it holds any other character or a bad escape.
std::optional<std::string> percent_decode_unreserved(std::string_view text) {
  std::string out;
  for (std::size_t k = 0; k < text.size(); ++k) {
    const char c = text[k];
    if (core::is_ascii_alnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out.push_back(c);
    } else if (c == '%' && k + 2 < text.size() && core::is_ascii_hex_digit(text[k + 1]) &&
               core::is_ascii_hex_digit(text[k + 2])) {
      out.push_back(static_cast<char>(hex_value(text[k + 1]) * 16 + hex_value(text[k + 2])));
      k += 2;
    } else {
      return std::nullopt;
    }
  }
  return out;
}

bool is_uuid_text(std::string_view id) {
  if (id.size() != 36) return false;
  for (std::size_t k = 0; k < id.size(); ++k) {
    const bool dash_place = k == 8 || k == 13 || k == 18 || k == 23;
    if (dash_place ? id[k] != '-' : !core::is_ascii_hex_digit(id[k])) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> help_citation_section_id(std::string_view token) {
  constexpr std::string_view kOpen = "[[help:";
  constexpr std::string_view kClose = "]]";
  if (token.size() < 9 || !token.starts_with(kOpen) || !token.ends_with(kClose)) return std::nullopt;
  const std::string_view inner = token.substr(kOpen.size(), token.size() - kOpen.size() - kClose.size());
  if (inner.find_first_of("\n\r]") != std::string_view::npos) return std::nullopt;
  const std::string_view section = inner.substr(0, inner.find('|'));
  auto decoded = percent_decode_unreserved(section);
  if (!decoded || !is_uuid_text(*decoded)) return std::nullopt;
  return core::ascii_lowercase(*decoded);
}

}  // namespace quillet::application_api_types
