// Starts the real velmaris-web executable.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include "shell/web/percent_encoding.h"
#include "support/temp_folder.h"

extern char** environ;

namespace velmaris::shell::web {
namespace {

constexpr std::string_view kAlphabet =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";

struct Address {
  std::string port;
  std::string encoded_key;
};

// Reads "http://127.0.0.1:PORT/#key=KEY".
std::optional<Address> parse_address(std::string_view line) {
  constexpr std::string_view kStart = "http://127.0.0.1:";
  constexpr std::string_view kKeyPart = "/#key=";
  if (!line.starts_with(kStart)) return std::nullopt;
  line.remove_prefix(kStart.size());
  const std::size_t digits = line.find_first_not_of("0123456789");
  if (digits == 0 || digits == std::string_view::npos) return std::nullopt;
  Address address{std::string(line.substr(0, digits)), ""};
  line.remove_prefix(digits);
  if (!line.starts_with(kKeyPart)) return std::nullopt;
  address.encoded_key = line.substr(kKeyPart.size());
  if (address.encoded_key.empty()) return std::nullopt;
  return address;
}

// The environment of this process without VELMARIS_TEST_HOOKS, plus
// VELMARIS_TEST_HOOKS=1 when `test_hooks`, and with HOME=`home` when given.
std::vector<std::string> child_environment(bool test_hooks, const std::string& home) {
  std::vector<std::string> variables;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string_view entry(*variable);
    if (entry.starts_with("VELMARIS_TEST_HOOKS=") || (!home.empty() && entry.starts_with("HOME="))) continue;
    variables.emplace_back(entry);
  }
  if (test_hooks) variables.emplace_back("VELMARIS_TEST_HOOKS=1");
  if (!home.empty()) variables.emplace_back("HOME=" + home);
  return variables;
}

// velmaris-web as a child process, its standard output and error on pipes.
// The destructor kills and reaps a child that is still running.
class WebProcess {
 public:
  explicit WebProcess(std::vector<std::string> args, bool test_hooks = false, const std::string& home = "") {
    int out[2];
    int err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, STDIN_FILENO);  // a closed stdin must do no harm
    std::vector<char*> argv;
    std::string program = VELMARIS_WEB_BINARY;
    argv.push_back(program.data());
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables = child_environment(test_hooks, home);
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    if (::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    out_ = out[0];
    err_ = err[0];
  }
  WebProcess(const WebProcess&) = delete;
  WebProcess& operator=(const WebProcess&) = delete;
  ~WebProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      (void)wait();
    }
    if (out_ >= 0) ::close(out_);
    if (err_ >= 0) ::close(err_);
  }

  bool started() const { return pid_ > 0; }

  // Reads standard output up to and without the first line feed.
  std::string first_line() { return read_until(out_, /*stop_at_newline=*/true); }
  std::string all_stdout() { return read_until(out_, false); }
  std::string all_stderr() { return read_until(err_, false); }

  void signal(int number) const { ::kill(pid_, number); }

  // The child's pid once it has ended (its wait status in `status`), 0
  // while it runs.
  pid_t try_wait(int* status) {
    const pid_t ended = ::waitpid(pid_, status, WNOHANG);
    if (ended > 0) pid_ = -1;
    return ended;
  }

  // The wait status once the child has ended.
  int wait() {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return status;
  }

 private:
  static std::string read_until(int fd, bool stop_at_newline) {
    std::string text;
    char c = 0;
    while (true) {
      const ssize_t got = ::read(fd, &c, 1);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      if (stop_at_newline && c == '\n') break;
      text.push_back(c);
    }
    return text;
  }

  pid_t pid_ = -1;
  int out_ = -1;
  int err_ = -1;
};

