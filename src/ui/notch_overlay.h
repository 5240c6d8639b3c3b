// The notch overlay: a small status strip, 280 × 44 points, floating above other windows near the top centre of
// the primary screen, that shows the front end's overlay page while a recording or its processing runs. This
// file only obtains the window; what it shows, and when it is shown, hidden or resized, belongs to the overlay
// state updates.
#pragma once

#include <memory>
#include <optional>

#include "core/error.h"

namespace quillet::platform {
class App;
class Window;
struct Monitor;
}  // namespace quillet::platform

namespace quillet::ui {

inline constexpr const char* kNotchOverlayLabel = "notch-overlay";
inline constexpr double kNotchOverlayWidth = 280;
inline constexpr double kNotchOverlayHeight = 44;
inline constexpr double kNotchOverlayTop = 46;

// The overlay window: the open window labelled "notch-overlay", returned unchanged (its size and position are
// not touched), or else a new one, hidden and unfocused, at the top centre of the primary monitor. A failed
// creation gives the shell's error text as the message; nothing else changes and the next call tries again.
// Callable from any thread.
core::Result<std::shared_ptr<platform::Window>> ensure_notch_overlay_window(platform::App& app);

// The left edge of a new overlay, in logical points: centred on the primary monitor's width,
// (width ÷ scale − 280) × 0.5, but never below 8 (nor NaN); 400 when there is no primary monitor or the query
// failed. The monitor's own origin is not added.
double notch_overlay_x(const core::Result<std::optional<platform::Monitor>>& primary);

}  // namespace quillet::ui
