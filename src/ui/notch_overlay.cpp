#include "ui/notch_overlay.h"

#include <cmath>
#include <utility>

#include "platform/shell.h"

namespace quillet::ui {

namespace {

constexpr double kMinimumX = 8;
constexpr double kNoMonitorX = 400;

}  // namespace

double notch_overlay_x(const core::Result<std::optional<platform::Monitor>>& primary) {
  if (!primary.has_value() || !primary->has_value()) return kNoMonitorX;
  const platform::Monitor& monitor = **primary;
  const double x = (static_cast<double>(monitor.width) / monitor.scale_factor - kNotchOverlayWidth) * 0.5;
  if (std::isnan(x) || x < kMinimumX) return kMinimumX;
  return x;
}

core::Result<std::shared_ptr<platform::Window>> ensure_notch_overlay_window(platform::App& app) {
  if (auto existing = app.get_window(kNotchOverlayLabel)) return existing;

  const double x = notch_overlay_x(app.primary_monitor());
  auto built = app.build_window(platform::WindowOptions{
      .label = kNotchOverlayLabel,
      .page = "index.html?notch-overlay=1",
      .title = "Recording",
      .inner_size = platform::LogicalSize{kNotchOverlayWidth, kNotchOverlayHeight},
      .position = platform::LogicalPosition{x, kNotchOverlayTop},
      .decorations = false,
      .resizable = false,
      .shadow = false,
      .transparent = false,
      .always_on_top = true,
      .always_on_bottom = false,
      .visible = false,
      .focused = false,
      .focusable = true,
      .webview_focused = false,
      .accept_first_mouse = true,
  });
  if (!built) return core::fail(built.error().full_text());
  return std::move(*built);
}

}  // namespace quillet::ui
