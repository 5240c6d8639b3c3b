// The rounded transparent style of a window drawn by the front end (the recording overlay): a see-through
// background and content clipped to corners of 16 points.
#pragma once

#include <memory>

namespace quillet::platform {
class App;
class Window;
}  // namespace quillet::platform

namespace quillet::view_bridge {

inline constexpr double kRoundedWindowCornerRadius = 16.0;

// Applies the style on the main thread: at once when called there, otherwise queued without waiting. The
// window handle is kept until the work has run. Every failure is dropped; the window then keeps its look.
void apply_rounded_window_style(platform::App& app, std::shared_ptr<platform::Window> window);

}  // namespace quillet::view_bridge