TEST(WebMainTest, PrintsItsAddressServesAndEndsCleanlyOnEachStopSignal) {
  for (const int stop_signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(stop_signal);
    WebProcess web({"--port", "0"});
    ASSERT_TRUE(web.started());
    const std::string line = web.first_line();
    const std::optional<Address> address = parse_address(line);
    ASSERT_TRUE(address.has_value()) << line;
    const int port = std::stoi(address->port);
    const std::string& encoded_key = address->encoded_key;
    const std::string key = percent_decode(encoded_key);
    EXPECT_EQ(key.size(), 20u);
    EXPECT_EQ(key.find_first_not_of(kAlphabet), std::string::npos) << key;
    EXPECT_EQ(encoded_key, encode_uri_component(key));

    httplib::Client client("127.0.0.1", port);
    httplib::Result page = client.Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("Velmaris"), std::string::npos);
    httplib::Result call = client.Post("/ipc/no_such_command", {{"X-Velmaris-Key", key}}, "{}", "application/json");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->status, 400);
    EXPECT_EQ(call->body, "Command no_such_command not found");
    httplib::Result refused = client.Post("/ipc/no_such_command", "{}", "application/json");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 401);

    web.signal(stop_signal);
    const int status = web.wait();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(web.all_stdout(), "");  // exactly one line
  }
}

// The /test/ routes exist only when the environment asks for them; otherwise
// they are unknown paths, whatever key is sent.
TEST(WebMainTest, ServesTestRoutesOnlyWithTheTestHooksVariable) {
  for (const bool test_hooks : {false, true}) {
    SCOPED_TRACE(test_hooks);
    WebProcess web({}, test_hooks);
    const std::optional<Address> address = parse_address(web.first_line());
    ASSERT_TRUE(address.has_value());
    httplib::Client client("127.0.0.1", std::stoi(address->port));
    const httplib::Headers with_key{{"X-Velmaris-Key", percent_decode(address->encoded_key)}};
    const int served = test_hooks ? 200 : 404;

    httplib::Result queued = client.Post("/test/dialog", with_key, "true", "application/json");
    ASSERT_TRUE(queued);
    EXPECT_EQ(queued->status, served);
    httplib::Result updater = client.Post("/test/updater", with_key, "null", "application/json");
    ASSERT_TRUE(updater);
    EXPECT_EQ(updater->status, served);
    for (const char* hold : {"/test/scan-hold", "/test/scan-release"}) {
      httplib::Result held = client.Post(hold, with_key, "", "application/json");
      ASSERT_TRUE(held);
      EXPECT_EQ(held->status, served);
    }
    // The dialog takes the queued answer only where it could be queued.
    httplib::Result asked = client.Post("/ipc/plugin:dialog%7Cmessage", with_key,
                                        R"({"message":"Delete?","buttons":"YesNo"})", "application/json");
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->body, test_hooks ? "true" : R"({"in_page":true})");
    httplib::Result recorded = client.Get("/test/recorded", with_key);
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->status, served);
    if (test_hooks) {
      EXPECT_NE(recorded->body.find(R"("command":"plugin:dialog|message")"), std::string::npos) << recorded->body;
    }
    httplib::Result keyless = client.Get("/test/recorded");
    ASSERT_TRUE(keyless);
    EXPECT_EQ(keyless->status, test_hooks ? 401 : 404);
  }
}

TEST(WebMainTest, BadUsageExitsWithStatusTwo) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--port"}, {"--port", "x"}, {"--port", "70000"}, {"--verbose"}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    WebProcess web(args);
    ASSERT_TRUE(web.started());
    const std::string error = web.all_stderr();
    EXPECT_NE(error.find("usage: velmaris-web [--port N]"), std::string::npos) << error;
    EXPECT_EQ(web.all_stdout(), "");
    const int status = web.wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
  }
}

