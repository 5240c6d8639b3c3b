#include "platform/shell_headless.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/thread.h"

namespace quillet::platform {
namespace {

class HeadlessShell : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = HeadlessApp::create(AppConfig{"Velmora", "0.6.1", "com.quillet", std::nullopt});
    ASSERT_TRUE(created.has_value());
    app = std::move(*created);
  }

  std::shared_ptr<MenuItem> item(std::string id, bool enabled = true) {
    auto made = app->new_menu_item(id, id + " label", enabled, std::nullopt);
    EXPECT_TRUE(made.has_value());
    return *made;
  }

  std::shared_ptr<HeadlessApp> app;
};

// ---- Plug-ins and the event loop ----------------------------------------------------------------------------

TEST_F(HeadlessShell, KeepsPluginsInRegistrationOrder) {
  const std::vector<Plugin> order = {Plugin::GlobalShortcut, Plugin::Updater,    Plugin::Shell,
                                     Plugin::Dialog,         Plugin::FileSystem, Plugin::Notification};
  for (Plugin p : order) app->register_plugin(p);
  EXPECT_EQ(app->plugins(), order);
}

TEST_F(HeadlessShell, SetupRunsFirstThenTasksInOrderUntilExit) {
  std::vector<std::string> seen;
  // Queued from another thread before the loop starts: they wait for the setup step.
  auto early = core::spawn_named_thread("early", [&] {
    EXPECT_FALSE(app->is_main_thread());
    ASSERT_TRUE(app->run_on_main_thread([&] { seen.push_back("early"); }));
  });
  ASSERT_TRUE(early.has_value());
  early->join();

  auto code = app->run([&](App& running) -> Result<void> {
    EXPECT_TRUE(running.is_main_thread());
    seen.push_back("setup");
    // On the main thread a task runs at once.
    EXPECT_TRUE(running.run_on_main_thread([&] { seen.push_back("inline"); }));
    auto worker = core::spawn_named_thread("worker", [&] {
      for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(running.run_on_main_thread([&, i] {
          EXPECT_TRUE(running.is_main_thread());
          seen.push_back("task " + std::to_string(i));
        }));
      }
      ASSERT_TRUE(running.run_on_main_thread([&] {
        seen.push_back("last");
        auto quitter = core::spawn_named_thread("quitter", [&] { running.request_exit(42); });
        EXPECT_TRUE(quitter.has_value());
      }));
    });
    EXPECT_TRUE(worker.has_value());
    return {};  // the worker joins here, before the loop runs
  });
  ASSERT_TRUE(code.has_value()) << code.error().full_text();
  EXPECT_EQ(*code, 42);
  EXPECT_EQ(app->requested_exit_code(), 42);
  EXPECT_EQ(seen, (std::vector<std::string>{"setup", "inline", "early", "task 0", "task 1", "task 2", "last"}));
}

