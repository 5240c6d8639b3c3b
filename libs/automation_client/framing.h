// Packets on a connected stream socket: a 4-byte big-endian payload length N (1 to kMaxPacketBytes), then N
// payload bytes. Streamed transfers cut a long text into such packets.
//
// Every call works on a socket in blocking or non-blocking mode alike: it never blocks in the kernel, waits for
// readiness with poll, and gives up when its deadline passes. Sends use MSG_NOSIGNAL, so a peer that went away
// yields the system error EPIPE and never a SIGPIPE. The deadline covers one packet (length and payload
// together); a step that completed is never undone by it. The calls keep no state and may run on any thread,
// one thread per socket at a time. Failures are the I/O errors of protocol.h (kind and fixed text) or the
// system's error (core::OsError).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "automation_client/protocol.h"
#include "core/error.h"

namespace quillet::automation_client {

// The time allowed for receiving or sending one packet.
inline constexpr std::chrono::milliseconds kPacketTimeout{30'000};

// Reads one packet and returns its payload. Failures:
//  - a length of 0 or above kMaxPacketBytes: invalid data "Invalid IPC packet size", nothing more is read;
//  - the stream ends before or inside the packet: unexpected end of file "IPC stream ended";
//  - the packet is not complete within `timeout`: timed out "IPC packet receive stalled".
core::Result<std::string> read_ipc_packet(int fd, std::chrono::milliseconds timeout = kPacketTimeout);

// Writes one packet. An empty payload or one above kMaxPacketBytes fails with "Invalid IPC packet size" before
// anything is written; a packet not sent within `timeout` fails with timed out "IPC packet send stalled"; a send
// that accepts no byte with write zero "IPC stream accepts no more bytes".
core::Result<void> write_ipc_packet(int fd, std::string_view payload, std::chrono::milliseconds timeout = kPacketTimeout);

// Called before each packet of a transfer; a failure ends the transfer with that failure.
using BeforePacket = std::function<core::Result<void>()>;

// Writes `text` as consecutive packets of kMaxPacketBytes, the last one holding the rest (nothing for an empty
// text), each within its own `timeout`.
core::Result<void> write_packets(int fd, std::string_view text, const BeforePacket& before_each,
                                 std::chrono::milliseconds timeout = kPacketTimeout);

// Reads packets until exactly transfer.byte_count bytes arrived (none for a count of 0) and returns them. The
// buffer grows with the packets received and is never sized from the announced count. Failures, besides
// read_ipc_packet's: a packet longer than the bytes still expected, invalid data "IPC transfer length changed";
// a buffer that cannot grow, other "Cannot retain received IPC data"; bytes whose SHA-256 in lower-case
// hexadecimal is not the announced digest text, invalid data "IPC transfer digest changed".
core::Result<std::string> read_transfer(int fd, const Transfer& transfer, const BeforePacket& before_each,
                                        std::chrono::milliseconds timeout = kPacketTimeout);

}  // namespace quillet::automation_client