TEST(WebMainTest, APortInUseFailsToStart) {
  WebProcess first({"--port", "0"});
  const std::string line = first.first_line();
  const std::optional<Address> address = parse_address(line);
  ASSERT_TRUE(address.has_value()) << line;

  WebProcess second({"--port", address->port});
  EXPECT_EQ(second.all_stderr(), fmt::format("velmaris-web: Cannot listen on 127.0.0.1:{}\n", address->port));
  const int status = second.wait();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

// The application's own commands through the real executable: get_app_info
// whatever it is sent, exact names only, and the checks before any name.
TEST(WebMainTest, AnswersTheApplicationsCommandsByExactName) {
  WebProcess web({});
  const std::optional<Address> address = parse_address(web.first_line());
  ASSERT_TRUE(address.has_value());
  const int port = std::stoi(address->port);
  const std::string key = percent_decode(address->encoded_key);
  httplib::Client client("127.0.0.1", port);
  const httplib::Headers with_key{{"X-Velmaris-Key", key}};
  constexpr std::string_view kAppInfo = R"({"name":"Velmaris","version":"0.7.2","codename":"Velmaris"})";

  const struct {
    const char* body;
    const char* content_type;
  } sent[] = {{"", "application/json"},
              {"{}", "application/json"},
              {R"({"name":1,"extra":[null]})", "application/json"},
              {"\x01\x02", "application/octet-stream"}};
  for (const auto& body : sent) {
    SCOPED_TRACE(body.body);
    httplib::Result answer = client.Post("/ipc/get_app_info", with_key, body.body, body.content_type);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->body, kAppInfo);
    EXPECT_EQ(answer->get_header_value("Content-Type"), "application/json");
  }

  const struct {
    const char* path;
    const char* name;
  } not_found[] = {{"/ipc/Get_App_Info", "Get_App_Info"},
                   {"/ipc/get_app_info%20", "get_app_info "},
                   {"/ipc/get_app_inf", "get_app_inf"},
                   {"/ipc/get_app", "get_app"}};
  for (const auto& call : not_found) {
    SCOPED_TRACE(call.path);
    httplib::Result answer = client.Post(call.path, with_key, "{}", "application/json");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 400);
    EXPECT_EQ(answer->body, fmt::format("Command {} not found", call.name));
  }

  httplib::Result wrong_key =
      client.Post("/ipc/get_app_info", {{"X-Velmaris-Key", std::string(20, '0')}}, "{}", "application/json");
  ASSERT_TRUE(wrong_key);
  EXPECT_EQ(wrong_key->status, 401);

  httplib::Result foreign_host = client.Post(
      "/ipc/get_app_info", {{"X-Velmaris-Key", key}, {"Host", "evil.example:80"}}, "{}", "application/json");
  ASSERT_TRUE(foreign_host);
  EXPECT_EQ(foreign_host->status, 403);
}

// The arguments are one object: JSON of any other kind is refused before the
// command runs, also by a command whose arguments are all optional; an empty
// body still reads as {}.
TEST(WebMainTest, ArgumentsThatAreNotAnObjectAreRefused) {
  WebProcess web({});
  const std::optional<Address> address = parse_address(web.first_line());
  ASSERT_TRUE(address.has_value());
  httplib::Client client("127.0.0.1", std::stoi(address->port));
  const httplib::Headers with_key{{"X-Velmaris-Key", percent_decode(address->encoded_key)}};

  const struct {
    const char* body;
    int status;
    const char* answer;
  } cases[] = {
      {"[]", 400, "invalid args `limit` for command `get_activity_log`: invalid type: sequence, expected a map"},
      {"null", 400, "invalid args `limit` for command `get_activity_log`: invalid type: null, expected a map"},
      {"42", 400, "invalid args `limit` for command `get_activity_log`: invalid type: integer `42`, expected a map"},
      {R"("s")", 400,
       "invalid args `limit` for command `get_activity_log`: invalid type: string \"s\", expected a map"},
      {"", 200, "[]"},
      {"{}", 200, "[]"},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.body);
    httplib::Result answer = client.Post("/ipc/get_activity_log", with_key, test_case.body, "application/json");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, test_case.status);
    EXPECT_EQ(answer->body, test_case.answer);
  }
}

// A socket listening on a free port of 127.0.0.1 (0 when that failed);
// closed with the object, unless released first.
class HeldPort {
 public:
  HeldPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd_, 1) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      return;
    }
    port_ = ntohs(address.sin_port);
  }
  HeldPort(const HeldPort&) = delete;
  HeldPort& operator=(const HeldPort&) = delete;
  ~HeldPort() { release(); }

  int port() const { return port_; }
  void release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// Without --port, velmaris-web listens on the port of its last run, kept in
// the data folder of its HOME, when that port is free; else on a free one,
// which it then keeps.
class RememberedPortTest : public ::testing::Test {
 protected:
  struct Run {
    int port = 0;
    std::string key;
  };

