// velmaris-web with the shell's own pieces: the embedded interface, the ACL
// and plug-ins behind /ipc, and the /test/ routes.

#include <gtest/gtest.h>
#include <httplib.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "core/fs/fault_injecting_file_system.h"
#include "shell/assets/asset_collector.h"
#include "shell/opener_rule.h"
#include "shell/plugin_router.h"
#include "shell/web/browser_routes.h"
#include "shell/web/embedded_asset_lookup.h"
#include "shell/web/percent_encoding.h"
#include "shell/web/web_host.h"
#include "shell/web/web_services.h"
#include "support/assert_ok.h"
#include "support/temp_folder.h"

namespace velmaris::shell::web {
namespace {

// The key the host is built with, sent by every keyed request in X-Velmaris-Key. It holds
// characters such as #, &, %, / and ? that mean something in URLs. The wrong-key cases below add a
// single trailing x, so a key that only starts with the right text is refused.
constexpr std::string_view kKey = "ab#&+%/?=c.-:^!*<>()";

// Each test gets a fresh WebHost bound to a free loopback port, serving on its own thread. An
// httplib client talks to it over real HTTP, and the shell services are test doubles, so both the
// answers and their side effects can be checked.
class WebShellRoutes : public ::testing::Test {
 protected:
  // Ignoring SIGPIPE once for the suite means a write to a socket the peer has already closed
  // fails with an error instead of ending the test process.
  static void SetUpTestSuite() { ::signal(SIGPIPE, SIG_IGN); }

  // All options are filled in before the host is built. Plug-in calls go to router_, assets come
  // from the embedded set, and the /test/ routes feed dialogs_, log_ and scan_hold_calls_. The
  // lambdas capture this, so they touch the fixture's own members.
  void SetUp() override {
    WebHostOptions options;
    // Plug-in calls that reach this hook are handed to router_ unchanged, and router_ answers
    // through the resolver.
    options.plugin_call = [this](std::string_view name, ipc::IpcArgs args, const ipc::Resolver& resolver) {
      router_.route(name, std::move(args), resolver);
    };
    // The lookup wraps assets_, a member declared before host_, so the provider is built before
    // the host that serves from it.
    options.assets = embedded_asset_lookup(assets_);
    // The raw POST body of /test/dialog is queued here. dialogs_ then answers the next dialog call
    // that needs a choice with it.
    options.test_routes.queue_dialog_answer = [this](std::string body) { return dialogs_.enqueue_text(body); };
    // The call log is returned as JSON text, which /test/recorded serves as application/json.
    options.test_routes.recorded_calls = [this] { return log_.recorded().dump(); };
    // The picker lists and makes folders through file_system_. Tests can therefore inject errors
    // with fail_path and count operations with count.
    options.picker_file_system = &file_system_;
    options.browser_opener = &opener_;
    // The scan hooks only append markers to scan_hold_calls_, so a test can see which hooks ran
    // and in what order.
    options.test_routes.hold_next_scan = [this] { scan_hold_calls_ += "hold;"; };
    options.test_routes.release_scan = [this] { scan_hold_calls_ += "release;"; };
    // The host receives the key and the shared event hub. The second argument is a handler that
    // returns false for any call.
    host_ = std::make_unique<WebHost>(
        std::string(kKey), [](std::string_view, ipc::IpcArgs, ipc::Resolver) { return false; }, events_,
        std::move(options));
    // Port 0 lets the system choose a free port, and the Result carries the chosen number for the
    // client. If binding fails, ASSERT_OK ends SetUp before any thread is started.
    Result<int> port = host_->bind(0);
    ASSERT_OK(port);
    // serve() blocks on this thread until stop() is called. Its Status is kept in served_ and
    // checked in TearDown after the join.
    server_ = std::thread([this] { served_ = host_->serve(); });
    client_ = std::make_unique<httplib::Client>("127.0.0.1", *port);
    // With URL encoding turned off, httplib sends paths exactly as written. Encoded names such as
    // plugin:dialog%7Cconfirm and /test/%64ialog therefore reach the server unchanged.
    client_->set_url_encode(false);
    // A 30-second read timeout leaves room for the test that transfers a file of more than one
    // megabyte.
    client_->set_read_timeout(30, 0);
  }

