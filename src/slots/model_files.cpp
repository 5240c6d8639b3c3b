#include "slots/model_files.h"

#include <cstdlib>
#include <string>
#include <system_error>

#include <fmt/format.h>

#include "core/paths.h"
#include "core/text.h"

namespace quillet::slots {

namespace {

std::optional<std::filesystem::path> models_dir_override() {
  const char* value = std::getenv("QUILLET_MODELS_DIR");
  if (value == nullptr) return std::nullopt;
  std::string_view text = core::trim(value);
  if (text.empty()) return std::nullopt;
  return std::filesystem::path(std::string(text));
}

}  // namespace

core::Result<std::filesystem::path> models_dir() {
  std::filesystem::path dir;
  if (auto override_dir = models_dir_override()) {
    dir = *override_dir;
  } else {
    dir = QUILLET_TRY(core::user_data_subdir("models"));
  }
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return core::fail(fmt::format("Cannot create directory {}: {}", dir.string(), ec.message()));
  auto canonical = std::filesystem::canonical(dir, ec);
  if (ec) return core::fail(fmt::format("Cannot canonicalize {}: {}", dir.string(), ec.message()));
  return canonical;
}

std::filesystem::path llm_helper_program() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec && exe.has_parent_path()) {
    auto beside = exe.parent_path() / "ravelin";
    if (std::filesystem::exists(beside, ec)) return beside;
  }
  if (auto dir = core::user_data_subdir("models")) return *dir / "ravelin";
  return "ravelin";
}

}  // namespace quillet::slots
