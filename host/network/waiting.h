// How both ends of a connection wait for each other. A peer on this host answers within
// microseconds, while a thread that sleeps on its socket in the meantime costs both ends a wake-up
// that takes longer than the answer, most of all on a virtual machine. So a thread that expects its
// peer to speak soon asks its sockets again for a moment before it sleeps.
//
// That moment is paid for in processor time, and it pays off only where a processor is free for it
// and the peer speaks within it. Where many workstations share the host's processors, the moment of
// one is taken from the work of the others; and a peer that has stopped, or is at longer work, is
// not heard in it. So a thread waits awake only while all of these hold, and else sleeps at once:
// - At most half as many threads of its process wait for peers as there are processors that it may
//   use, since each has a peer at work meanwhile. A server with many workstations so never does.
// - It did not have to wait for a processor lately: threads of this process or of others want more
//   processors than it may use.
// - Its peer spoke within the moment the last time.
// What a thread has seen is its own; looking costs one read of its schedule statistics a wait.
#pragma once

#include <poll.h>

#include <chrono>
#include <span>

namespace network {

// As poll(), and so it answers; but it may first stay awake for up to `awake`.
int poll_awake(std::span<pollfd> descriptors, std::chrono::milliseconds timeout,
               std::chrono::microseconds awake);

// What a server takes for most answers,
constexpr std::chrono::microseconds kAnswerTime{100};
// and what an agent mostly does between two requests, such as unpacking what it has just read.
constexpr std::chrono::microseconds kWorkBetweenRequests{1000};

}  // namespace network