TEST_F(HeadlessShell, ExitRequestedFromAnotherThreadWhileTheLoopWaits) {
  std::vector<int> ran;
  core::Result<core::NamedThread> quitter = core::fail("not started");
  auto code = app->run([&](App& running) -> Result<void> {
    EXPECT_TRUE(running.run_on_main_thread([&] { ran.push_back(1); }));
    EXPECT_TRUE(running.run_on_main_thread([&] {
      ran.push_back(2);
      // Ask from another thread started by the second task: the loop stops at the request whether it comes
      // while the task still runs or once the loop waits for work.
      quitter = core::spawn_named_thread("quitter", [&] { running.request_exit(5); });
    }));
    return {};
  });
  ASSERT_TRUE(quitter.has_value());
  quitter->join();
  EXPECT_EQ(code.value_or(-1), 5);
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST_F(HeadlessShell, FailedSetupStopsBeforeTheLoop) {
  bool task_ran = false;
  auto code = app->run([&](App& running) -> Result<void> {
    auto poster =
        core::spawn_named_thread("poster", [&] { ASSERT_TRUE(running.run_on_main_thread([&] { task_ran = true; })); });
    EXPECT_TRUE(poster.has_value());
    poster->join();
    return core::fail("Storage is broken");
  });
  ASSERT_FALSE(code.has_value());
  EXPECT_EQ(code.error().message(), "Storage is broken");
  EXPECT_FALSE(task_ran);

  // The loop is gone: posting from another thread fails, and it cannot run again.
  auto late = core::spawn_named_thread("late", [&] { EXPECT_FALSE(app->run_on_main_thread([] {}).has_value()); });
  ASSERT_TRUE(late.has_value());
  late->join();
  EXPECT_FALSE(app->run({}).has_value());
}

TEST_F(HeadlessShell, RunRefusesAnyThreadButTheMainOne) {
  auto other = core::spawn_named_thread("other", [&] {
    auto code = app->run({});
    ASSERT_FALSE(code.has_value());
    EXPECT_EQ(code.error().message(), "The event loop must run on the main thread");
  });
  ASSERT_TRUE(other.has_value());
  other->join();
  app->request_exit(0);
  EXPECT_EQ(app->run({}).value_or(-1), 0);
}

// ---- Windows ------------------------------------------------------------------------------------------------

TEST_F(HeadlessShell, KeepsWindowOptionsAsAsked) {
  WindowOptions overlay;
  overlay.label = "notch-overlay";
  overlay.page = "index.html?notch-overlay=1";
  overlay.title = "Recording";
  overlay.inner_size = LogicalSize{280, 44};
  overlay.position = LogicalPosition{616, 46};
  overlay.decorations = false;
  overlay.resizable = false;
  overlay.shadow = false;
  overlay.transparent = false;
  overlay.always_on_top = true;
  overlay.always_on_bottom = false;
  overlay.visible = false;
  overlay.focused = false;
  overlay.focusable = true;
  overlay.webview_focused = false;
  overlay.accept_first_mouse = true;
  ASSERT_TRUE(app->build_window(overlay));

  WindowOptions recovery;
  recovery.label = "main";
  recovery.page = "index.html";
  recovery.title = "Velmora \xE2\x80\x94 Recovery";
  recovery.initialization_scripts = {"window.__QUILLET_STARTUP_ERROR__ = \"broken\";"};
  ASSERT_TRUE(app->build_window(recovery));

  auto o = app->window_record("notch-overlay");
  ASSERT_TRUE(o);
  EXPECT_EQ(o->options.page, "index.html?notch-overlay=1");
  EXPECT_EQ(o->options.title, "Recording");
  EXPECT_EQ(o->options.inner_size, (LogicalSize{280, 44}));
  EXPECT_EQ(o->options.position, (LogicalPosition{616, 46}));
  EXPECT_EQ(o->options.decorations, false);
  EXPECT_EQ(o->options.shadow, false);
  EXPECT_EQ(o->options.always_on_top, true);
  EXPECT_EQ(o->options.accept_first_mouse, true);
  EXPECT_FALSE(o->visible);
  EXPECT_FALSE(o->focused);

  // Options left unset stay unset in the record: the shell's defaults apply to them.
  auto m = app->window_record("main");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->options.inner_size, std::nullopt);
  EXPECT_EQ(m->options.visible, std::nullopt);
  EXPECT_EQ(m->options.initialization_scripts,
            std::vector<std::string>{"window.__QUILLET_STARTUP_ERROR__ = \"broken\";"});
  EXPECT_TRUE(m->visible);
  EXPECT_EQ(app->focused_window(), "main");
  EXPECT_EQ(app->open_windows(), (std::vector<std::string>{"notch-overlay", "main"}));
}

TEST_F(HeadlessShell, WindowLabelsAreUniqueAmongOpenWindows) {
  auto first = app->build_window(WindowOptions{.label = "main", .page = "index.html"});
  ASSERT_TRUE(first);
  auto again = app->build_window(WindowOptions{.label = "main", .page = "index.html"});
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().message(), "A window with the label \"main\" already exists");

  // The same window comes back from every lookup.
  EXPECT_EQ(app->get_window("main"), *first);
  EXPECT_EQ(app->get_window("other"), nullptr);

  // Once closed, the label is free again, and the old handle's requests fail.
  ASSERT_TRUE(app->close_window("main"));
  EXPECT_EQ(app->get_window("main"), nullptr);
  auto shown = (*first)->show();
  ASSERT_FALSE(shown);
  EXPECT_EQ(shown.error().message(), "The window \"main\" is closed");
  EXPECT_FALSE((*first)->is_visible());
  auto reopened = app->build_window(WindowOptions{.label = "main", .page = "index.html"});
  ASSERT_TRUE(reopened);
  EXPECT_NE(*reopened, *first);
}

