#pragma once

// The ways the transport writes an answer (http_server.h): a whole answer, a
// file's parts, an event stream. Each says what progress is for it and keeps
// its own deadline of progress, so that a client that keeps reading, however
// slowly, gets the whole answer, and one that stops reading is let go after
// the idle deadline. Part of http_server.cc, the one file that includes this
// (Boost.Asio's headers stay in one translation unit). Everything here runs
// on the connection's strand, except where a comment says otherwise.

#include <fmt/format.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/write.hpp>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/web/http_message.h"
#include "shell/web/tcp_acknowledged.h"

namespace velmaris::shell::web::transport {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using ErrorCode = boost::system::error_code;

// What a writer needs of the connection it writes for.
class AnswerOutlet {
 public:
  // The connection's socket, whose executor is the connection's strand.
  virtual tcp::socket& socket() = 0;
  // Holds the connection, and with it its writers, for a callback to come.
  virtual std::shared_ptr<void> hold() = 0;
  // A callable for any thread, at any time: each call runs `step` on the
  // strand while the connection and the server exist, and is dropped
  // otherwise.
  virtual std::function<void()> waker(std::function<void()> step) = 0;
  // The answer went out whole: the connection reads the next request, or
  // ends.
  virtual void written() = 0;
  // Ends the connection: a write failed, or made no progress in time.
  virtual void close() = 0;

 protected:
  ~AnswerOutlet() = default;
};

// A deadline that counts progress, not total time: while watched, it passes
// once for `idle` no progress was noted and the client took none of the
// bytes sent to it (bytes_acknowledged), and then closes the connection.
// Both count: the system says the socket can take more only once a third of
// its send buffer (megabytes, as it grows) has drained, which a client that
// keeps reading slowly takes longer than the deadline to do. Noting progress
// costs a clock read: the timer wakes only when the deadline could have
// passed, and then looks again.
class ProgressDeadline {
 public:
  ProgressDeadline(AnswerOutlet& outlet, const asio::any_io_executor& executor, std::chrono::milliseconds idle)
      : outlet_(outlet), timer_(executor), idle_(idle) {}

  // Watches from now on. `owner`, which owns this deadline, is held while
  // its timer waits.
  void watch(std::shared_ptr<void> owner) {
    watching_ = true;
    last_ = Clock::now();
    taken_ = taken();
    if (!armed_) arm(std::move(owner));
  }
  void progress() { last_ = Clock::now(); }
  // A timer still waiting lets its owner go when it wakes.
  void unwatch() { watching_ = false; }
  // Stops watching and lets the owner go now.
  void cancel() {
    watching_ = false;
    timer_.cancel();
  }

 private:
  void arm(std::shared_ptr<void> owner) {
    armed_ = true;
    timer_.expires_at(last_ + idle_);
    timer_.async_wait([this, owner = std::move(owner)](const ErrorCode& error) mutable {
      armed_ = false;
      if (!watching_) return;
      if (!error && Clock::now() - last_ >= idle_) {
        // What the client took since the last look counts as taken now: a
        // client that stopped is let go within two deadlines of its last
        // byte, and one that reads is never let go.
        const std::optional<std::uint64_t> taken = this->taken();
        if (!taken || taken == taken_) return outlet_.close();
        taken_ = taken;
        last_ = Clock::now();
      }
      arm(std::move(owner));
    });
  }

  std::optional<std::uint64_t> taken() { return bytes_acknowledged(outlet_.socket().native_handle()); }

  AnswerOutlet& outlet_;
  asio::steady_timer timer_;
  const std::chrono::milliseconds idle_;
  Clock::time_point last_;
  std::optional<std::uint64_t> taken_;  // at the last look
  bool watching_ = false;
  bool armed_ = false;
};

// Writes all of `buffers` (which outlive the write) to `socket`, noting
// progress on `deadline` as each piece goes out, then calls `handler(error,
// bytes)`. Each piece is as much as the socket takes (Asio's own default
// stops at 64 KiB, which only adds turns).
template <class Buffers, class Handler>
void write_noting_progress(tcp::socket& socket, const Buffers& buffers, ProgressDeadline& deadline, Handler handler) {
  asio::async_write(
      socket, buffers,
      [&deadline](const ErrorCode& error, std::size_t) -> std::size_t {
        deadline.progress();
        return error ? 0 : std::numeric_limits<std::size_t>::max();
      },
      std::move(handler));
}

inline std::string chunk(std::string_view data) { return fmt::format("{:x}\r\n{}\r\n", data.size(), data); }

// A whole answer in one write: its head and body, the head alone (a HEAD),
// or "100 Continue". Progress: any of its bytes going out.
class WholeWriter {
 public:
  WholeWriter(AnswerOutlet& outlet, const asio::any_io_executor& executor, std::chrono::milliseconds idle)
      : outlet_(outlet), deadline_(outlet, executor, idle) {}

