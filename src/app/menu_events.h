// What a click on a plain item of the application menu or of the tray menu does. Apart from quitting, every
// action is to bring the main window to the front, to send a named event to the front end, or both; the front
// end then carries out the feature the item names.
//
// Every menu event reaches every menu listener of the application, whichever menu the item belongs to, so each
// handler matches the ids of its own table exactly (case-sensitive, whole text) and ignores any other. Neither
// keeps state; every failure (window lookup, show, un-minimise, focus, sending the event) is ignored and
// nothing is reported or logged.
#pragma once

namespace quillet::platform {
class App;
struct MenuEvent;
}  // namespace quillet::platform

namespace quillet::app {

// The application-menu handler, registered by the setup step as the application-wide menu listener
// (app.on_menu_event(handle_app_menu_event)). Its event is sent whether or not a main window exists.
void handle_app_menu_event(platform::App& app, const platform::MenuEvent& event);

// The tray-menu handler, attached to the tray icon. The items that bring the main window forward do nothing
// else when there is no main window, except "from-text" and "load-file", whose events are still sent; "quit"
// asks the application to exit with code 0.
void handle_tray_menu_event(platform::App& app, const platform::MenuEvent& event);

}  // namespace quillet::app