TEST_F(HeadlessShell, ClosingAWindowTellsTheDestroyedListeners) {
  std::vector<std::string> destroyed;
  app->on_window_destroyed([&](App&, std::string_view label) { destroyed.emplace_back(label); });
  app->on_window_destroyed([&](App&, std::string_view label) { destroyed.push_back("2:" + std::string(label)); });
  ASSERT_TRUE(app->build_window(WindowOptions{.label = "main", .page = "index.html"}));
  ASSERT_TRUE(app->build_window(WindowOptions{.label = "other", .page = "index.html"}));
  ASSERT_TRUE(app->hide_window("other"));  // hiding destroys nothing
  ASSERT_TRUE(app->close_window("other"));
  EXPECT_FALSE(app->close_window("other"));  // a closed window is not destroyed twice
  EXPECT_EQ(destroyed, (std::vector<std::string>{"other", "2:other"}));
}

TEST_F(HeadlessShell, ShowUnminimizeAndFocusBringAWindowForward) {
  ASSERT_TRUE(app->build_window(WindowOptions{.label = "main", .page = "index.html"}));
  ASSERT_TRUE(app->build_window(WindowOptions{
      .label = "automation-renderer", .page = "index.html?automation-renderer=1", .visible = false, .focused = false}));
  EXPECT_EQ(app->focused_window(), "main");

  ASSERT_TRUE(app->minimize_window("main"));
  ASSERT_TRUE(app->hide_window("main"));
  auto main = app->get_window("main");
  ASSERT_TRUE(main);
  EXPECT_EQ(main->is_minimized().value_or(false), true);
  EXPECT_EQ(main->is_visible().value_or(true), false);
  EXPECT_EQ(app->focused_window(), std::nullopt);

  // Each request changes its own part only.
  ASSERT_TRUE(main->show());
  EXPECT_EQ(main->is_visible().value_or(false), true);
  EXPECT_EQ(main->is_minimized().value_or(false), true);
  ASSERT_TRUE(main->unminimize());
  EXPECT_EQ(main->is_minimized().value_or(true), false);
  EXPECT_EQ(app->focused_window(), std::nullopt);
  EXPECT_EQ(main->is_focused().value_or(true), false);
  ASSERT_TRUE(main->set_focus());
  EXPECT_EQ(app->focused_window(), "main");
  EXPECT_EQ(main->is_focused().value_or(false), true);

  // The focus moves; only one window holds it.
  ASSERT_TRUE(app->get_window("automation-renderer")->set_focus());
  EXPECT_EQ(app->focused_window(), "automation-renderer");
  EXPECT_FALSE(app->window_record("main")->focused);
}

TEST_F(HeadlessShell, InjectedWindowFailuresHitOnlyTheirRequestAndWindow) {
  ASSERT_TRUE(app->build_window(WindowOptions{.label = "main", .page = "index.html"}));
  ASSERT_TRUE(app->build_window(WindowOptions{.label = "other", .page = "index.html"}));
  ASSERT_TRUE(app->minimize_window("main"));
  app->faults().set(HeadlessOp::WindowShow, "show refused", "main");
  app->faults().set(HeadlessOp::BuildWindow, "no overlay", "notch-overlay");

  auto main = app->get_window("main");
  auto shown = main->show();
  ASSERT_FALSE(shown);
  EXPECT_EQ(shown.error().message(), "show refused");
  EXPECT_TRUE(main->unminimize());  // the next request still works
  EXPECT_TRUE(app->get_window("other")->show());
  EXPECT_FALSE(app->build_window(WindowOptions{.label = "notch-overlay", .page = "x"}));

  app->faults().clear(HeadlessOp::WindowShow, "main");
  EXPECT_TRUE(main->show());
}

TEST_F(HeadlessShell, PageLoadRunsTheHandlerWithStartedThenFinished) {
  std::vector<std::string> seen;
  WindowOptions options{.label = "main", .page = "index.html"};
  options.on_page_load = [&](Window& window, const PageLoad& load) {
    seen.push_back(window.label() + " " + std::string(page_load_phase_name(load.phase)) + " " + load.page);
  };
  ASSERT_TRUE(app->build_window(options));
  EXPECT_TRUE(seen.empty());  // nothing loads until the test delivers it

  ASSERT_TRUE(app->load_page("main"));
  ASSERT_TRUE(app->load_page("main"));
  EXPECT_EQ(seen, (std::vector<std::string>{"main Started index.html", "main Finished index.html",
                                            "main Started index.html", "main Finished index.html"}));
  EXPECT_EQ(app->window_record("main")->page_loads, 2);
  EXPECT_FALSE(app->load_page("missing"));
}

// ---- Events -------------------------------------------------------------------------------------------------

