/*
 * Runs each web request on a detached worker thread that drives curl, while the game polls for the
 * outcome. Get and Post fill a shared State and hand it to Start, which either answers from the
 * stub or launches Run. The worker collects the body through OnBody, settles the outcome in Finish
 * and then sets done, which publishes the results to the getters. In the other direction Cancel
 * sets a flag and wakes the worker's wait. A global count of workers lets shutdown wait for them.
 */
#include "engine/platform/Http.h"

#include <curl/curl.h>

#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>

namespace eng {

// Shared by the request object and its worker, so either may go first.
struct HttpRequest::State {
  // The request's inputs are filled in before the worker starts and stay unchanged while it runs,
  // so they need no lock.
  std::string url;
  HttpOptions options;
  bool post = false;
  std::string postBody;
  std::string contentType;

  std::atomic<bool> cancel{false};
  std::atomic<bool> done{false};

  // Guards `multi` against Cancel waking a handle the worker is freeing.
  std::mutex wakeMutex;
  // Null until the worker is ready to be woken, and null again before it frees the handle.
  CURLM* multi = nullptr;

  // Written by the worker only, read by the game only after `done`.
  bool bodyTooLarge = false;
  bool networkError = false;
  int responseCode = 0;
  std::string body;
  std::string error;

  // Stubbed requests only (main thread only): IsDone polls that still read false, then whether
  // the next poll finishes the request.
  int stubPollsLeft = 0;
  bool stubReady = false;
};

namespace {
// Trivially destructible, so a worker finishing during exit touches nothing already destroyed.
constinit std::atomic<int> g_workers{0};

std::function<HttpStubReply(const std::string&)>& Stub() {
  static std::function<HttpStubReply(const std::string&)> stub;
  return stub;
}

// curl's global setup has to come before its other calls; call_once also makes rival first callers
// wait for it to end.
void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* state = static_cast<HttpRequest::State*>(user);
  std::size_t bytes = size * count;
  // Checked before appending, so the body stays within the limit: with 1048576 allowed, exactly
  // that many bytes pass and one more aborts.
  if (state->body.size() + bytes > state->options.maxBodyBytes) {
    state->bodyTooLarge = true;
    return 0;  // makes curl abort with a write error
  }
  state->body.append(data, bytes);
  return bytes;
}

void Finish(HttpRequest::State& state, CURLcode result, const char* errorBuffer) {
  // The order matters: a cancelled or oversized transfer also leaves a curl error, and the plainer
  // reason should win. A cancel seen here discards even a transfer that succeeded.
  if (state.cancel.load()) {
    state.networkError = true;
    state.error = "cancelled";
  } else if (state.bodyTooLarge || result == CURLE_FILESIZE_EXCEEDED) {
    state.networkError = true;
    state.error =
        "response body larger than " + std::to_string(state.options.maxBodyBytes) + " bytes";
  } else if (result != CURLE_OK) {
    state.networkError = true;
    state.error = errorBuffer[0] ? errorBuffer : curl_easy_strerror(result);
  }
  // Drops a partly received body so that it can't be taken for a whole answer.
  if (state.networkError) state.body.clear();
}

void Run(std::shared_ptr<HttpRequest::State> state) {
  char errorBuffer[CURL_ERROR_SIZE] = {};
  CURL* easy = curl_easy_init();
  CURLM* multi = curl_multi_init();
  // Stays in place if a handle can't be made, so Finish reports a failure.
  CURLcode result = CURLE_FAILED_INIT;
  curl_slist* headers = nullptr;
  if (easy && multi) {
    const HttpOptions& o = state->options;
    curl_easy_setopt(easy, CURLOPT_URL, state->url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);  // signals are process-wide; threads need none
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects get the same limit, so a server can't send the request on to another scheme such
    // as file.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(o.maxRedirects));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(o.connectTimeout.count()));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(o.totalTimeout.count()));
    // Lets curl refuse early when the server declares a length; OnBody catches bodies whose length
    // isn't known beforehand.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(o.maxBodyBytes));
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Tidelark/" TIDELARK_VERSION);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, state.get());
#ifdef __ANDROID__
    // curl's TLS on Android has no CA bundle of its own: trust the system's certificates.
    curl_easy_setopt(easy, CURLOPT_CAPATH, "/system/etc/security/cacerts");
#endif
    if (!o.caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, o.caFile.c_str());
    if (state->post) {
      // curl doesn't copy this data; the worker's share of State keeps it alive. The explicit size
      // below allows zero bytes in the body.
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, state->postBody.data());
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                       static_cast<curl_off_t>(state->postBody.size()));
      std::string header = "Content-Type: " + state->contentType;
      headers = curl_slist_append(headers, header.c_str());
      curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    }
    {
      // A Cancel before this point finds no handle to wake, but its flag is seen by the loop's
      // first test.
      std::lock_guard lock(state->wakeMutex);
      state->multi = multi;
    }
    curl_multi_add_handle(multi, easy);
    int running = 1;
    while (!state->cancel.load()) {
      if (curl_multi_perform(multi, &running) != CURLM_OK || running == 0) break;
      // Cancel wakes this wait at once; the limit only bounds a missed wake-up.
      curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left))
      if (message->msg == CURLMSG_DONE) result = message->data.result;
    // Still running with no result means the loop was left early, by a cancel or a curl_multi
    // error, not by a failed setup.
    if (result == CURLE_FAILED_INIT && running != 0) result = CURLE_ABORTED_BY_CALLBACK;
    long code = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
    state->responseCode = static_cast<int>(code);
    {
      // Must come before the cleanup below: a Cancel holding the lock finishes its wake-up first,
      // and a later one sees null.
      std::lock_guard lock(state->wakeMutex);
      state->multi = nullptr;
    }
    curl_multi_remove_handle(multi, easy);
  }
  if (easy) curl_easy_cleanup(easy);
  if (multi) curl_multi_cleanup(multi);
  curl_slist_free_all(headers);
  Finish(*state, result, errorBuffer);
  // Comes after the last result is written; the release pairs with the acquire in Finished, so a
  // reader that sees true also sees the results.
  state->done.store(true, std::memory_order_release);
  // Gives up the worker's share before counting down, so a count of zero means no worker still
  // holds a State.
  state.reset();
  g_workers.fetch_sub(1);
}
}  // namespace

