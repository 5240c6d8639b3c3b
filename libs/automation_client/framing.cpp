#include "automation_client/framing.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <array>
#include <cerrno>
#include <new>
#include <stdexcept>

#include "core/crypto.h"

namespace quillet::automation_client {

namespace {

using Clock = std::chrono::steady_clock;

// Waits until `fd` is ready for `events` or the deadline passes; false when it passed.
core::Result<bool> wait_ready(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd waiting{fd, events, 0};
    const int ready = ::poll(&waiting, 1, static_cast<int>(std::min<std::int64_t>(left.count(), 1'000'000'000)));
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return core::fail(core::Error::os(errno));
  }
}

core::Error receive_stalled() { return io_error(IoErrorKind::TimedOut, "IPC packet receive stalled"); }

// Fills `buffer` completely from the socket.
core::Result<void> receive_exact(int fd, char* buffer, std::size_t size, Clock::time_point deadline) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::recv(fd, buffer + done, size - done, MSG_DONTWAIT);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n == 0) return core::fail(io_error(IoErrorKind::UnexpectedEof, "IPC stream ended"));
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return core::fail(core::Error::os(errno));
    if (!QUILLET_TRY(wait_ready(fd, POLLIN, deadline))) return core::fail(receive_stalled());
  }
  return {};
}

core::Error invalid_size() { return io_error(IoErrorKind::InvalidData, "Invalid IPC packet size"); }

}  // namespace

core::Result<std::string> read_ipc_packet(int fd, std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  std::array<unsigned char, 4> length{};
  QUILLET_TRY(receive_exact(fd, reinterpret_cast<char*>(length.data()), length.size(), deadline));
  const std::uint32_t size = (std::uint32_t{length[0]} << 24) | (std::uint32_t{length[1]} << 16) |
                             (std::uint32_t{length[2]} << 8) | std::uint32_t{length[3]};
  if (size == 0 || size > kMaxPacketBytes) return core::fail(invalid_size());
  std::string payload(size, '\0');
  QUILLET_TRY(receive_exact(fd, payload.data(), payload.size(), deadline));
  return payload;
}

core::Result<void> write_ipc_packet(int fd, std::string_view payload, std::chrono::milliseconds timeout) {
  if (payload.empty() || payload.size() > kMaxPacketBytes) return core::fail(invalid_size());
  const Clock::time_point deadline = Clock::now() + timeout;
  const auto size = static_cast<std::uint32_t>(payload.size());
  std::array<char, 4> length{static_cast<char>(size >> 24), static_cast<char>(size >> 16),
                             static_cast<char>(size >> 8), static_cast<char>(size)};
  // The length and the payload leave in one send where the socket takes them.
  std::array<iovec, 2> parts{iovec{length.data(), length.size()},
                             iovec{const_cast<char*>(payload.data()), payload.size()}};
  std::size_t first = 0;
  while (first < parts.size()) {
    msghdr message{};
    message.msg_iov = parts.data() + first;
    message.msg_iovlen = parts.size() - first;
    const ssize_t n = ::sendmsg(fd, &message, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n > 0) {
      auto sent = static_cast<std::size_t>(n);
      while (first < parts.size() && sent >= parts[first].iov_len) sent -= parts[first++].iov_len;
      if (first < parts.size()) {
        parts[first].iov_base = static_cast<char*>(parts[first].iov_base) + sent;
        parts[first].iov_len -= sent;
      }
      continue;
    }
    if (n == 0) return core::fail(io_error(IoErrorKind::WriteZero, "IPC stream accepts no more bytes"));
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return core::fail(core::Error::os(errno));
    if (!QUILLET_TRY(wait_ready(fd, POLLOUT, deadline))) {
      return core::fail(io_error(IoErrorKind::TimedOut, "IPC packet send stalled"));
    }
  }
  return {};
}

core::Result<void> write_packets(int fd, std::string_view text, const BeforePacket& before_each,
                                 std::chrono::milliseconds timeout) {
  for (std::size_t offset = 0; offset < text.size(); offset += kMaxPacketBytes) {
    if (before_each) QUILLET_TRY(before_each());
    QUILLET_TRY(write_ipc_packet(fd, text.substr(offset, kMaxPacketBytes), timeout));
  }
  return {};
}

core::Result<std::string> read_transfer(int fd, const Transfer& transfer, const BeforePacket& before_each,
                                        std::chrono::milliseconds timeout) {
  std::string received;
  core::Sha256 digest;
  while (received.size() < transfer.byte_count) {
    if (before_each) QUILLET_TRY(before_each());
    const std::string packet = QUILLET_TRY(read_ipc_packet(fd, timeout));
    if (packet.size() > transfer.byte_count - received.size()) {
      return core::fail(io_error(IoErrorKind::InvalidData, "IPC transfer length changed"));
    }
    digest.update(packet);
    try {
      received.append(packet);
    } catch (const std::bad_alloc&) {
      return core::fail(io_error(IoErrorKind::Other, "Cannot retain received IPC data"));
    } catch (const std::length_error&) {
      return core::fail(io_error(IoErrorKind::Other, "Cannot retain received IPC data"));
    }
  }
  if (core::hex_lower(digest.finish()) != transfer.sha256) {
    return core::fail(io_error(IoErrorKind::InvalidData, "IPC transfer digest changed"));
  }
  return received;
}

}  // namespace quillet::automation_client