TEST_F(HeadlessShell, EmitReachesEveryOpenWindowAndRefusesBadNames) {
  // No window yet: no error, no receiver.
  ASSERT_TRUE(app->emit("state-changed", "null"));
  ASSERT_TRUE(app->build_window(WindowOptions{.label = "main", .page = "index.html"}));
  ASSERT_TRUE(app->build_window(WindowOptions{.label = "automation-renderer", .page = "r", .visible = false}));
  ASSERT_TRUE(app->build_window(WindowOptions{.label = "gone", .page = "g"}));
  ASSERT_TRUE(app->close_window("gone"));
  ASSERT_TRUE(app->emit("panel-bottom-tab", "\"reminders\""));

  auto refused = app->emit("bad name", "null");
  ASSERT_FALSE(refused);
  ASSERT_NE(refused.error().find<InvalidEventName>(), nullptr);
  EXPECT_EQ(refused.error().find<InvalidEventName>()->name, "bad name");
  EXPECT_FALSE(app->emit("bad.name", "null"));

  const auto events = app->emitted_events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].name, "state-changed");
  EXPECT_TRUE(events[0].receivers.empty());
  EXPECT_EQ(events[1].name, "panel-bottom-tab");
  EXPECT_EQ(events[1].payload, "\"reminders\"");
  EXPECT_EQ(events[1].receivers, (std::vector<std::string>{"main", "automation-renderer"}));
}

// ---- Menus and tray -----------------------------------------------------------------------------------------

TEST_F(HeadlessShell, MenuAndTrayClicksReachEveryListener) {
  std::vector<std::string> seen;
  app->on_menu_event([&](App&, const MenuEvent& e) { seen.push_back("app " + e.id); });

  Menu bar;
  bar.entries.emplace_back(Submenu{"Capture", true, {item("menu-record")}});
  ASSERT_TRUE(app->set_menu(bar));

  TrayOptions tray{.id = "main"};
  tray.tooltip = "Velmora";
  tray.icon_as_template = true;
  tray.menu = Menu{{item("memos"), separator(), item("quit")}};
  tray.on_menu_event = [&](App& a, const MenuEvent& e) {
    seen.push_back("tray " + e.id);
    if (e.id == "quit") a.request_exit(0);
  };
  ASSERT_TRUE(app->build_tray(tray));

  ASSERT_TRUE(app->click_menu_item("menu-record"));
  ASSERT_TRUE(app->click_tray_menu_item("main", "memos"));
  EXPECT_EQ(seen, (std::vector<std::string>{"app menu-record", "tray menu-record", "app memos", "tray memos"}));
  EXPECT_EQ(app->requested_exit_code(), std::nullopt);

  ASSERT_TRUE(app->click_tray_menu_item("main", "quit"));
  EXPECT_EQ(app->requested_exit_code(), 0);

  // Items that are not in the clicked menu cannot be clicked there.
  EXPECT_FALSE(app->click_menu_item("memos"));
  EXPECT_FALSE(app->click_tray_menu_item("main", "menu-record"));
  EXPECT_FALSE(app->click_tray_menu_item("other", "memos"));
}

TEST_F(HeadlessShell, DisabledItemsDeliverNothingUntilEnabledThroughAnyHolder) {
  int clicks = 0;
  app->on_menu_event([&](App&, const MenuEvent&) { ++clicks; });
  auto save = item("menu-save-markdown", false);
  std::shared_ptr<MenuItem> slot = save;  // a second holder, as a process-wide slot would be
  Menu bar;
  bar.entries.emplace_back(Submenu{"File", true, {save}});
  bar.entries.emplace_back(Submenu{"Off", false, {item("inside-disabled-submenu")}});
  ASSERT_TRUE(app->set_menu(bar));

  auto refused = app->click_menu_item("menu-save-markdown");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "The menu item \"menu-save-markdown\" is disabled");
  EXPECT_FALSE(app->click_menu_item("inside-disabled-submenu"));
  EXPECT_EQ(clicks, 0);

  ASSERT_TRUE(slot->set_enabled(true));
  auto installed = app->app_menu();
  ASSERT_TRUE(installed);
  EXPECT_TRUE(find_menu_item(*installed, "menu-save-markdown")->is_enabled());
  ASSERT_TRUE(app->click_menu_item("menu-save-markdown"));
  EXPECT_EQ(clicks, 1);
}

