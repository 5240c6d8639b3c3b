// The request of a document export (documents.export and exports.start): ordered sources, the output format, an
// optional heading, the theme, which diagrams become images and where a Markdown bundle puts its images.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "application_api_types/core_types/record_conversions.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

enum class PresselFormat { Markdown, MarkdownBundle, Docx, Pdf };
const core::json::UnitEnumSpec& describe(const PresselFormat*);

enum class ExportDiagramKind { Mermaid, Excalidraw };
const core::json::UnitEnumSpec& describe(const ExportDiagramKind*);

// true: every diagram becomes an image; false: editable source where the format allows; a list: the diagrams of
// those kinds (order and repeats kept). Written as the bare boolean or list.
using DiagramImageMode = std::variant<bool, std::vector<ExportDiagramKind>>;
const core::json::UntaggedSpec& describe(const DiagramImageMode*);

enum class ExportImagePlacement { Inline, Files };
const core::json::UnitEnumSpec& describe(const ExportImagePlacement*);

struct PresselRequest {
  std::vector<PresselSource> sources;  // in document order, repeats allowed
  PresselFormat format = PresselFormat::Markdown;
  std::optional<std::string> title;  // none: no heading
  bool dark_theme = false;
  DiagramImageMode diagrams_as_images = false;
  ExportImagePlacement bundle_images = ExportImagePlacement::Files;
  bool operator==(const PresselRequest&) const = default;
};
const core::json::RecordSpec& describe(const PresselRequest*);

}  // namespace quillet::application_api_types
