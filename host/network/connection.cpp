/*
 * Sends packets as gathered writes and cuts incoming ones out of a byte stream. Received bytes lie
 * in `buffer_` from `begin_` to `end_`: fill() appends at the end, receive_buffered() takes whole
 * packets off the front, and receive() alternates the two until a packet is there or a read brings
 * nothing. `ended_` stops further reading for good, though whole packets buffered before that can
 * still be taken.
 */
#include "network/connection.h"

#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "folder/names.h"

namespace network {
namespace {

struct PacketHeader {
  PacketType type;
  u8 length_extension;  // bit 16 of the length; its other bits are reserved
  machine::be16 length;

  // A body of 70000 bytes, 0x11170, has the extension 1 and the length 0x1170. The whole extension
  // byte counts, so a reserved bit makes the body longer than `kLongestBody`, which ends the
  // connection.
  std::size_t body_size() const { return std::size_t{length_extension} << 16 | length; }
};
static_assert(sizeof(PacketHeader) == 4);

// A name travels as a label of 32 letters, one for each half byte, and an empty label.
constexpr char kLabelLength = 2 * sizeof(Name);

std::string encode_name(const Name& name) {
  std::string text(1, kLabelLength);
  // The high half comes first: a blank, 0x20, becomes "CA".
  for (const u8 byte : name.chars) text += {char('A' + (byte >> 4)), char('A' + (byte & 0xF))};
  return text + '\0';
}

// Takes a name off the front of `text`. Labels of a scope may follow it, and mean nothing here.
std::optional<Name> take_name(std::string_view& text) {
  const std::size_t end = text.find('\0');
  // The first NUL must lie behind the length byte and all 32 letters, at index 33 or later, so the
  // loop below stays within the text.
  if (end == text.npos || end <= kLabelLength || text[0] != kLabelLength) return std::nullopt;
  const std::string_view letters = text.substr(1, kLabelLength);
  if (letters.find_first_not_of("ABCDEFGHIJKLMNOP") != text.npos) return std::nullopt;
  Name name{};
  for (std::size_t i = 0; i < sizeof name; ++i) {
    name.chars[i] = char((letters[2 * i] - 'A') << 4 | (letters[2 * i + 1] - 'A'));
  }
  text.remove_prefix(end + 1);
  return name;
}

// Leaves of `pieces` what follows their first `count` bytes.
void skip(std::span<iovec>& pieces, std::size_t count) {
  // With `>=` empty pieces go too, so send() finishes even when the last one is empty. Of pieces
  // of 4, 10 and 0 bytes, 7 sent leave 7 of the second and the third; 14 leave none.
  while (!pieces.empty() && count >= pieces[0].iov_len) {
    count -= pieces[0].iov_len;
    pieces = pieces.subspan(1);
  }
  if (pieces.empty()) return;
  pieces[0] = {static_cast<char*>(pieces[0].iov_base) + count, pieces[0].iov_len - count};
}

}  // namespace

std::string SessionRequest::encode() const { return encode_name(called) + encode_name(calling); }

std::optional<SessionRequest> SessionRequest::decode(ConstBytes body) {
  std::string_view text = machine::as_text(body);
  const std::optional<Name> called = take_name(text);
  const std::optional<Name> calling = take_name(text);
  if (!called || !calling) return std::nullopt;
  return SessionRequest{*called, *calling};
}

std::string plain_name(const Name& name) {
  const std::string_view text = name.whole().substr(0, sizeof name - 1);
  const std::size_t last = text.find_last_not_of(std::string_view("\0 ", 2));
  return folder::Charset{}.upper(text.substr(0, last == text.npos ? 0 : last + 1));
}

Connection::Connection(Socket socket, std::chrono::microseconds awake)
    : socket_(std::move(socket)), awake_(awake), buffer_(sizeof(PacketHeader) + kLongestBody) {}

bool Connection::send(std::initializer_list<Packet> packets, const std::function<bool()>& wait) {
  std::vector<PacketHeader> headers;
  std::vector<iovec> pieces;
  // `pieces` points into `headers`, which therefore must never grow beyond this room and move.
  headers.reserve(packets.size());
  pieces.reserve(3 * packets.size());
  for (const Packet& packet : packets) {
    const std::size_t size = packet.body.size() + packet.more.size();
    assert(size <= kLongestBody);
    const PacketHeader& header =
        headers.emplace_back(PacketHeader{packet.type, u8(size >> 16), u16(size)});
    for (const ConstBytes piece : {machine::bytes_of(header), packet.body, packet.more}) {
      pieces.push_back({const_cast<std::byte*>(piece.data()), piece.size()});
    }
  }
  for (std::span<iovec> rest = pieces; !rest.empty();) {
    const msghdr message{.msg_iov = rest.data(), .msg_iovlen = rest.size()};
    if (const ssize_t sent = sendmsg(socket_.get(), &message, MSG_NOSIGNAL); sent >= 0) {
      skip(rest, sent);
    } else if (errno != EINTR && !(errno == EAGAIN && wait && wait())) {
      // Part of a packet may be out already, so the peer could not make sense of anything sent
      // after it.
      return false;
    }
  }
  return true;
}

std::optional<Packet> Connection::receive() {
  std::optional<Packet> packet = receive_buffered();
  while (!packet && fill()) packet = receive_buffered();
  return packet;
}

std::optional<Packet> Connection::receive_buffered() {
  while (end_ - begin_ >= sizeof(PacketHeader)) {
    const auto& header = *reinterpret_cast<const PacketHeader*>(&buffer_[begin_]);
    const std::size_t body = begin_ + sizeof header;
    // No such body fits the buffer, so the next line leaves the loop, with `begin_` still at this
    // header.
    if (header.body_size() > kLongestBody) ended_ = true;
    if (header.body_size() > end_ - body) break;
    begin_ = body + header.body_size();
    if (header.type != PacketType::keep_alive) {
      return Packet{header.type, std::span(buffer_).subspan(body, header.body_size())};
    }
  }
  return std::nullopt;
}

void Connection::set_patience(std::chrono::milliseconds patience) {
  const std::chrono::microseconds bound = std::max(patience, {});  // none, for ever
  const auto seconds = std::chrono::floor<std::chrono::seconds>(bound);
  // 1500 ms become 1 s and 500000 us. A time of zero means no limit to the socket.
  const timeval time{.tv_sec = seconds.count(), .tv_usec = (bound - seconds).count()};
  setsockopt(socket_.get(), SOL_SOCKET, SO_RCVTIMEO, &time, sizeof time);
  patience_ = patience;
}

// The wait is poll's, which lets the time of the answer be seen; then the data is there.
ssize_t Connection::read_some(std::byte* into, std::size_t room) const {
  if (awake_.count() > 0) {
    pollfd readable{socket_.get(), POLLIN, 0};
    if (poll_awake({&readable, 1}, patience_, awake_) == 0) {
      // This looks like a recv() that ran out of time, so fill() does not take it for the end.
      errno = EAGAIN;
      return -1;
    }
  }
  ssize_t count = 0;
  do {
    count = recv(socket_.get(), into, room, 0);
  } while (count < 0 && errno == EINTR);
  return count;
}

// Reads from the socket once; false when that brings nothing.
bool Connection::fill() {
  if (ended_) return false;
  // The buffer holds exactly one longest packet with its header. As receive() takes out whole
  // packets before it calls this, moving the rest to the front always makes room; with none,
  // recv() would answer 0, as if the peer had closed.
  if (begin_ == end_ || end_ == buffer_.size()) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= std::exchange(begin_, 0);
  }
  const ssize_t count = read_some(&buffer_[end_], buffer_.size() - end_);
  if (count > 0) end_ += count;
  ended_ = count == 0 || (count < 0 && errno != EAGAIN);
  return count > 0;
}

}  // namespace network
