// Standard output may be a pipe that whoever opened it left non-blocking:
// a write then fails with EAGAIN whenever the pipe is full, which only says
// that the reader is slower than the tool, not that the output failed.
#include "output/output.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

namespace zudezuv {
namespace {

TEST(Output, WaitsForRoomInANonBlockingPipe) {
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  ASSERT_EQ(::fcntl(fds[1], F_SETFL, O_NONBLOCK), 0);
  // Fill the pipe, so that the first write of the Output finds no room.
  const std::string filler(4096, 'f');
  std::size_t filled = 0;
  while (::write(fds[1], filler.data(), filler.size()) > 0)
    filled += filler.size();
  ASSERT_EQ(errno, EAGAIN);

  std::string got;
  std::thread reader([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    char chunk[4096];
    ssize_t n;
    while ((n = ::read(fds[0], chunk, sizeof chunk)) > 0)
      got.append(chunk, static_cast<std::size_t>(n));
  });
  auto out = std::make_unique<Output>();
  attach_fd(*out, fds[1]);
  std::string text;
  for (int i = 0; i < 300000; ++i)
    text += static_cast<char>('a' + i % 26);
  put(*out, text);
  EXPECT_TRUE(flush(*out));
  EXPECT_FALSE(failed(*out));
  ::close(fds[1]);
  reader.join();
  ::close(fds[0]);
  EXPECT_EQ(got, std::string(filled, 'f') + text);
}

} // namespace
} // namespace zudezuv