  // Writes `head` and `body`, then calls `then`; a failure closes the
  // connection.
  template <class Then>
  void write(std::string head, std::string body, Then then) {
    head_ = std::move(head);
    owned_ = std::move(body);
    start(owned_, std::move(then));
  }
  template <class Then>
  void write(std::string head, StaticBody body, Then then) {
    head_ = std::move(head);
    start(body.bytes, std::move(then));
  }

  void close() { deadline_.cancel(); }

 private:
  template <class Then>
  void start(std::string_view body, Then then) {
    deadline_.watch(outlet_.hold());
    write_noting_progress(
        outlet_.socket(),
        std::array<asio::const_buffer, 2>{asio::buffer(head_), asio::buffer(body.data(), body.size())}, deadline_,
        [this, owner = outlet_.hold(), then = std::move(then)](const ErrorCode& error, std::size_t) mutable {
          deadline_.unwatch();
          head_.clear();
          owned_ = std::string();  // an answer of megabytes is not kept
          if (error) return outlet_.close();
          then();
        });
  }

  AnswerOutlet& outlet_;
  ProgressDeadline deadline_;
  std::string head_;
  std::string owned_;
};

// A file's bytes after the answer's head, read one part ahead of the
// writes: while one part goes out, the next is filled, each on its own
// buffer. What the page cache holds is read here at once; only a read that
// would wait for the drive goes to a worker, so that a slow drive holds no
// I/O thread. A file that shrank or cannot be read ends the answer short,
// which the client sees as an incomplete body. Progress: any byte of the
// head or of a part going out; the deadline is watched from the head to the
// last byte, a wait for the drive included.
class FileWriter {
 public:
  // The most of a file read for one write.
  static constexpr std::size_t kPart = 256 * 1024;

  FileWriter(AnswerOutlet& outlet, const asio::any_io_executor& executor, asio::thread_pool& workers,
             std::chrono::milliseconds idle)
      : outlet_(outlet), executor_(executor), workers_(workers), deadline_(outlet, executor, idle) {}

  // Writes `head` and the file's bytes, then calls outlet.written().
  void write(std::string head, FileBody file) {
    head_ = std::move(head);
    file_ = std::move(file);
    unsent_ = file_.length;
    open_ = true;
    deadline_.watch(outlet_.hold());
    send(asio::buffer(head_), 0);
    read_ahead();
  }

  void close() {
    open_ = false;
    deadline_.cancel();
  }

 private:
  struct Part {
    std::size_t index = 0;
    std::size_t length = 0;
  };

  // Writes `bytes`, of which `counted` are the file's.
  void send(asio::const_buffer bytes, std::size_t counted) {
    writing_ = true;
    write_noting_progress(outlet_.socket(), bytes, deadline_,
                          [this, owner = outlet_.hold(), counted](const ErrorCode& error, std::size_t) {
                            writing_ = false;
                            if (error) return outlet_.close();
                            unsent_ -= counted;
                            step();
                          });
  }

  void step() {
    if (unsent_ == 0) {
      deadline_.unwatch();
      open_ = false;
      file_ = FileBody();
      head_.clear();
      return outlet_.written();
    }
    if (!writing_ && ready_) {
      const Part part = *ready_;
      ready_.reset();
      send(asio::buffer(buffers_[part.index].data(), part.length), part.length);
    }
    read_ahead();
  }

  void read_ahead() {
    if (reading_ || ready_ || file_.length == 0) return;
    const std::size_t index = fill_;
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(file_.length, kPart));
    buffers_[index].resize(wanted);
    iovec into{buffers_[index].data(), wanted};
    ssize_t cached = 0;
    do {
      cached = ::preadv2(file_.file->fd(), &into, 1, static_cast<off_t>(file_.first), RWF_NOWAIT);
    } while (cached < 0 && errno == EINTR);
    if (cached > 0) return read(index, cached);
    reading_ = true;
    // On a worker; the buffer is this part's alone until the read is back.
    asio::post(workers_, [this, owner = outlet_.hold(), file = file_.file, into, index, offset = file_.first] {
      ssize_t got = 0;
      do {
        got = ::pread(file->fd(), into.iov_base, into.iov_len, static_cast<off_t>(offset));
      } while (got < 0 && errno == EINTR);
      asio::post(executor_, [this, owner, index, got] {
        reading_ = false;
        if (open_) read(index, got);
      });
    });
  }

