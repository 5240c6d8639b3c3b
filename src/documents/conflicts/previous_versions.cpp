#include "documents/conflicts/previous_versions.h"

#include <utility>

#include "core/crypto.h"
#include "core/json/codec_io.h"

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

core::Result<LoadedConflict> build_previous_version_conflict(Document current, Document previous,
                                                             const std::optional<std::string>& modified) {
  using application_api_types::ConflictChoiceKind;
  using application_api_types::ConflictVariantSource;
  auto owner = owner_of_reviewed_document(current);
  if (!owner) return core::fail(core::into_error(std::move(owner).error()));
  const PreviousIdentity identity{current.kind, current.id};
  std::string title = conflict_title(current);
  std::vector<ConflictChoiceKind> choices{ConflictChoiceKind::Local, ConflictChoiceKind::Remote,
                                          ConflictChoiceKind::Later};
  if (current.kind == "note") choices.push_back(ConflictChoiceKind::Merge);

  std::vector<ConflictVersion> versions;
  versions.push_back({"local", "This device", std::move(current), ConflictVariantSource::Local});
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
