/*
 * Checks HTTP requests against a small server running on its own thread, and then against a stub
 * that needs no network. A test builds a URL from the server's port, starts a request and polls
 * IsDone; the server picks its reply by path, and the test reads status, text and error once the
 * request is done. Test and server threads share a stop flag and a request counter, both atomic.
 * Worker threads are waited for before the server is destroyed, and the stub is removed before the
 * variables it refers to go out of scope.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/Http.h"

namespace {
using namespace std::chrono_literals;

// A one-connection-at-a-time HTTP server on 127.0.0.1, enough to answer the cases below.
//   /hello     200 "hello tidelark"
//   /missing   404 "no such page"
//   /big       200 with a 4000-byte body and its Content-Length
//   /stream    200 with a 4000-byte body and no length (closed at the end)
//   /redirect  302 to /hello;  /loop  302 to itself
//   /slow      reads the request, then never answers
class LoopbackServer {
 public:
  LoopbackServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0 from the zero initialisation, which lets the system choose a free one, so
    // test runs side by side do not collide.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // On failure port_ stays 0 and no thread starts. SetUp checks for that 0.
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 8) != 0)
      return;
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // The thread starts last because Serve uses listener_ at once.
    thread_ = std::thread([this] { Serve(); });
  }
  // The order matters: raise the flag, wait for the thread, then close the socket it was polling.
  // WaitReadable sees the flag within about 20 ms.
  ~LoopbackServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    ::close(listener_);
  }

  std::string Url(const char* path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  int Port() const { return port_; }
  // How many requests have been read so far.
  int RequestsSeen() const { return requests_.load(); }

 private:
  // The short poll lets the loop look at stop_ again. A closed connection also counts as readable;
  // the recv that follows then returns 0. False means the server is stopping.
  bool WaitReadable(int fd) {
    pollfd p{fd, POLLIN, 0};
    while (!stop_) {
      if (::poll(&p, 1, 20) > 0) return true;
    }
    return false;
  }

  void Serve() {
    while (WaitReadable(listener_)) {
      int client = ::accept(listener_, nullptr, nullptr);
      if (client < 0) continue;
      Answer(client);
      ::close(client);
    }
  }

  // Answers one request, or returns without a reply if the client leaves or the server stops
  // first. Serve closes the connection in either case.
  void Answer(int client) {
    std::string request;
    char buffer[1024];
    // TCP may deliver the header in pieces, so reading goes on until the blank line that ends it.
    while (request.find("\r\n\r\n") == std::string::npos) {
      if (!WaitReadable(client)) return;
      ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      request.append(buffer, static_cast<std::size_t>(n));
    }
    // Counted before the path is looked at, so that /slow counts too; CancelMidFlight waits for
    // this.
    requests_.fetch_add(1);
    // In "GET /hello HTTP/1.1" the path begins at index 4 and the next space is at 10, which gives
    // 6 characters.
    std::string path = request.substr(4, request.find(' ', 4) - 4);  // after "GET "
    if (path == "/slow") {
      // Hold the connection until the client gives up or the test ends.
      while (WaitReadable(client) && ::recv(client, buffer, sizeof buffer, 0) > 0) {
      }
      return;
    }
    std::string big(4000, 'x');
    std::string reply;
    if (path == "/hello") {
      reply = Response("200 OK", "hello tidelark");
    } else if (path == "/big") {
      reply = Response("200 OK", big);
    } else if (path == "/stream") {
      // Without a Content-Length the client learns the size only as bytes arrive, so a body limit
      // has to work during the transfer.
      reply = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + big;
    } else if (path == "/redirect") {
      reply =
          "HTTP/1.1 302 Found\r\nLocation: /hello\r\nContent-Length: 0\r\nConnection: "
          "close\r\n\r\n";
    } else if (path == "/loop") {
      reply =
          "HTTP/1.1 302 Found\r\nLocation: /loop\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    } else {
      reply = Response("404 Not Found", "no such page");
    }
    ::send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
  }

  static std::string Response(const char* status, const std::string& body) {
    return std::string("HTTP/1.1 ") + status +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
           body;
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  std::thread thread_;
};

// Polls like a frame loop would; the bound only keeps a broken build from hanging.
bool WaitDone(const eng::HttpRequest& request, std::chrono::milliseconds limit = 10s) {
  // The steady clock is not affected by changes to the system time.
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!request.IsDone()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

class PlatformHttp : public ::testing::Test {
 protected:
  void SetUp() override {
    // A proxy from the environment would send loopback requests elsewhere.
    for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
      ::unsetenv(name);
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no request goes to port 0.
    ASSERT_NE(server_.Port(), 0) << "the loopback server did not start";
  }
  // The fixture's members still exist during TearDown, so the server is there while the last
  // workers finish.
  void TearDown() override {
    EXPECT_TRUE(eng::WaitForHttpWorkers(10s)) << "a worker thread never ended";
  }
  LoopbackServer server_;
};

TEST_F(PlatformHttp, AnswersWithStatusAndBody) {
  const struct {
    const char* path;
    int code;
    const char* body;
  } cases[] = {
      {"/hello", 200, "hello tidelark"},
      {"/missing", 404, "no such page"},  // an error status is an answer, not a network error
      {"/redirect", 200, "hello tidelark"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // For /redirect the expected 200 and text belong to /hello, so the redirect must have been
    // followed.
    auto request = eng::HttpRequest::Get(server_.Url(c.path));
    ASSERT_TRUE(WaitDone(*request));
    EXPECT_FALSE(request->NetworkError()) << request->Error();
    EXPECT_EQ(request->ResponseCode(), c.code);
    EXPECT_EQ(request->Text(), c.body);
    EXPECT_EQ(request->Error(), "");
  }
}

TEST_F(PlatformHttp, NetworkErrors) {
  // A port that nothing listens on: bound, then closed again.
  int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(probe);
  // getsockname gave the port the system had chosen; with the socket closed again, a connection
  // there should be refused.
  std::string refused = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";

  eng::HttpOptions small;
  // Both /big and /stream send 4000 bytes, four times this limit, once with the length announced
  // and once without.
  small.maxBodyBytes = 1000;
  eng::HttpOptions impatient;
  impatient.totalTimeout = 200ms;
  eng::HttpOptions fewRedirects;
  fewRedirects.maxRedirects = 3;
  eng::HttpOptions quickConnect;  // a resolver that hangs ends as a time-out, also an error
  quickConnect.connectTimeout = 2s;

  const struct {
    std::string url;
    eng::HttpOptions options;
    // Part of the expected message. Dropping the first letter, as in "imed out", accepts either
    // case, and an empty string matches any message, so those rows rely on the check for a
    // non-empty error.
    const char* errorMentions;
  } cases[] = {
      {refused, {}, ""},
      {server_.Url("/big"), small, "larger than 1000 bytes"},
      {server_.Url("/stream"), small, "larger than 1000 bytes"},
      {server_.Url("/slow"), impatient, "imed out"},
      {server_.Url("/loop"), fewRedirects, "edirect"},
      {"http://tidelark.invalid/", quickConnect, ""},  // the name never resolves
      {"ftp://127.0.0.1/", {}, ""},                    // only web protocols
      {"not a url", {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    auto request = eng::HttpRequest::Get(c.url, c.options);
    ASSERT_TRUE(WaitDone(*request));
    EXPECT_TRUE(request->NetworkError());
    EXPECT_EQ(request->Text(), "") << "no partial body after a network error";
    EXPECT_NE(request->Error().find(c.errorMentions), std::string::npos) << request->Error();
    EXPECT_FALSE(request->Error().empty());
  }
}

TEST_F(PlatformHttp, CancelMidFlight) {
  auto request = eng::HttpRequest::Get(server_.Url("/slow"));
  // Cancelling before the server has read the request would test an earlier stage than the wait
  // for an answer.
  while (server_.RequestsSeen() == 0)
    std::this_thread::sleep_for(1ms);
  EXPECT_FALSE(request->IsDone());
  EXPECT_FALSE(request->NetworkError()) << "results hold only once done";
  request->Cancel();
  ASSERT_TRUE(WaitDone(*request, 2s)) << "a cancelled request must end promptly";
  EXPECT_TRUE(request->NetworkError());
  EXPECT_EQ(request->Error(), "cancelled");
  request->Cancel();  // again, and after the end: harmless
}

TEST_F(PlatformHttp, DroppingRunningRequestsIsSafe) {
  // Destroyed at once, mid-connection and mid-wait: the workers must end without touching them.
  for (int i = 0; i < 8; ++i) {
    // The handle goes out of scope at the end of each pass. Passes 3 and 7, both on /slow, wait 5
    // ms first so that the request can get further; the others are dropped at once.
    auto request = eng::HttpRequest::Get(server_.Url(i % 2 ? "/slow" : "/hello"));
    if (i % 4 == 3) std::this_thread::sleep_for(5ms);
  }
  EXPECT_TRUE(eng::WaitForHttpWorkers(5s));
  EXPECT_EQ(eng::RunningHttpWorkers(), 0);
}

TEST(PlatformHttpStub, AnswersWithoutNetworkAfterTheGivenPolls) {
  std::vector<std::string> asked;
  // The callback holds a reference to asked, so it has to be removed before this test returns.
  eng::SetHttpStub([&](const std::string& url) {
    asked.push_back(url);
    eng::HttpStubReply reply;
    if (url.find("offline") != std::string::npos) reply.networkError = true;
    // The text is filled in for the offline URL too, yet that request must show an empty Text().
    reply.text = "[{\"adsShow\":1}]";
    // Two polls answer false and the third true. The count is kept per request: offline below
    // starts again from its own first poll.
    reply.pollsUntilDone = 2;
    return reply;
  });
  auto answer = eng::HttpRequest::Get("http://config.example/GetAppData.php?appId=x");
  auto offline = eng::HttpRequest::Get("http://offline.example/");
  auto cancelled = eng::HttpRequest::Get("http://config.example/again");
  EXPECT_EQ(eng::RunningHttpWorkers(), 0) << "a stubbed request starts no thread";
  EXPECT_FALSE(answer->IsDone());  // frame 1
  EXPECT_FALSE(answer->IsDone());  // frame 2
  EXPECT_EQ(answer->Text(), "") << "nothing before done";
  EXPECT_TRUE(answer->IsDone());  // frame 3
  EXPECT_FALSE(answer->NetworkError());
  EXPECT_EQ(answer->ResponseCode(), 200);
  EXPECT_EQ(answer->Text(), "[{\"adsShow\":1}]");

  EXPECT_FALSE(offline->IsDone());
  EXPECT_FALSE(offline->IsDone());
  EXPECT_TRUE(offline->IsDone());
  EXPECT_TRUE(offline->NetworkError());
  EXPECT_EQ(offline->Text(), "");

  // Cancelling ends the request at once, without using up the two polls.
  cancelled->Cancel();
  EXPECT_TRUE(cancelled->IsDone());
  EXPECT_EQ(cancelled->Error(), "cancelled");
  eng::SetHttpStub({});
  // The callback ran once for each of the three Get calls, the cancelled one included, and not
  // again on polling.
  EXPECT_EQ(asked.size(), 3u);
}

}  // namespace
