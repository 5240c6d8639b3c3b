#include "documents/conflicts/previous_versions.h"

#include <array>
#include <utility>

#include "core/crypto.h"
#include "core/json/codec_io.h"
#include "documents/store/paths.h"

namespace quillet::documents {

const core::json::RecordSpec& describe(const PreviousIdentity*) {
  static const auto spec = core::json::record<PreviousIdentity>("PreviousIdentity", core::json::closed)
                               .field<&PreviousIdentity::kind>("kind")
                               .field<&PreviousIdentity::id>("id")
                               .build();
  return spec;
}

std::string encode_previous_identity(const PreviousIdentity& identity) { return core::json::to_text(identity); }

std::string previous_conflict_id(const PreviousIdentity& identity) {
  return "previous:" + core::base64url_encode(encode_previous_identity(identity));
}

namespace {

bool is_document_kind(std::string_view kind) {
  return kind == "note" || kind == "run" || kind == "label" || kind == "folder";
}

bool is_hex_lower(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// A stem as document_file_stem makes it: plain letters, digits, "_" and "-", or "~" and 64 hexadecimal digits.
bool is_file_stem(std::string_view stem) {
  if (stem.size() == 65 && stem.front() == '~') {
    for (char c : stem.substr(1)) {
      if (!is_hex_lower(c)) return false;
    }
    return true;
  }
  if (stem.empty() || stem.size() > 128) return false;
  for (char c : stem) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!letter && !(c >= '0' && c <= '9') && c != '_' && c != '-') return false;
  }
  return true;
}

// Whether `path` is "<dir>/<stem>.<ext>" for one of the four document directories.
bool is_document_relative_path(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kAreas{{
      {"notes/", ".md"}, {"runs/", ".md"}, {"folders/", ".json"}, {"labels/", ".json"}}};
  for (const auto& [dir, ext] : kAreas) {
    if (path.starts_with(dir) && path.ends_with(ext) && path.size() > dir.size() + ext.size())
      return is_file_stem(path.substr(dir.size(), path.size() - dir.size() - ext.size()));
  }
  return false;
}

}  // namespace

core::Result<Document> read_previous_version_document(const std::filesystem::path& store_dir,
                                                      std::string_view relative_path) {
  constexpr std::string_view kArea = "recovery/";
  if (!relative_path.starts_with(kArea) || !is_document_relative_path(relative_path.substr(kArea.size())))
    return core::fail("Invalid previous version path");
  const std::string bytes = QUILLET_TRY(read_document_file(store_dir / std::string(relative_path)));
  Document document = QUILLET_TRY(decode_document(bytes));
  if (document_relative_path(document.kind, document.id) != relative_path.substr(kArea.size()))
    return core::fail("Previous version identity changed");
  return document;
}

core::Result<LoadedConflict> build_previous_version_conflict(const std::filesystem::path& store_dir,
                                                             Document previous, const PreviousIdentity& identity,
                                                             const std::optional<std::string>& modified) {
  if (!is_document_kind(identity.kind) || !is_safe_document_id(identity.id))
    return core::fail("Invalid previous-version owner");
  const std::string relative = document_relative_path(identity.kind, identity.id);
  const std::string bytes = QUILLET_TRY(read_document_file(store_dir / "library" / relative));
  Document live = QUILLET_TRY(decode_document(bytes));
  if (live.kind != identity.kind || live.id != identity.id) return core::fail("Previous version ownership changed");
  using application_api_types::ConflictChoiceKind;
  using application_api_types::ConflictVariantSource;
  auto owner = owner_of_reviewed_document(live);
  if (!owner) return core::fail(core::into_error(std::move(owner).error()));
  std::string title = conflict_title(live);
  std::vector<ConflictChoiceKind> choices{ConflictChoiceKind::Local, ConflictChoiceKind::Remote,
                                          ConflictChoiceKind::Later};
  if (live.kind == "note") choices.push_back(ConflictChoiceKind::Merge);

  std::vector<ConflictVersion> versions;
  versions.push_back({"local", "This device", std::move(live), ConflictVariantSource::Local});
  versions.push_back({"previous", "Previous saved version", std::move(previous), ConflictVariantSource::Previous});
  LoadedConflict loaded =
      QUILLET_TRY(make_loaded_conflict(previous_conflict_id(identity), std::move(versions), modified));
  loaded.live_document = loaded.first_content;
  auto& snapshot = loaded.snapshot;
  snapshot.source = application_api_types::ConflictSource::Previous;
  snapshot.kind = application_api_types::ConflictKind::Previous;
  snapshot.owner = std::move(*owner);
  snapshot.title = std::move(title);
  snapshot.local_available = true;
  snapshot.available_choices = std::move(choices);
  return loaded;
}

}  // namespace quillet::documents