  // One run with `args`: its port and key, after a page was served; then
  // stopped.
  Run run_once(std::vector<std::string> args = {}) {
    WebProcess web(std::move(args), false, home_.path().string());
    const std::string line = web.first_line();
    const std::optional<Address> address = parse_address(line);
    if (!address) {
      ADD_FAILURE() << "no address: " << line << web.all_stderr();
      return {};
    }
    const Run run{std::stoi(address->port), address->encoded_key};
    httplib::Client client("127.0.0.1", run.port);
    httplib::Result page = client.Get("/");
    EXPECT_TRUE(page && page->status == 200);
    web.signal(SIGTERM);
    EXPECT_EQ(web.wait(), 0);
    return run;
  }

  std::filesystem::path port_file() const { return home_ / ".velmaris" / "web_port"; }
  std::string remembered() const { return velmaris::testing::read_test_file(port_file()); }

  velmaris::testing::TempFolder home_;
};

TEST_F(RememberedPortTest, ANewRunListensOnThePortOfTheLastWithANewKey) {
  const Run first = run_once();
  ASSERT_GT(first.port, 0);
  EXPECT_EQ(remembered(), fmt::format("{}\n", first.port));
  const Run second = run_once();
  EXPECT_EQ(second.port, first.port);
  EXPECT_NE(second.key, first.key);
  EXPECT_EQ(remembered(), fmt::format("{}\n", first.port));
}

TEST_F(RememberedPortTest, ATakenOrUnreadableRememberedPortGivesAFreeOneThenKept) {
  HeldPort taken;
  ASSERT_GT(taken.port(), 0);
  for (const std::string& bytes : {fmt::format("{}\n", taken.port()), std::string("garbage\n"), std::string()}) {
    SCOPED_TRACE(bytes);
    velmaris::testing::write_test_file(port_file(), bytes);
    const Run run = run_once();
    ASSERT_GT(run.port, 0);
    EXPECT_NE(run.port, taken.port());
    EXPECT_EQ(remembered(), fmt::format("{}\n", run.port));
  }
}

TEST_F(RememberedPortTest, AGivenPortWinsAndIsKept) {
  HeldPort kept;
  HeldPort given;
  ASSERT_GT(kept.port(), 0);
  ASSERT_GT(given.port(), 0);
  kept.release();
  given.release();
  velmaris::testing::write_test_file(port_file(), fmt::format("{}\n", kept.port()));
  EXPECT_EQ(run_once({"--port", std::to_string(given.port())}).port, given.port());
  EXPECT_EQ(remembered(), fmt::format("{}\n", given.port()));
}

// A connection to 127.0.0.1:`port` that has sent `bytes` (-1 on failure).
int connect_and_send(int port, const std::string& bytes) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_port = htons(static_cast<std::uint16_t>(port));
  where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&where), sizeof(where)) != 0 ||
      ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size())) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Reads from `fd` until what was received holds `text`; false when the
