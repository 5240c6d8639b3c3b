#include "slots/model_paths.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>
#include <system_error>

#include <fmt/format.h>

#include "core/paths.h"
#include "core/text.h"

namespace quillet::slots {

namespace fs = std::filesystem;

namespace {

core::Error system_error(std::string_view message) { return core::Error(fmt::format("System error: {}", message)); }

// Creates the directory with its missing parents when nothing is at the path; an existing path of any type is
// accepted as it is.
core::Result<void> ensure_dir(const fs::path& dir) {
  std::error_code ec;
  if (fs::exists(fs::status(dir, ec))) return {};
  fs::create_directories(dir, ec);
  if (ec) return core::fail(system_error(fmt::format("Cannot create directory {}: {}", dir.string(), ec.message())));
  return {};
}

// The canonical form of an existing path; a path that does not exist comes back unchanged.
core::Result<fs::path> canonicalize_existing(const fs::path& path) {
  std::error_code ec;
  if (!fs::exists(fs::status(path, ec))) return path;
  fs::path canonical = fs::canonical(path, ec);
  if (ec) return core::fail(system_error(fmt::format("Cannot canonicalize {}: {}", path.string(), ec.message())));
  return canonical;
}

core::Result<fs::path> require_absolute(const fs::path& path) {
  if (!path.native().starts_with('/')) return core::fail(fmt::format("Path is not absolute: {}", path.string()));
  return path;
}

bool refused_name(std::string_view name) {
  return name.find("..") != std::string_view::npos || name.find('/') != std::string_view::npos ||
         name.find('\\') != std::string_view::npos;
}

core::Result<fs::path> inside_models_dir(std::string_view name) {
  const fs::path dir = QUILLET_TRY(models_dir());
  const fs::path path = QUILLET_TRY(canonicalize_existing(dir / name));
  return require_absolute(path);
}

fs::path fallback_path(std::string_view name) {
  if (auto dir = default_models_dir()) return *dir / name;
  return fs::path(name);
}

struct ModelFile {
  const char* name;
  std::uintmax_t size;
};

constexpr ModelFile kFp32Files[] = {
    {"encoder-model.onnx", 41770866},
    {"encoder-model.onnx.data", 2435420160},
    {"decoder_joint-model.onnx", 72520893},
    {"nemo128.onnx", 139764},
    {"vocab.txt", 93939},
};
constexpr ModelFile kInt8Files[] = {
    {"encoder-model.int8.onnx", 652183999},
    {"decoder_joint-model.int8.onnx", 18202004},
    {"nemo128.onnx", 139764},
    {"vocab.txt", 93939},
};
constexpr ModelFile kVoiceActivityModel{"silero_vad_v4.onnx", 1807522};

bool has_size(const fs::path& path, std::uintmax_t size) {
  std::error_code ec;
  const std::uintmax_t actual = fs::file_size(path, ec);
  return !ec && actual == size;
}

}  // namespace

std::optional<std::string> models_dir_override() {
  const char* value = std::getenv("QUILLET_MODELS_DIR");
  if (value == nullptr || !core::is_valid_utf8(value)) return std::nullopt;
  std::string_view trimmed = core::trim(value);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

core::Result<fs::path> default_models_dir() {
  const auto data = core::data_folder().default_dir;
  if (!data) return core::fail(system_error("Cannot determine user data directory. Both XDG_DATA_HOME and HOME are unavailable."));
  const fs::path dir = *data / "models";
  QUILLET_TRY(ensure_dir(dir));
  return canonicalize_existing(dir);
}

core::Result<fs::path> models_dir() {
  if (auto over = models_dir_override()) {
    QUILLET_TRY(ensure_dir(*over));
    return canonicalize_existing(*over);
  }
  return default_models_dir();
}

core::Result<fs::path> voice_model_dir(std::string_view name) {
  if (refused_name(name)) {
    return core::fail(fmt::format("Path is not in safe directory: Directory name contains path separators: {}", name));
  }
  if (auto path = inside_models_dir(name)) return *path;
  return fallback_path(name);
}

core::Result<fs::path> model_file_path(std::string_view name) {
  if (refused_name(name)) {
    return core::fail(fmt::format("Path is not in safe directory: Filename contains path separators: {}", name));
  }
  if (auto path = inside_models_dir(name)) return *path;
  return fallback_path(name);
}

std::string_view voice_variant_dir_name(settings::VoiceVariant variant) {
  return variant == settings::VoiceVariant::Fp32 ? "parakeet-tdt-0.6b-v3-fp32" : "parakeet-tdt-0.6b-v3-onnx";
}

bool voice_variant_installed(settings::VoiceVariant variant) {
  auto dir = voice_model_dir(voice_variant_dir_name(variant));
  std::error_code ec;
  if (!dir || !fs::is_directory(*dir, ec)) return false;
  const bool fp32 = variant == settings::VoiceVariant::Fp32;
  const auto files = fp32 ? std::span<const ModelFile>(kFp32Files) : std::span<const ModelFile>(kInt8Files);
  for (const ModelFile& file : files) {
    if (!has_size(*dir / file.name, file.size)) return false;
  }
  auto vad = model_file_path(kVoiceActivityModel.name);
  return vad && has_size(*vad, kVoiceActivityModel.size);
}

std::optional<fs::path> locate_onnx_runtime() {
  std::vector<fs::path> folders;
  if (auto exe = core::running_executable()) folders.push_back(exe->parent_path());
  folders.push_back(fs::path("third_party") / "lib");
  std::error_code ec;
  for (const fs::path& folder : folders) {
    for (const char* name : {"libonnxruntime.so.1", "libonnxruntime.so"}) {
      const fs::path candidate = folder / name;
      if (fs::is_regular_file(candidate, ec)) return candidate;
    }
  }
  return std::nullopt;
}

}  // namespace quillet::slots