  // `got` bytes were read into buffers_[index], or the read failed.
  void read(std::size_t index, ssize_t got) {
    if (got <= 0) return outlet_.close();
    const auto length = static_cast<std::size_t>(got);
    file_.first += length;
    file_.length -= length;
    ready_ = Part{index, length};
    fill_ ^= 1;
    step();
  }

  AnswerOutlet& outlet_;
  const asio::any_io_executor executor_;
  asio::thread_pool& workers_;
  ProgressDeadline deadline_;
  std::string head_;
  // What of the file is still to be read (file_), and to be sent.
  FileBody file_;
  std::uint64_t unsent_ = 0;
  bool open_ = false;  // writing a file, not closed
  std::array<std::vector<char>, 2> buffers_;
  std::size_t fill_ = 0;       // the buffer the next read fills
  std::optional<Part> ready_;  // read, not yet being written
  bool reading_ = false;
  bool writing_ = false;
};

// An event stream: its head with ": connected", then the stream's frames as
// they come, a heartbeat comment while idle, and the last chunk once the
// stream closes or finish() is called (after any write under way); then the
// connection ends. Progress: any byte of a write going out; the deadline is
// watched only while a write is under way (a stream waiting for events is
// not stalled; a heartbeat's write finds a client that went away or stopped
// reading).
class EventWriter {
 public:
  EventWriter(AnswerOutlet& outlet, const asio::any_io_executor& executor, std::chrono::milliseconds idle)
      : outlet_(outlet), deadline_(outlet, executor, idle), heartbeat_timer_(executor) {}
  ~EventWriter() { end_stream(); }

  void write(std::string head, EventStreamBody body) {
    stream_ = std::move(body.stream);
    on_end_ = std::move(body.on_end);
    heartbeat_ = body.heartbeat;
    send(std::move(head) + chunk(": connected\n\n"), false);
  }

  // Ends the stream with its last chunk, after any write under way.
  void finish() {
    ending_ = true;
    step();
  }

  // Ends the stream where it is, without its last chunk.
  void close() {
    end_stream();
    heartbeat_timer_.cancel();
    deadline_.cancel();
  }

 private:
  // Runs whenever something may be due: frames queued, the stream closed, a
  // heartbeat's time, a write done, the end asked for.
  void step() {
    if (!stream_ || writing_) return;
    std::optional<std::vector<EventFrame>> frames;
    if (!ending_) frames = stream_->take();
    if (!frames) {
      end_stream();
      return send("0\r\n\r\n", true);
    }
    if (!frames->empty()) {
      std::string joined;
      for (const EventFrame& frame : *frames) joined += *frame;
      heartbeat_due_ = false;
      return send(chunk(joined), false);
    }
    if (heartbeat_due_) {
      heartbeat_due_ = false;
      return send(chunk(":\n\n"), false);
    }
    if (!heartbeat_armed_) {
      heartbeat_armed_ = true;
      heartbeat_timer_.expires_after(heartbeat_);
      heartbeat_timer_.async_wait([this, owner = outlet_.hold()](const ErrorCode& error) {
        heartbeat_armed_ = false;
        if (!error) heartbeat_due_ = true;
        step();
      });
    }
    stream_->on_ready(outlet_.waker([this] { step(); }));
  }

  void send(std::string bytes, bool last) {
    writing_ = true;
    text_ = std::move(bytes);
    deadline_.watch(outlet_.hold());
    write_noting_progress(outlet_.socket(), asio::buffer(text_), deadline_,
                          [this, owner = outlet_.hold(), last](const ErrorCode& error, std::size_t) {
                            writing_ = false;
                            deadline_.unwatch();
                            if (error || last) return outlet_.close();
                            step();
                          });
  }

  // Lets the stream go; on_end runs once, however the answer ends.
  void end_stream() {
    if (stream_) stream_->on_ready([] {});
    stream_.reset();
    if (on_end_) std::exchange(on_end_, nullptr)();
  }

  AnswerOutlet& outlet_;
  ProgressDeadline deadline_;
  asio::steady_timer heartbeat_timer_;
  std::shared_ptr<EventStream> stream_;
  std::function<void()> on_end_;
  std::chrono::milliseconds heartbeat_{15000};
  bool ending_ = false;
  bool heartbeat_armed_ = false;
  bool heartbeat_due_ = false;
  bool writing_ = false;
  std::string text_;
};

}  // namespace velmaris::shell::web::transport