// connection ended first.
bool receive_until(int fd, std::string_view text) {
  std::string received;
  char buffer[4096];
  while (received.find(text) == std::string::npos) {
    const ssize_t got = ::recv(fd, buffer, sizeof(buffer), 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    received.append(buffer, static_cast<std::size_t>(got));
  }
  return true;
}

// The event stream of a run, open once its first comment came (-1 on
// failure).
int open_event_stream(int port, const Address& address) {
  const int fd = connect_and_send(
      port, fmt::format("GET /events?key={} HTTP/1.1\r\nHost: 127.0.0.1:{}\r\n\r\n", address.encoded_key, port));
  if (fd >= 0 && !receive_until(fd, ": connected")) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Sends `signal_number` and reaps the process: its wait status, and how
// long it took to end after the signal. A process that has not ended long
// after any stop's bound is reported as still running (no status).
struct Ended {
  std::optional<int> status;
  std::chrono::milliseconds after{0};
};
Ended stop_and_reap(WebProcess& web, int signal_number) {
  const auto signalled = std::chrono::steady_clock::now();
  web.signal(signal_number);
  const auto guard = signalled + std::chrono::seconds(20);
  int status = 0;
  pid_t ended = 0;
  while ((ended = web.try_wait(&status)) == 0 && std::chrono::steady_clock::now() < guard) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  Ended result;
  result.after = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - signalled);
  if (ended > 0) result.status = status;
  return result;
}

// A stop signal ends the process promptly whoever is connected: hundreds
// of connections partway through a head, and an open event stream.
TEST(WebMainTest, AStopSignalEndsItWithConnectionsOpen) {
  WebProcess web({});
  const std::optional<Address> address = parse_address(web.first_line());
  ASSERT_TRUE(address.has_value());
  const int port = std::stoi(address->port);
  std::vector<int> sockets;
  for (int i = 0; i < 300; ++i) {
    sockets.push_back(connect_and_send(port, fmt::format("GET / HTTP/1.1\r\nHost: 127.0.0.1:{}\r\nX-A: ", port)));
    ASSERT_GE(sockets.back(), 0);
  }
  sockets.push_back(open_event_stream(port, *address));
  ASSERT_GE(sockets.back(), 0);

  const Ended ended = stop_and_reap(web, SIGTERM);
  ASSERT_TRUE(ended.status.has_value()) << "still running";
  ASSERT_TRUE(WIFEXITED(*ended.status)) << *ended.status;
  EXPECT_EQ(WEXITSTATUS(*ended.status), 0);
  for (const int fd : sockets) ::close(fd);
}

// The names in `folder`, sorted (none when it does not exist).
std::vector<std::string> names_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A stop during a scan's walk: the process ends by itself within the stop's
// 3 s, with status 0 (never by a signal, although the walk's threads were
// parsing names when it ended), and the scan leaves what a cancelled scan
// leaves. A first scan, so: no database of the drive, and no private file
// in the profiles folder. The tests' hold keeps the walk at its first
// progress report until the stop, so every run stops it mid-walk, with
// thousands of names still to parse.
TEST(WebMainTest, AStopDuringAScanCancelsItAndEndsTheProcessCleanly) {
  velmaris::testing::TempFolder drives;
  const std::filesystem::path drive = drives / "Drive";
  for (int folder = 0; folder < 40; ++folder) {
    const std::filesystem::path path = drive / fmt::format("SC{:04} Karaoke Hits", folder);
    std::filesystem::create_directories(path);
    for (int file = 0; file < 500; ++file) {
      const std::string name = fmt::format("SC{:04}-{:02} - Artist {} - Title {} (Karaoke).mp3", folder, file % 100,
                                           file, folder * 500 + file);
      const int fd = ::open((path / name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      ASSERT_GE(fd, 0) << name;
      ::close(fd);
    }
  }

  for (const int stop_signal : {SIGINT, SIGTERM, SIGINT, SIGTERM}) {
    SCOPED_TRACE(stop_signal);
    velmaris::testing::TempFolder home;
    WebProcess web({"--port", "0"}, /*test_hooks=*/true, home.path().string());
    const std::optional<Address> address = parse_address(web.first_line());
    ASSERT_TRUE(address.has_value());
    const int port = std::stoi(address->port);
    const std::string key = percent_decode(address->encoded_key);
    const int events = open_event_stream(port, *address);
    ASSERT_GE(events, 0);
    httplib::Client client("127.0.0.1", port);
    httplib::Result held = client.Post("/test/scan-hold", {{"X-Velmaris-Key", key}}, "", "application/json");
    ASSERT_TRUE(held && held->status == 200);

    // The scan's answer is never read: the process ends under it.
    const std::string body = fmt::format(R"({{"path":"{}"}})", drive.string());
    const int scan = connect_and_send(
        port, fmt::format("POST /ipc/scan_drive HTTP/1.1\r\nHost: 127.0.0.1:{}\r\nX-Velmaris-Key: {}\r\n"
                          "Content-Type: application/json\r\nContent-Length: {}\r\n\r\n{}",
                          port, key, body.size(), body));
    ASSERT_GE(scan, 0);
    ASSERT_TRUE(receive_until(events, "event: scan-progress"));

    const Ended ended = stop_and_reap(web, stop_signal);
    ::close(scan);
    ::close(events);
    ASSERT_TRUE(ended.status.has_value()) << "still running";
    // A crash under the sanitizers is an exit status of 1, with its report.
    EXPECT_TRUE(WIFEXITED(*ended.status) && WEXITSTATUS(*ended.status) == 0) << web.all_stderr();
    EXPECT_LT(ended.after, std::chrono::seconds(3));
    EXPECT_EQ(names_in(home / ".velmaris" / "profiles"), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace velmaris::shell::web
