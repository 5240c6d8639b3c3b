#include "audio/capture_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include <fmt/format.h>

#include "core/api_error.h"
#include "core/files.h"
#include "core/json/codec_io.h"
#include "core/uuid.h"
#include "documents/store/paths.h"

namespace quillet::audio {

namespace json = core::json;
using core::ApiError;
using core::ErrorCode;

const json::UnitEnumSpec& describe(const CaptureFailure*) {
  static const auto spec = json::unit_enum<CaptureFailure>("CaptureFailure", {"failed", "cancelled"});
  return spec;
}

const json::RecordSpec& describe(const CaptureRecord*) {
  using R = CaptureRecord;
  static const auto spec = json::record<R>("CaptureRecord", json::closed)
                               .field<&R::capture_id>("capture_id")
                               .field<&R::session_id>("session_id")
                               .field<&R::instance>("instance")
                               .field<&R::failure>("failure")
                               .field<&R::configuration>("configuration")
                               .field<&R::configuration_revision>("configuration_revision")
                               .field<&R::stop_requested>("stop_requested", json::defaulted)
                               .build();
  return spec;
}

std::string capture_record_path(std::string_view capture_id) { return fmt::format("captures/{}.json", capture_id); }

core::Result<CaptureRecord> read_capture_record(std::string_view capture_id) {
  return read_capture_record(documents::document_store_dir(), capture_id);
}

core::Result<CaptureRecord> read_capture_record(const std::filesystem::path& store_dir, std::string_view capture_id) {
  auto api_error = [](ErrorCode code, const char* message) { return core::api_failure(code, message); };
  if (!core::Uuid::parse_lenient(capture_id)) return api_error(ErrorCode::InvalidArgument, "Invalid capture ID");

  const auto path = store_dir / capture_record_path(capture_id);
  core::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid()) return api_error(ErrorCode::NotFound, "This capture is unavailable");
  struct stat st{};
  if (::fstat(fd.get(), &st) != 0) return core::fail(core::Error::os(errno));
  if (!S_ISREG(st.st_mode)) return api_error(ErrorCode::IoError, "Invalid capture record");

  const std::string text = QUILLET_TRY(core::read_to_end(fd.get()));
  auto decoded = json::decode_text<CaptureRecord>(text);
  if (!decoded) return core::fail(std::move(decoded.error().message));

  if (decoded->capture_id != capture_id || !core::Uuid::parse_lenient(decoded->session_id))
    return api_error(ErrorCode::IoError, "Invalid capture identity");
  return std::move(*decoded);
}

std::string serialize_capture_record(const CaptureRecord& record) { return json::to_text(record); }

const std::string& capture_instance_id() {
  static const std::string id = [] {
    auto uuid = core::Uuid::new_v4();
    // Without entropy the process cannot tell its captures from an earlier run's.
    if (!uuid) std::abort();
    return uuid->to_string();
  }();
  return id;
}

}  // namespace quillet::audio
