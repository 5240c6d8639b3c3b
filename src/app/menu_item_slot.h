// A process-wide slot that keeps one shared menu item, so that code running long after the menu was built can
// change the item (its label, its enabled flag) while the menu shows it.
#pragma once

#include <memory>
#include <mutex>
#include <utility>

#include "platform/shell.h"

namespace quillet::app {

// Empty until an item is stored. Each slot has its own lock, held only to store or copy the reference, never
// while the item is changed. Constant-initialised, so a slot is usable from any thread at any time.
class MenuItemSlot {
 public:
  constexpr MenuItemSlot() = default;
  MenuItemSlot(const MenuItemSlot&) = delete;
  MenuItemSlot& operator=(const MenuItemSlot&) = delete;

  // Keeps `item` in place of the item held before, whose reference is released. Null empties the slot.
  void store(std::shared_ptr<platform::MenuItem> item) {
    std::shared_ptr<platform::MenuItem> previous;
    {
      std::lock_guard guard(mutex_);
      previous = std::exchange(item_, std::move(item));
    }
  }

  // The item held, or null when the slot is empty.
  std::shared_ptr<platform::MenuItem> get() const {
    std::lock_guard guard(mutex_);
    return item_;
  }

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<platform::MenuItem> item_;
};

}  // namespace quillet::app