TEST_F(HeadlessShell, StandardItemsAreCarriedOutByThePlatform) {
  int clicks = 0;
  app->on_menu_event([&](App&, const MenuEvent&) { ++clicks; });
  Menu bar;
  bar.entries.emplace_back(
      Submenu{"Velmora",
              true,
              {StandardItem{StandardItemKind::About, "About Velmora", AboutMetadata{"Velmora", "0.6.1", std::nullopt}},
               separator(), StandardItem{StandardItemKind::Quit, "Quit Velmora", std::nullopt}}});
  ASSERT_TRUE(app->set_menu(bar));

  ASSERT_TRUE(app->click_standard_item(StandardItemKind::About));
  EXPECT_EQ(app->requested_exit_code(), std::nullopt);
  ASSERT_TRUE(app->click_standard_item(StandardItemKind::Quit));
  EXPECT_EQ(app->requested_exit_code(), 0);
  EXPECT_FALSE(app->click_standard_item(StandardItemKind::Copy));
  EXPECT_EQ(app->standard_actions(), (std::vector<StandardItemKind>{StandardItemKind::About, StandardItemKind::Quit}));
  EXPECT_EQ(clicks, 0);
}

TEST_F(HeadlessShell, TrayKeepsItsIdentityAndLatestLook) {
  TrayOptions options{.id = "main"};
  options.icon = Image{1, 1, {1, 2, 3, 4}};
  options.icon_as_template = true;
  options.tooltip = "Velmora";
  options.menu = Menu{{item("record")}};
  auto built = app->build_tray(options);
  ASSERT_TRUE(built);
  EXPECT_FALSE(app->build_tray(TrayOptions{.id = "main"}));
  EXPECT_EQ(app->tray_by_id("none"), nullptr);

  auto tray = app->tray_by_id("main");
  ASSERT_EQ(tray, *built);
  ASSERT_TRUE(tray->set_title("Velmora \xE2\x80\x94 Recording\xE2\x80\xA6"));
  ASSERT_TRUE(tray->set_icon(Image{1, 1, {9, 9, 9, 9}}));
  ASSERT_TRUE(tray->set_icon_as_template(false));
  app->faults().set(HeadlessOp::TraySetTitle, "title refused");
  EXPECT_FALSE(tray->set_title("Velmora"));

  auto record = app->tray_record("main");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->title, "Velmora \xE2\x80\x94 Recording\xE2\x80\xA6");
  EXPECT_EQ(record->icon, (Image{1, 1, {9, 9, 9, 9}}));
  EXPECT_FALSE(record->icon_as_template);
  EXPECT_EQ(record->options.tooltip, "Velmora");
  EXPECT_TRUE(record->options.menu_on_left_click);

  // The label of a menu item changes in the tray's menu too.
  ASSERT_TRUE(find_menu_item(*record->options.menu, "record")->set_text("Stop Record"));
  EXPECT_EQ(find_menu_item(*app->tray_record("main")->options.menu, "record")->text(), "Stop Record");
}

TEST_F(HeadlessShell, MenuCreationAndInstallationCanBeMadeToFail) {
  app->faults().set(HeadlessOp::NewMenuItem, "no item", "broken");
  EXPECT_FALSE(app->new_menu_item("broken", "x", true, std::nullopt));
  EXPECT_TRUE(app->new_menu_item("fine", "x", true, "CmdOrCtrl+S"));
  app->faults().set(HeadlessOp::SetMenu, "no menu bar");
  auto installed = app->set_menu(Menu{});
  ASSERT_FALSE(installed);
  EXPECT_EQ(installed.error().message(), "no menu bar");
  EXPECT_EQ(app->app_menu(), std::nullopt);
}

// ---- Desktop ------------------------------------------------------------------------------------------------

TEST_F(HeadlessShell, PrimaryMonitorIsWhatTheTestPlugsIn) {
  EXPECT_EQ(app->primary_monitor().value_or(Monitor{}), std::nullopt);
  const Monitor retina{"Built-in", 3024, 1964, 0, 0, 2.0};
  app->set_primary_monitor(retina);
  EXPECT_EQ(app->primary_monitor().value_or(std::nullopt), retina);
  app->faults().set(HeadlessOp::PrimaryMonitor, "no display server");
  EXPECT_FALSE(app->primary_monitor());
}

TEST_F(HeadlessShell, KeepsTheActivationPolicyAndManagedState) {
  EXPECT_EQ(app->activation_policy(), std::nullopt);
  ASSERT_TRUE(app->set_activation_policy(ActivationPolicy::Regular));
  EXPECT_EQ(app->activation_policy(), ActivationPolicy::Regular);

  struct StartupError {
    std::string text;
  };
  EXPECT_TRUE(app->manage(std::make_shared<StartupError>(StartupError{"first"})));
  EXPECT_FALSE(app->manage(std::make_shared<StartupError>(StartupError{"second"})));
  EXPECT_EQ(app->state<StartupError>()->text, "first");
}

}  // namespace
}  // namespace quillet::platform
