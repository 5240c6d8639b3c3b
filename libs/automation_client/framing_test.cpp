#include "automation_client/framing.h"

#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/crypto.h"
#include "core/files.h"

namespace quillet::automation_client {
namespace {

using namespace std::chrono_literals;

// Two connected stream sockets.
struct FramingPair {
  core::UniqueFd near;
  core::UniqueFd far;

  FramingPair() {
    int fds[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    near = core::UniqueFd(fds[0]);
    far = core::UniqueFd(fds[1]);
  }
};

std::string length_bytes(std::uint32_t n) {
  return std::string{static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                     static_cast<char>(n)};
}

// Writes raw bytes from another thread, so that a writer never waits for its own reader, then closes its end.
std::thread send_raw_and_close(core::UniqueFd fd, std::string bytes) {
  return std::thread([fd = std::move(fd), bytes = std::move(bytes)] { (void)core::write_all(fd.get(), bytes); });
}

void expect_io_error(const core::Result<std::string>& result, IoErrorKind kind, const std::string& message) {
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(io_error_kind(result.error()), kind);
  EXPECT_EQ(result.error().message(), message);
}

TEST(IpcPacketRead, LengthLimitsAndEndsOfStream) {
  struct Case {
    const char* name;
    std::string bytes;  // then the writing end closes
    std::optional<std::size_t> payload;  // the size read, or none for a failure
    IoErrorKind kind;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"one byte", length_bytes(1) + "x", 1, {}, ""},
      {"largest payload", length_bytes(1 << 20) + std::string(1 << 20, 'a'), std::size_t{1} << 20, {}, ""},
      {"length zero", length_bytes(0), std::nullopt, IoErrorKind::InvalidData, "Invalid IPC packet size"},
      {"one above the largest", length_bytes((1 << 20) + 1) + "abc", std::nullopt, IoErrorKind::InvalidData,
       "Invalid IPC packet size"},
      {"nothing at all", "", std::nullopt, IoErrorKind::UnexpectedEof, "IPC stream ended"},
      {"inside the length", length_bytes(5).substr(0, 2), std::nullopt, IoErrorKind::UnexpectedEof,
       "IPC stream ended"},
      {"inside the payload", length_bytes(5) + "abc", std::nullopt, IoErrorKind::UnexpectedEof, "IPC stream ended"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FramingPair pair;
    std::thread writer = send_raw_and_close(std::move(pair.far), c.bytes);
    auto packet = read_ipc_packet(pair.near.get(), 2s);
    writer.join();
    if (c.payload) {
      ASSERT_TRUE(packet.has_value()) << packet.error().full_text();
      EXPECT_EQ(packet->size(), *c.payload);
      EXPECT_EQ(*packet, c.bytes.substr(4));
    } else {
      expect_io_error(packet, c.kind, c.message);
    }
  }
}

TEST(IpcPacketRead, StallsAfterItsDeadline) {
  struct Case {
    const char* name;
    std::string bytes;  // sent, then the writer stays silent
  };
  const Case cases[] = {{"nothing sent", ""}, {"only the length", length_bytes(3)}, {"part of the payload", length_bytes(3) + "a"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FramingPair pair;
    ASSERT_TRUE(core::write_all(pair.far.get(), c.bytes).has_value());
    expect_io_error(read_ipc_packet(pair.near.get(), 20ms), IoErrorKind::TimedOut, "IPC packet receive stalled");
  }
}

TEST(IpcPacketWrite, SizesAreCheckedBeforeAnythingIsWritten) {
  for (std::size_t size : {std::size_t{0}, kMaxPacketBytes + 1}) {
    SCOPED_TRACE(size);
    FramingPair pair;
    auto written = write_ipc_packet(pair.near.get(), std::string(size, 'a'), 1s);
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error().message(), "Invalid IPC packet size");
    pair.near = core::UniqueFd();
    std::array<char, 8> buffer{};
    EXPECT_EQ(::read(pair.far.get(), buffer.data(), buffer.size()), 0) << "nothing may have been written";
  }
}

TEST(IpcPacketWrite, LengthThenPayloadAsTheReaderSeesThem) {
  FramingPair pair;
  std::thread reader([&] {
    auto packet = read_ipc_packet(pair.far.get(), 5s);
    ASSERT_TRUE(packet.has_value()) << packet.error().full_text();
    EXPECT_EQ(*packet, std::string(kMaxPacketBytes, 'z'));
  });
  ASSERT_TRUE(write_ipc_packet(pair.near.get(), std::string(kMaxPacketBytes, 'z'), 5s).has_value());
  reader.join();

  ASSERT_TRUE(write_ipc_packet(pair.near.get(), "{}", 1s).has_value());
  std::array<char, 6> bytes{};
  ASSERT_EQ(::read(pair.far.get(), bytes.data(), bytes.size()), 6);
  EXPECT_EQ(std::string(bytes.data(), 6), length_bytes(2) + "{}");
}

TEST(IpcPacketWrite, StallsWhenThePeerReadsNothing) {
  FramingPair pair;
  core::Result<void> written;
  // The socket buffer fills up; the packet that does not fit stalls.
  for (int i = 0; i < 64 && written.has_value(); ++i) written = write_ipc_packet(pair.near.get(), std::string(kMaxPacketBytes, 'a'), 20ms);
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(io_error_kind(written.error()), IoErrorKind::TimedOut);
  EXPECT_EQ(written.error().message(), "IPC packet send stalled");
}

// Without MSG_NOSIGNAL this test would end the whole test program with SIGPIPE.
TEST(IpcPacketWrite, APeerThatWentAwayIsAnErrorNotASignal) {
  FramingPair pair;
  pair.far = core::UniqueFd();
  auto written = write_ipc_packet(pair.near.get(), "{}", 1s);
  ASSERT_FALSE(written.has_value());
  EXPECT_TRUE(written.error().is_os_error(EPIPE)) << written.error().full_text();
}

// The sizes of the packets that arrive on `fd` until the other end closes.
std::vector<std::size_t> packet_sizes(int fd) {
  std::vector<std::size_t> sizes;
  for (;;) {
    auto packet = read_ipc_packet(fd, 5s);
    if (!packet) return sizes;
    sizes.push_back(packet->size());
  }
}

TEST(IpcPacketsOfAText, FullPacketsThenTheRest) {
  struct Case {
    std::size_t text;
    std::vector<std::size_t> packets;
  };
  const Case cases[] = {
      {0, {}},
      {1, {1}},
      {kMaxPacketBytes, {kMaxPacketBytes}},
      {kMaxPacketBytes + 1, {kMaxPacketBytes, 1}},
      {2'500'000, {kMaxPacketBytes, kMaxPacketBytes, 402'848}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FramingPair pair;
    std::vector<std::size_t> sizes;
    std::thread reader([&] { sizes = packet_sizes(pair.far.get()); });
    EXPECT_TRUE(write_packets(pair.near.get(), std::string(c.text, 'q'), {}, 5s).has_value());
    pair.near = core::UniqueFd();
    reader.join();
    EXPECT_EQ(sizes, c.packets);
  }
}

TEST(IpcPacketsOfAText, ARefusalBeforeAPacketEndsTheTransfer) {
  FramingPair pair;
  int calls = 0;
  const BeforePacket second_refused = [&calls]() -> core::Result<void> {
    if (++calls == 2) return core::fail("refused");
    return {};
  };
  std::vector<std::size_t> sizes;
  std::thread reader([&] { sizes = packet_sizes(pair.far.get()); });
  auto written = write_packets(pair.near.get(), std::string(3 * kMaxPacketBytes, 'q'), second_refused, 5s);
  pair.near = core::UniqueFd();
  reader.join();
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error().message(), "refused");
  EXPECT_EQ(sizes, std::vector<std::size_t>{kMaxPacketBytes});
}

TEST(IpcTransferRead, LengthAndDigestAreChecked) {
  const std::string text = "0123456789";
  const Transfer exact = transfer_for_bytes(text);
  std::string upper = exact.sha256;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  struct Case {
    const char* name;
    Transfer transfer;
    std::vector<std::string> packets;
    const char* failure;  // null: the text arrives
  };
  const std::vector<Case> cases = {
      {"chunks of 6 and 4", exact, {"012345", "6789"}, nullptr},
      {"one chunk", exact, {text}, nullptr},
      {"chunks of 6 and 6", exact, {"012345", "6789ab"}, "IPC transfer length changed"},
      {"other bytes", exact, {"0123456788"}, "IPC transfer digest changed"},
      {"upper-case digest", Transfer{10, upper}, {text}, "IPC transfer digest changed"},
      {"nothing announced", transfer_for_bytes(""), {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FramingPair pair;
    for (const std::string& packet : c.packets) ASSERT_TRUE(write_ipc_packet(pair.far.get(), packet, 1s).has_value());
    auto received = read_transfer(pair.near.get(), c.transfer, {}, 1s);
    if (c.failure == nullptr) {
      ASSERT_TRUE(received.has_value()) << received.error().full_text();
      EXPECT_EQ(*received, c.packets.empty() ? "" : text);
    } else {
      ASSERT_FALSE(received.has_value());
      EXPECT_EQ(received.error().message(), c.failure);
    }
  }
}

TEST(IpcTransferRead, ARefusalBeforeAPacketStopsReading) {
  FramingPair pair;
  ASSERT_TRUE(write_ipc_packet(pair.far.get(), "01234", 1s).has_value());
  ASSERT_TRUE(write_ipc_packet(pair.far.get(), "56789", 1s).has_value());
  int calls = 0;
  auto received = read_transfer(pair.near.get(), transfer_for_bytes("0123456789"), [&calls]() -> core::Result<void> {
    if (++calls == 2) return core::fail(io_error(IoErrorKind::PermissionDenied, "IPC access was revoked"));
    return {};
  });
  ASSERT_FALSE(received.has_value());
  EXPECT_EQ(received.error().message(), "IPC access was revoked");
  // The second packet is still unread.
  auto rest = read_ipc_packet(pair.near.get(), 1s);
  ASSERT_TRUE(rest.has_value());
  EXPECT_EQ(*rest, "56789");
}

}  // namespace
}  // namespace quillet::automation_client
