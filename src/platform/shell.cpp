#include "platform/shell.h"

#include <cxxabi.h>
#include <fmt/format.h>
#include <unicode/uchar.h>

#include <cstdio>
#include <cstdlib>

#include "core/text.h"
#include "platform/shell_headless.h"

namespace quillet::platform {

std::string_view plugin_name(Plugin plugin) {
  switch (plugin) {
    case Plugin::GlobalShortcut:
      return "global-shortcut";
    case Plugin::Updater:
      return "updater";
    case Plugin::Shell:
      return "shell";
    case Plugin::Dialog:
      return "dialog";
    case Plugin::FileSystem:
      return "fs";
    case Plugin::Notification:
      return "notification";
  }
  return "unknown";
}

std::string_view page_load_phase_name(PageLoadPhase phase) {
  return phase == PageLoadPhase::Started ? "Started" : "Finished";
}

namespace {

// Unicode letters (the Alphabetic property) and digits (general categories Nd, Nl and No).
bool is_letter_or_digit(char32_t c) {
  const auto cp = static_cast<UChar32>(c);
  return u_hasBinaryProperty(cp, UCHAR_ALPHABETIC) || (U_GET_GC_MASK(cp) & U_GC_N_MASK) != 0;
}

}  // namespace

bool is_valid_event_name(std::string_view name) {
  for (std::size_t pos = 0; pos < name.size();) {
    const auto decoded = core::decode_char(name, pos);
    if (!decoded) return false;
    const char32_t c = decoded->value;
    if (c != U'-' && c != U'/' && c != U':' && c != U'_' && !is_letter_or_digit(c)) return false;
    pos += decoded->length;
  }
  return true;
}

namespace {

std::shared_ptr<MenuItem> find_in_entries(const std::vector<MenuEntry>& entries, std::string_view id) {
  for (const auto& entry : entries) {
    if (const auto* item = std::get_if<std::shared_ptr<MenuItem>>(&entry.value)) {
      if (*item && (*item)->id() == id) return *item;
    } else if (const auto* submenu = std::get_if<Submenu>(&entry.value)) {
      if (auto found = find_in_entries(submenu->entries, id)) return found;
    }
  }
  return nullptr;
}

}  // namespace

std::shared_ptr<MenuItem> find_menu_item(const Menu& menu, std::string_view id) {
  return find_in_entries(menu.entries, id);
}

void ManagedState::missing(const std::type_info& type) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::fputs(fmt::format("Managed state of type {} was asked for before it was registered\n",
                         status == 0 && demangled != nullptr ? demangled : type.name())
                 .c_str(),
             stderr);
  std::free(demangled);
  std::abort();
}

Result<std::shared_ptr<App>> create_app(AppConfig config) {
  auto app = QUILLET_TRY(HeadlessApp::create(std::move(config)));
  return std::shared_ptr<App>(std::move(app));
}

}  // namespace quillet::platform
