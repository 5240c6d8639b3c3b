// The process entry. One executable, two roles chosen by the first command-line argument:
//
//   quillet --export-pdf <destination>  < document.html   headless PDF rendering, then exit
//   quillet [anything else]                               the desktop application
//
// Exit status of the headless mode: 0 when the PDF was written, 1 when the renderer failed, 2 when the command
// line or the input was unusable; messages go to standard error, standard output stays empty. Exit status of
// the desktop mode: the event loop's exit code (0 when the user quits, or on SIGINT or SIGTERM), 101 after a
// fatal start-up error, kExitDataFolderInUse when another running instance owns the data folder.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "core/error.h"

namespace quillet::platform {
class App;
}

namespace quillet::app {

inline constexpr int kExitFatal = 101;
inline constexpr int kExitDataFolderInUse = 1;

enum class Mode { Desktop, ExportPdf };

// The mode for the arguments after the program path: ExportPdf exactly when the first one is, byte for byte,
// "--export-pdf".
Mode choose_mode(std::span<const std::string_view> args);

// What the headless mode reads, writes and calls.
struct ExportPdfIo {
  // The whole standard input.
  std::function<core::Result<std::string>()> read_input;
  // Writes one message to standard error; false when that fails.
  std::function<bool(std::string_view)> write_error;
  std::function<core::Result<void>(std::string_view destination, std::string_view html)> render;
};

// The headless mode over `args` (the arguments after the program path, the first being "--export-pdf"):
// returns the exit status, after writing its one message (with a line feed) when it fails:
//   no destination, or more than one argument after the flag: "--export-pdf needs one destination path", 2;
//   a destination that is not UTF-8: "The PDF destination must be a valid Unicode path", 2;
//   input unreadable or not UTF-8: "Could not read the document: " and the reading error, 2;
//   the renderer fails: its message, 1;
//   success: nothing, 0; a message that cannot be written: 101.
int run_export_pdf(std::span<const std::string_view> args, const ExportPdfIo& io);

// The headless mode's real input, standard error and renderer.
ExportPdfIo standard_export_pdf_io();

// Registers the shell's plug-ins in their fixed order: global shortcuts (with no shortcut: the hotkeys are
// registered at run time), updater, shell (opening links and files), dialogs, file system, notifications.
void register_shell_plugins(platform::App& app);

// Runs the process: the headless mode, or the desktop application on the headless shell until it quits; when
// its event loop has ended, the application database is checkpointed into app.db and closed. Ends the process
// with the exit status.
[[noreturn]] void run_main(int argc, char** argv);

}  // namespace quillet::app
