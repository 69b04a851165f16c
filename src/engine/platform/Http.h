#pragma once
// Web requests that never hold up a frame: the request runs on its own worker thread and the
// game polls it once per frame until IsDone.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace eng {

struct HttpOptions {
  std::chrono::milliseconds connectTimeout{10'000};
  // The whole request, connection and redirects included.
  std::chrono::milliseconds totalTimeout{30'000};
  // A body beyond this aborts the request as a network error.
  std::size_t maxBodyBytes = 1 << 20;
  int maxRedirects = 5;
  // A PEM bundle of certificates to trust instead of the system's (a staging server, the tests'
  // loopback server); empty uses the system store. Peers are always verified.
  std::string caFile;
};

class HttpRequest {
 public:
  // Starts an HTTP(S) GET of `url` at once on a worker thread.
  static std::unique_ptr<HttpRequest> Get(std::string url, HttpOptions options = {});
  // Starts an HTTP(S) POST of `body` with the given Content-Type, the same way.
  static std::unique_ptr<HttpRequest> Post(std::string url, std::string body,
                                           std::string contentType, HttpOptions options = {});

  // Cancels a request still running; never waits for the worker.
  ~HttpRequest();
  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;

  // True once the request has finished, failed or been cancelled. The results below hold only then.
  bool IsDone() const;
  // The server was never heard in full: no connection, name not resolved, time-out, body too
  // large, too many redirects, cancelled. An HTTP error status (404, 500) is not a network error.
  bool NetworkError() const;
  // The HTTP status of the last response (after redirects); 0 when none arrived.
  int ResponseCode() const;
  // The response body, also for error statuses; empty after a network error.
  const std::string& Text() const;
  // What went wrong, for the log; empty on success.
  const std::string& Error() const;
  const std::string& Url() const;

  // Stops the request soon; it then reads as done with a network error. Safe at any time.
  void Cancel();

  struct State;

 private:
  struct Token {
    explicit Token() = default;
  };

 public:
  // Only Get makes requests (the token is private).
  HttpRequest(Token, std::shared_ptr<State> state);

 private:
  static std::unique_ptr<HttpRequest> Start(std::shared_ptr<State> state);
  bool Finished() const;
  std::shared_ptr<State> state_;
};

// A canned answer for headless runs and tests, which must not depend on the network.
struct HttpStubReply {
  bool networkError = false;
  int responseCode = 200;
  std::string text;
  std::string error;
  // The request reads as running for this many IsDone polls (one per frame in a timed sequence),
  // so a run with the same stub finishes on the same frame every time.
  int pollsUntilDone = 0;
};
// While set, Get and Post start no worker and answer every request from `stub` (given the URL);
// an empty function goes back to the network.
void SetHttpStub(std::function<HttpStubReply(const std::string& url)> stub);

// Number of worker threads still running (cancelled ones included), for shutdown and tests.
int RunningHttpWorkers();
// At quit: cancels nothing, waits up to `limit` for running workers to end; true if all ended.
bool WaitForHttpWorkers(std::chrono::milliseconds limit);

}  // namespace eng