  // stop() has to come before join(): serve() only returns after stop(), so joining first would
  // wait forever.
  void TearDown() override {
    host_->stop();
    server_.join();
    EXPECT_OK(served_);
  }

  // Builds the single header that carries the correct key.
  httplib::Headers key() const { return {{"X-Velmaris-Key", std::string(kKey)}}; }

  // POST /ipc/<encoded name>: status and body.
  std::pair<int, std::string> ipc(std::string_view encoded_name, std::string body = "{}") {
    // When no response arrives, the pair {0, ""} is returned. It never equals an expected pair, so
    // the test fails rather than dereferencing an empty Result.
    httplib::Result result = client_->Post("/ipc/" + std::string(encoded_name), key(), body, "application/json");
    if (!result) return {0, ""};
    return {result->status, result->body};
  }

  // The host is given the shared_ptr, while the router reaches the same hub through the reference
  // in ShellServices below.
  std::shared_ptr<EventHub> events_ = std::make_shared<EventHub>();
  QueuedDialogs dialogs_;
  fs::FaultInjectingFileSystem file_system_;
  // The opener checks paths through the same fault-injecting file system as the picker.
  // file_system_ is declared above opener_, so it is built first.
  BrowserOpener opener_{file_system_};
  InertProcess process_;
  HeadlessWindow window_;
  CallLog log_;
  // The router holds references to the doubles above and a pointer to log_, which is why all of
  // them are declared before it. Its second argument returns false for any call.
  CallRouter router_{ShellServices{dialogs_, opener_, process_, window_, *events_, &log_},
                     [](std::string_view, ipc::IpcArgs, ipc::Resolver) { return false; }};
  // The root page's Content-Security-Policy header must equal assets_.policy().
  const AssetProvider assets_{embedded_assets()};
  std::unique_ptr<WebHost> host_;
  std::thread server_;
  Status served_;
  std::unique_ptr<httplib::Client> client_;
  std::string scan_hold_calls_;  // written on the server's thread, read after each answer
};

// By default the client decompresses responses, so each script's body is compared against
// plain_size. Paths match exactly: a different letter case or extension gives 404.
TEST_F(WebShellRoutes, ServesTheEmbeddedInterfaceWithThePolicy) {
  httplib::Result page = client_->Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(page->get_header_value("Content-Security-Policy"), assets_.policy());
  EXPECT_NE(page->body.find("<div id=\"root\"></div>"), std::string::npos);

  for (const EmbeddedAsset& asset : embedded_assets().assets) {
    if (!is_script_path(asset.path)) continue;
    SCOPED_TRACE(asset.path);
    httplib::Result script = client_->Get(std::string(asset.path));
    ASSERT_TRUE(script);
    EXPECT_EQ(script->status, 200);
    EXPECT_EQ(script->get_header_value("Content-Type"), "text/javascript; charset=utf-8");
    EXPECT_EQ(script->body.size(), asset.plain_size);
  }
  // Each of these differs from a served path only in letter case, extension or name.
  for (const char* missing : {"/INDEX.HTML", "/index.htm", "/assets/missing.js"}) {
    SCOPED_TRACE(missing);
    httplib::Result result = client_->Get(missing);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 404);
  }
}

// The server decodes the command name before applying the ACL: the colon may be raw or sent as
// %3A, and the refusal quotes the decoded name. An unknown plug-in is reported as not found, and
// app|version, which is allowed, answers with a JSON string.
TEST_F(WebShellRoutes, PluginCallsPassTheAclFirst) {
  EXPECT_EQ(ipc("plugin:dialog%7Cconfirm", R"({"message":"Sure?"})"),
            std::make_pair(400, std::string("Command plugin:dialog|confirm not allowed by ACL")));
  EXPECT_EQ(ipc("plugin%3Awindow%7Cset_size"),
            std::make_pair(400, std::string("Command plugin:window|set_size not allowed by ACL")));
  EXPECT_EQ(ipc("plugin:updater%7Ccheck"), std::make_pair(400, std::string("plugin updater not found")));
  EXPECT_EQ(ipc("plugin:app%7Cversion"), std::make_pair(200, std::string(R"("0.7.2")")));
  // A bare path with no scheme is refused with 400. Only the status is checked here.
  EXPECT_EQ(ipc("plugin:shell%7Copen", R"({"path":"/etc/passwd"})").first, 400);
}

// Queued answers are used in order, and only by calls that need a choice. An alert with no buttons
// answers null at once and leaves the queue alone. That is why the open after "Saved" still gets
// "/media/KARAOKE", the first answer queued.
TEST_F(WebShellRoutes, DialogsAnswerFromTheTestQueueAndCallsAreRecorded) {
  // Nothing queued: open, save and a question leave the asking to the page;
  // an alert answers at once.
  const std::pair<int, std::string> in_page{200, std::string(kInPageDialog)};
  EXPECT_EQ(ipc("plugin:dialog%7Copen", R"({"directory":true})"), in_page);
  EXPECT_EQ(ipc("plugin:dialog%7Csave", R"({"defaultPath":"a.json"})"), in_page);
  EXPECT_EQ(ipc("plugin:dialog%7Cmessage", R"({"message":"Delete?","buttons":"YesNo"})"), in_page);

  // Each answer is posted as a raw JSON body and queued in the order listed.
  for (const char* answer : {R"("/media/KARAOKE")", "true", R"(["/a","/b"])"}) {
    httplib::Result queued = client_->Post("/test/dialog", key(), answer, "application/json");
    ASSERT_TRUE(queued);
    EXPECT_EQ(queued->status, 200) << queued->body;
  }
  EXPECT_EQ(ipc("plugin:dialog%7Cmessage", R"({"message":"Saved"})"), std::make_pair(200, std::string("null")));
  EXPECT_EQ(ipc("plugin:dialog%7Copen", R"({"directory":true})"),
            std::make_pair(200, std::string(R"("/media/KARAOKE")")));
  EXPECT_EQ(ipc("plugin:dialog%7Cmessage", R"({"message":"Delete?","buttons":"YesNo"})"),
            std::make_pair(200, std::string("true")));
  EXPECT_EQ(ipc("plugin:dialog%7Copen", R"({"multiple":true})"), std::make_pair(200, std::string(R"(["/a","/b"])")));
  EXPECT_EQ(ipc("plugin:shell%7Copen", R"({"path":"https://example.com"})"), std::make_pair(200, std::string("null")));
  EXPECT_EQ(ipc("plugin:process%7Crestart"), std::make_pair(200, std::string("null")));
  // The updater call is refused, yet it still shows up in the recorded log below.
  EXPECT_EQ(ipc("plugin:updater%7Cdownload_and_install").first, 400);
  EXPECT_EQ(ipc("plugin:window%7Cset_title", R"({"value":"Velmaris — Scan"})"),
            std::make_pair(200, std::string("null")));

  httplib::Result recorded = client_->Get("/test/recorded", key());
  ASSERT_TRUE(recorded);
  EXPECT_EQ(recorded->status, 200);
  EXPECT_EQ(recorded->get_header_value("Content-Type"), "application/json");
  std::vector<std::string> commands;
  for (const nlohmann::json& call : nlohmann::json::parse(recorded->body)) commands.push_back(call.at("command"));
  // The log keeps the dialog, shell, process and refused updater calls in the order they were
  // made, with no entry for window|set_title. Index 7 is the shell open, and its args are recorded
  // exactly as sent.
  EXPECT_EQ(commands, (std::vector<std::string>{"plugin:dialog|open", "plugin:dialog|save", "plugin:dialog|message",
                                                "plugin:dialog|message", "plugin:dialog|open", "plugin:dialog|message",
                                                "plugin:dialog|open", "plugin:shell|open", "plugin:process|restart",
                                                "plugin:updater|download_and_install"}));
  EXPECT_EQ(nlohmann::json::parse(recorded->body)[7]["args"],
            nlohmann::json::parse(R"({"path":"https://example.com"})"));
}

// Origin is checked first, then the key, then the body and the method. The final ipc call still
// gets the in-page answer, which shows that no refused request queued anything.
TEST_F(WebShellRoutes, TestRoutesCheckOriginKeyAndMethod) {
  // This request sends no key, yet it gets 403, not 401, so the foreign Host is refused before the
  // key is looked at.
  httplib::Result foreign = client_->Post("/test/dialog", {{"Host", "evil.example:80"}}, "true", "application/json");
  ASSERT_TRUE(foreign);
  EXPECT_EQ(foreign->status, 403);
  httplib::Result without_key = client_->Post("/test/dialog", "true", "application/json");
  ASSERT_TRUE(without_key);
  EXPECT_EQ(without_key->status, 401);
  httplib::Result wrong_key = client_->Get("/test/recorded", {{"X-Velmaris-Key", "ab#&+%/?=c.-:^!*<>()x"}});
  ASSERT_TRUE(wrong_key);
  EXPECT_EQ(wrong_key->status, 401);
  // A malformed body is refused with 400, and the parser's message appears in the response.
  httplib::Result not_json = client_->Post("/test/dialog", key(), "{nope", "application/json");
  ASSERT_TRUE(not_json);
  EXPECT_EQ(not_json->status, 400);
  EXPECT_NE(not_json->body.find("parse error"), std::string::npos) << not_json->body;
  httplib::Result wrong_method = client_->Get("/test/dialog", key());
  ASSERT_TRUE(wrong_method);
  EXPECT_EQ(wrong_method->status, 405);
  // Percent-encoded, a /test/ route's name is no route, and queues nothing.
  httplib::Result encoded = client_->Post("/test/%64ialog", key(), "true", "application/json");
  ASSERT_TRUE(encoded);
  EXPECT_EQ(encoded->status, 404);
  // Nothing was queued by the refused requests.
  EXPECT_EQ(ipc("plugin:dialog%7Copen"), std::make_pair(200, std::string(kInPageDialog)));
}

// Picker routes check origin and key before anything else, then the method. The zero counts from
// the fault-injecting file system show that no refused request reached the disk.
TEST_F(WebShellRoutes, PickerRoutesCheckOriginAndKeyFirst) {
  const std::string list = "/browse/list?path=%2F";
  httplib::Result foreign =
      client_->Get(list, {{"Origin", "http://evil.example"}, {"X-Velmaris-Key", std::string(kKey)}});
  ASSERT_TRUE(foreign);
  EXPECT_EQ(foreign->status, 403);
  httplib::Result without_key = client_->Get(list);
  ASSERT_TRUE(without_key);
  EXPECT_EQ(without_key->status, 401);
  httplib::Result wrong_key = client_->Get("/browse/places", {{"X-Velmaris-Key", "ab#&+%/?=c.-:^!*<>()x"}});
  ASSERT_TRUE(wrong_key);
  EXPECT_EQ(wrong_key->status, 401);
  // /browse/list answers GET only, so a POST with the correct key gets 405.
  httplib::Result posted = client_->Post(list, key(), "", "application/json");
  ASSERT_TRUE(posted);
  EXPECT_EQ(posted->status, 405);
  EXPECT_EQ(file_system_.count(fs::FsOp::kListFolder), 0);

  // The route that makes a folder: the same checks, and POST only.
  const std::string mkdir = "/browse/mkdir?path=%2Ftmp&name=never";
  httplib::Result foreign_mkdir =
      client_->Post(mkdir, {{"Origin", "http://evil.example"}, {"X-Velmaris-Key", std::string(kKey)}}, "", "text/plain");
  ASSERT_TRUE(foreign_mkdir);
  EXPECT_EQ(foreign_mkdir->status, 403);
  httplib::Result mkdir_without_key = client_->Post(mkdir, "", "text/plain");
  ASSERT_TRUE(mkdir_without_key);
  EXPECT_EQ(mkdir_without_key->status, 401);
  httplib::Result mkdir_by_get = client_->Get(mkdir, key());
  ASSERT_TRUE(mkdir_by_get);
  EXPECT_EQ(mkdir_by_get->status, 405);
  EXPECT_EQ(file_system_.count(fs::FsOp::kCreateFolder), 0);
}

// Problems with mkdir still come back as status 200, with an {"error": ...} body. Success answers
// {"path": ...} with the new folder's full path. The final count of entries in Backups is 1, so
// none of the refused names created anything.
TEST_F(WebShellRoutes, PickerMakesANewFolderOrSaysWhyItCannot) {
  velmaris::testing::TempFolder root;
  std::filesystem::create_directories(root / "Backups");
  // Parent and name are both encoded, so #, & and spaces reach the server inside their values
  // instead of splitting the query.
  const auto make = [&](const std::filesystem::path& parent, std::string_view name) {
    httplib::Result result = client_->Post(fmt::format("/browse/mkdir?path={}&name={}", encode_uri_component(parent.string()),
                                                       encode_uri_component(name)),
                                           key(), "", "text/plain");
    return result ? std::make_pair(result->status, result->body) : std::make_pair(0, std::string());
  };

  const std::string made = (root / "Backups" / "Gig #2 & more").string();
  EXPECT_EQ(make(root / "Backups", "Gig #2 & more"), std::make_pair(200, nlohmann::json{{"path", made}}.dump()));
  EXPECT_TRUE(std::filesystem::is_directory(made));
  // A second request for the same name is refused with a message and does not overwrite the
  // folder.
  EXPECT_EQ(make(root / "Backups", "Gig #2 & more"),
            std::make_pair(200, std::string(R"({"error":"A file or folder named \"Gig #2 & more\" already exists"})")));
  EXPECT_EQ(make(root / "Backups", ".."), std::make_pair(200, std::string(R"({"error":"\"..\" cannot be a folder name"})")));
  EXPECT_EQ(make(root / "Backups", "a/b"),
            std::make_pair(200, std::string(R"({"error":"A folder name cannot contain \"/\""})")));
  // The explicit length of 3 keeps the embedded NUL, which a plain C string would cut off.
  EXPECT_EQ(make(root / "Backups", std::string_view("a\0b", 3)),
            std::make_pair(200, std::string(R"({"error":"A folder name cannot contain a NUL character"})")));
  // When the parent folder does not exist, the answer carries the system's error text.
  EXPECT_EQ(make(root / "missing", "New"), std::make_pair(200, std::string(R"({"error":"No such file or directory"})")));
  // Without a name: the empty one.
  httplib::Result unnamed = client_->Post(
      fmt::format("/browse/mkdir?path={}", encode_uri_component((root / "Backups").string())), key(), "", "text/plain");
  ASSERT_TRUE(unnamed);
  EXPECT_EQ(unnamed->body, R"({"error":"Enter a name for the new folder"})");
  // Only the one folder was made.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root / "Backups"), std::filesystem::directory_iterator()), 1);
}

// Listing failures also come back as 200 with an {"error": ...} body. A file, a missing path and
// an injected EACCES each produce the matching system message, and dot files are listed only when
// hidden=1 is given.
TEST_F(WebShellRoutes, PickerListsAFolderOrSaysWhyItCannot) {
  velmaris::testing::TempFolder root;
  std::filesystem::create_directories(root / "Karaoke" / "Pop");
  std::filesystem::create_directories(root / "Locked");
  velmaris::testing::write_test_file(root / "Karaoke" / "a b.mp3", "");
  velmaris::testing::write_test_file(root / "Karaoke" / ".DS_Store", "");
  // Only listing this one folder fails with EACCES. The folder itself exists on disk.
  file_system_.fail_path(fs::FsOp::kListFolder, root / "Locked", EACCES);
  // hidden is appended as is after the encoded path, for example "&hidden=1".
  const auto list = [&](const std::filesystem::path& path, std::string_view hidden = "") {
    httplib::Result result =
        client_->Get(fmt::format("/browse/list?path={}{}", encode_uri_component(path.string()), hidden), key());
    return result ? std::make_pair(result->status, result->body) : std::make_pair(0, std::string());
  };

  const std::string karaoke = (root / "Karaoke").string();
  // .DS_Store is absent from the default listing, and each entry reports name, folder and usable.
  EXPECT_EQ(list(root / "Karaoke"),
            std::make_pair(200, fmt::format(R"({{"path":"{}","entries":[{{"name":"Pop","folder":true,"usable":true}},)"
                                            R"({{"name":"a b.mp3","folder":false,"usable":true}}]}})",
                                            karaoke)));
  EXPECT_NE(list(root / "Karaoke", "&hidden=1").second.find(".DS_Store"), std::string::npos);
  EXPECT_EQ(list(root / "Karaoke" / "a b.mp3"), std::make_pair(200, std::string(R"({"error":"Not a directory"})")));
  EXPECT_EQ(list(root / "missing"), std::make_pair(200, std::string(R"({"error":"No such file or directory"})")));
  EXPECT_EQ(list(root / "Locked"), std::make_pair(200, std::string(R"({"error":"Permission denied"})")));

  // /browse/places answers a JSON object whose "home" member is a string.
  httplib::Result places = client_->Get("/browse/places", key());
  ASSERT_TRUE(places);
  EXPECT_EQ(places->status, 200);
  EXPECT_EQ(places->get_header_value("Content-Type"), "application/json");
  EXPECT_TRUE(nlohmann::json::parse(places->body).at("home").is_string());
}

// A file larger than one read of the server goes out whole and in order,
// and a part that spans several reads is exactly the bytes asked for.
TEST_F(WebShellRoutes, AnOpenedFileLargerThanOneReadGoesOutByteForByte) {
  // 1024 * 1024 + 123 = 1048699 bytes, so the file ends partway through a read of any power-of-two
  // size.
  velmaris::testing::TempFolder root;
  std::string song(1024 * 1024 + 123, '\0');
  // (i * 7919) % 251 repeats only every 251 bytes. A chunk sent twice, skipped or shifted by a
  // power-of-two amount would therefore change the content and fail the comparison.
  for (std::size_t i = 0; i < song.size(); ++i) song[i] = static_cast<char>((i * 7919) % 251);
  const std::string path = (root / "song.mp3").string();
  velmaris::testing::write_test_file(path, song);
  ASSERT_EQ(ipc("plugin:shell%7Copen", nlohmann::json{{"path", "file://" + path}}.dump()),
            std::make_pair(200, std::string("null")));
  httplib::Result address =
      client_->Get(fmt::format("/file-address?path={}", encode_uri_component(path)), key());
  ASSERT_TRUE(address);
  ASSERT_EQ(address->status, 200);
  // The address comes back as a JSON string naming a path that can be fetched without the key.
  const std::string tab = nlohmann::json::parse(address->body).get<std::string>();

  httplib::Result whole = client_->Get(tab);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->status, 200);
  EXPECT_TRUE(whole->body == song) << whole->body.size();
  // Both ends of a byte range are inclusive: 900000 - 262000 + 1 = 638001 bytes, answered with
  // 206.
  httplib::Result part = client_->Get(tab, {{"Range", "bytes=262000-900000"}});
  ASSERT_TRUE(part);
  EXPECT_EQ(part->status, 206);
  EXPECT_TRUE(part->body == song.substr(262000, 638001)) << part->body.size();
}

// An opened file gets an unguessable /file/<token> address that the tab fetches without the key.
// Opening a folder makes the address route answer in_page instead, while relative and missing
// paths are refused when opened. Every other spelling of the address, and any other origin or
// host, is refused.
TEST_F(WebShellRoutes, AnOpenedFileIsServedReadOnlyInItsOwnSandboxAtAnAddressWithoutTheKey) {
  velmaris::testing::TempFolder root;
  velmaris::testing::write_test_file(root / "Report #1.html", "<script>document.title='x'</script>");
  velmaris::testing::write_test_file(root / "other.html", "<p>not opened</p>");
  const std::string report = (root / "Report #1.html").string();
  const auto address_of = [&](const std::string& path, const httplib::Headers& headers) {
    return client_->Get(fmt::format("/file-address?path={}", encode_uri_component(path)), headers);
  };

  // No address before the opener accepted it.
  httplib::Result early = address_of(report, key());
  ASSERT_TRUE(early);
  EXPECT_EQ(early->status, 404);

  EXPECT_EQ(ipc("plugin:shell%7Copen", nlohmann::json{{"path", "file://" + report}}.dump()),
            std::make_pair(200, std::string("null")));
  EXPECT_EQ(ipc("plugin:shell%7Copen", nlohmann::json{{"path", "file://" + root.path().string()}}.dump()),
            std::make_pair(200, std::string("null")));
  // A file URL without an absolute path is refused with the opener's standard message.
  EXPECT_EQ(ipc("plugin:shell%7Copen", nlohmann::json{{"path", "file://relative"}}.dump()),
            std::make_pair(400, opener_refusal()));
  const std::string missing = (root / "Gone.html").string();
  EXPECT_EQ(ipc("plugin:shell%7Copen", nlohmann::json{{"path", "file://" + missing}}.dump()),
            std::make_pair(400, "No such file: " + missing));

  // The folder is shown by the page itself.
  httplib::Result folder = address_of(root.path().string(), key());
  ASSERT_TRUE(folder);
  EXPECT_EQ(folder->status, 200);
  EXPECT_EQ(folder->body, R"({"in_page":true})");

  httplib::Result address = address_of(report, key());
  ASSERT_TRUE(address);
  ASSERT_EQ(address->status, 200);
  EXPECT_EQ(address->get_header_value("Content-Type"), "application/json");
  const std::string tab = nlohmann::json::parse(address->body).get<std::string>();
  // The address is the fixed prefix followed by the token the opener issued for this exact path.
  EXPECT_EQ(tab, "/file/" + opener_.token_of(report).value_or("?"));

  // The tab's request carries no key.
  httplib::Result served = client_->Get(tab);
  ASSERT_TRUE(served);
  EXPECT_EQ(served->status, 200);
  EXPECT_EQ(served->body, "<script>document.title='x'</script>");
  EXPECT_EQ(served->get_header_value("Content-Type"), "text/html");
  // The opened file is served with its own policy, not the interface's, along with headers that
  // block sniffing, referrers and caching.
  EXPECT_EQ(served->get_header_value("Content-Security-Policy"), kOpenedFilePolicy);
  EXPECT_EQ(served->get_header_value("X-Content-Type-Options"), "nosniff");
  EXPECT_EQ(served->get_header_value("Referrer-Policy"), "no-referrer");
  EXPECT_EQ(served->get_header_value("Cache-Control"), "no-store");
  // The token is upper-cased here, and the refused table below shows that tokens are matched
  // case-sensitively.
  std::string token_in_capitals = tab.substr(kOpenedFilePrefix.size());
  for (char& c : token_in_capitals) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // A player seeking in it gets the part it asks for, as a part.
  httplib::Result part = client_->Get(tab, {{"Range", "bytes=8-15"}});
  ASSERT_TRUE(part);
  EXPECT_EQ(part->status, 206);
  EXPECT_EQ(part->body, "document");
  // In "<script>document.title='x'</script>", bytes 8 to 15 are "document", and the whole text is
  // 35 bytes long.
  EXPECT_EQ(part->get_header_value("Content-Range"), "bytes 8-15/35");

  // Each row gives a path, the headers to send and the expected status. A keyed route asked from
  // an opaque origin ("null") gets 403. The token has to be the whole last path segment exactly as
  // issued: case, extra characters, a trailing slash, an encoded slash or a dot segment all give
  // 404.
  const struct {
    const char* label;
    std::string path;
    httplib::Headers headers;
    int status;
  } refused[] = {
      {"address without key", fmt::format("/file-address?path={}", encode_uri_component(report)), {}, 401},
      {"address for an opaque origin",
       fmt::format("/file-address?path={}", encode_uri_component(report)),
       {{"X-Velmaris-Key", std::string(kKey)}, {"Origin", "null"}},
       403},
      {"picker listing for an opaque origin",
       fmt::format("/browse/list?path={}", encode_uri_component(root.path().string())),
       {{"X-Velmaris-Key", std::string(kKey)}, {"Origin", "null"}},
       403},
      {"file for an opaque origin on another host", tab, {{"Origin", "null"}, {"Host", "evil.example:80"}}, 403},
      {"address of a file not opened",
       fmt::format("/file-address?path={}", encode_uri_component((root / "other.html").string())), key(), 404},
      {"file for another origin", tab, {{"Origin", "http://evil.example"}}, 403},
      {"file for another host", tab, {{"Host", "evil.example:80"}}, 403},
      {"file by a wrong token", "/file/" + std::string(kFileTokenLength, '0'), {}, 404},
      {"file without a token", "/file/", {}, 404},
      {"file by its token and more", tab + "0", {}, 404},
      {"file by its token and a slash", tab + "/", {}, 404},
      {"file by its token in capitals", std::string(kOpenedFilePrefix) + token_in_capitals, {}, 404},
      {"file by its token after an encoded slash", "/file%2F" + tab.substr(kOpenedFilePrefix.size()), {}, 404},
      {"file by its token after a dot segment", "/x/.." + tab, {}, 404},
      {"the key's form of the address",
       fmt::format("/file?path={}&key={}", encode_uri_component(report), encode_uri_component(kKey)),
       {},
       404},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.label);
    httplib::Result result = client_->Get(c.path, c.headers);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, c.status);
  }
  // With no Origin header, a POST to the file gets 405 for its method. With Origin "null", the
  // same POST gets 403 instead.
  httplib::Result posted = client_->Post(tab, "", "text/plain");
  ASSERT_TRUE(posted);
  EXPECT_EQ(posted->status, 405);
  // Only the tab's reads are admitted from its opaque origin.
  httplib::Result posted_by_tab = client_->Post(tab, {{"Origin", "null"}}, "", "text/plain");
  ASSERT_TRUE(posted_by_tab);
  EXPECT_EQ(posted_by_tab->status, 403);
}

// Decompression is turned off, so bodies arrive as they were sent. An ipc answer is never
// compressed, even when br and gzip are offered. Script assets are sent in their stored br form
// when br is accepted, and plain otherwise.
TEST_F(WebShellRoutes, AnswersAreNotCompressedAndAssetsComeInTheirStoredForm) {
  client_->set_decompress(false);
  const httplib::Headers br{{"X-Velmaris-Key", std::string(kKey)}, {"Accept-Encoding", "br, gzip"}};
  httplib::Result answer = client_->Post("/ipc/plugin:app%7Cversion", br, "{}", "application/json");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(answer->body, R"("0.7.2")");
  EXPECT_FALSE(answer->has_header("Content-Encoding"));

  for (const EmbeddedAsset& asset : embedded_assets().assets) {
    if (!is_script_path(asset.path)) continue;
    SCOPED_TRACE(asset.path);
    httplib::Result stored = client_->Get(std::string(asset.path), {{"Accept-Encoding", "gzip, deflate, br, zstd"}});
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->get_header_value("Content-Encoding"), "br");
    // The br body must match the embedded bytes exactly, so the server sends what it stores and
    // does not recompress.
    EXPECT_EQ(stored->body, std::string(reinterpret_cast<const char*>(asset.body.data()), asset.body.size()));
    // "br;q=0" marks br as not acceptable. The script then comes back plain, with no
    // Content-Encoding, even though gzip is accepted.
    httplib::Result plain = client_->Get(std::string(asset.path), {{"Accept-Encoding", "gzip, br;q=0"}});
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->has_header("Content-Encoding"));
    EXPECT_EQ(plain->body.size(), asset.plain_size);
  }
}

// Both scan routes need the key and a POST. Only accepted requests answer 200 with a null body.
TEST_F(WebShellRoutes, ScanHoldRoutesNeedTheKeyAndAPost) {
  const struct {
    const char* path;
    httplib::Headers headers;
    bool post;
    int status;
  } cases[] = {
      {"/test/scan-hold", {}, true, 401},       {"/test/scan-release", {{"X-Velmaris-Key", "wrong"}}, true, 401},
      {"/test/scan-hold", key(), false, 405},   {"/test/scan-hold", key(), true, 200},
      {"/test/scan-release", key(), true, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.path << (c.post ? " POST " : " GET ") << c.status);
    httplib::Result result =
        c.post ? client_->Post(c.path, c.headers, "", "application/json") : client_->Get(c.path, c.headers);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, c.status);
    if (c.status == 200) {
      EXPECT_EQ(result->body, "null");
    }
  }
  // Only the two accepted POSTs reached the hooks, and they ran in the order they were sent.
  EXPECT_EQ(scan_hold_calls_, "hold;release;");
}

}  // namespace
}  // namespace velmaris::shell::web