HttpRequest::HttpRequest(Token, std::shared_ptr<State> state) : state_(std::move(state)) {}

std::unique_ptr<HttpRequest> HttpRequest::Get(std::string url, HttpOptions options) {
  auto state = std::make_shared<State>();
  state->url = std::move(url);
  state->options = std::move(options);
  return Start(std::move(state));
}

std::unique_ptr<HttpRequest> HttpRequest::Post(std::string url, std::string body,
                                               std::string contentType, HttpOptions options) {
  auto state = std::make_shared<State>();
  state->url = std::move(url);
  state->options = std::move(options);
  state->post = true;
  state->postBody = std::move(body);
  state->contentType = std::move(contentType);
  return Start(std::move(state));
}

std::unique_ptr<HttpRequest> HttpRequest::Start(std::shared_ptr<State> state) {
  auto request = std::make_unique<HttpRequest>(Token{}, state);
  if (Stub()) {
    // The stub runs here on the caller's thread, and its reply is stored at once; pollsUntilDone
    // just delays when it can be read.
    HttpStubReply reply = Stub()(state->url);
    state->networkError = reply.networkError;
    state->responseCode = reply.networkError ? 0 : reply.responseCode;
    state->body = reply.networkError ? std::string() : std::move(reply.text);
    state->error =
        reply.networkError && reply.error.empty() ? "network error (stub)" : std::move(reply.error);
    state->stubPollsLeft = reply.pollsUntilDone;
    if (state->stubPollsLeft <= 0) state->done.store(true);
    return request;
  }
  InitCurlOnce();
  // Counted before the thread exists, so WaitForHttpWorkers can't miss one that is just starting.
  g_workers.fetch_add(1);
  try {
    // Detached: a request dropped mid-flight must not make the frame wait for the network.
    std::thread(Run, std::move(state)).detach();
  } catch (const std::system_error& e) {
    g_workers.fetch_sub(1);
    // Goes through the request because the local pointer may already have been moved from. With no
    // worker running, these writes have no rival.
    request->state_->networkError = true;
    request->state_->error = std::string("cannot start a worker thread: ") + e.what();
    request->state_->done.store(true, std::memory_order_release);
  }
  return request;
}

HttpRequest::~HttpRequest() {
  Cancel();
}

void HttpRequest::Cancel() {
  // A finished request keeps its results.
  if (state_->done.load(std::memory_order_acquire)) return;
  // A pending stub has no worker to react to the flag, so it is ended right here.
  if (state_->stubPollsLeft > 0 || state_->stubReady) {
    state_->stubPollsLeft = 0;
    state_->stubReady = false;
    state_->networkError = true;
    state_->responseCode = 0;
    state_->body.clear();
    state_->error = "cancelled";
    state_->done.store(true);
    return;
  }
  // Set before the wake-up: a worker woken first could find the flag clear and wait again.
  state_->cancel.store(true);
  std::lock_guard lock(state_->wakeMutex);
  if (state_->multi) curl_multi_wakeup(state_->multi);
}

bool HttpRequest::IsDone() const {
  if (state_->stubPollsLeft > 0) {
    // With pollsUntilDone = 2, the first poll leaves 1, the second leaves 0 and sets stubReady,
    // and both return false; the third returns true.
    if (--state_->stubPollsLeft == 0) state_->stubReady = true;
    return false;
  }
  if (state_->stubReady) {
    state_->stubReady = false;
    state_->done.store(true);
  }
  return state_->done.load(std::memory_order_acquire);
}
namespace {
const std::string& EmptyText() {
  // The getters return references, so the empty answer needs an object that outlives the call.
  static const std::string empty;
  return empty;
}
}  // namespace

// These read `done` directly: only IsDone counts a stubbed request's polls.
bool HttpRequest::Finished() const {
  return state_->done.load(std::memory_order_acquire);
}
bool HttpRequest::NetworkError() const {
  return Finished() && state_->networkError;
}
int HttpRequest::ResponseCode() const {
  return Finished() ? state_->responseCode : 0;
}
const std::string& HttpRequest::Text() const {
  return Finished() ? state_->body : EmptyText();
}
const std::string& HttpRequest::Error() const {
  return Finished() ? state_->error : EmptyText();
}

void SetHttpStub(std::function<HttpStubReply(const std::string& url)> stub) {
  Stub() = std::move(stub);
}

const std::string& HttpRequest::Url() const {
  return state_->url;
}

int RunningHttpWorkers() {
  return g_workers.load();
}

bool WaitForHttpWorkers(std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (g_workers.load() > 0) {
    // The count is tested before the deadline, so a zero limit still returns true when no worker
    // is left.
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace eng
