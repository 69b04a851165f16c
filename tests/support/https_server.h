/*
 * Makes a certificate, writes a Python script beside it, starts the script as a child process and
 * learns its port from the first line it prints, all in the constructor. A failed step leaves its
 * reason in problem(), so a test checks that before it sends anything. The mode, the analytics
 * status and the stored bodies live in the child, and the tests reach them over the same HTTPS
 * connection as the code under test. The destructor stops the child before it deletes the folder.
 */
#pragma once
// A real HTTPS server on 127.0.0.1 for the tests of the web services: Python's http.server
// behind TLS with a self-signed certificate made by openssl for this run. The tests trust that
// certificate through HttpOptions::caFile; nothing else does.
//
// Every path answers from the current mode, set with SetMode (a request to /__mode):
//   good, lower, adsShow2, brackets, invalid, error500, slow, huge   (configuration answers)
// POST /analytics stores the body and answers with the analytics status (SetAnalyticsStatus);
// Received() gives the bodies stored so far.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "engine/platform/Http.h"

// POSIX leaves this declaration to the program. Passing it on gives python3 the environment of the
// test, PATH included.
extern char** environ;

namespace https_test {

// Each request runs on its own thread, so the shared state is touched under the lock; "slow"
// sleeps outside it, so other requests are still answered meanwhile. Port 0 lets the system pick a
// free port. The port is printed once TLS is in place, and flushed because Python buffers output
// to a pipe and the constructor would wait for it. Control paths are handled before the mode is
// read, so they work in every mode. A POST body is kept only when the analytics status is 2xx.
inline const char* kServerScript = R"PY(
import http.server, json, ssl, sys, threading, time

cert_dir = sys.argv[1]
state = {"mode": "good", "analytics": 200, "received": []}
lock = threading.Lock()

def config_answer(mode):
    good = {"appId": "com.morvane.tidelark", "appName": "Tidelark", "ratePriority": 5,
            "adsPriority": 2, "adsSequence": "U|F", "adsShow": 1}
    if mode == "good":
        return 200, json.dumps([good])
    if mode == "lower":
        return 200, json.dumps([dict(good, adsSequence="u|f")])
    if mode == "adsShow2":
        return 200, json.dumps([dict(good, adsShow=2)])
    if mode == "brackets":
        return 200, json.dumps([dict(good, appName="Tide[lark]", adsSequence="[F]|[U]")])
    if mode == "invalid":
        return 200, "[{\"adsShow\": 1,"
    if mode == "error500":
        return 500, json.dumps([{"adsShow": 1, "adsPriority": 1, "ratePriority": 1,
                                 "adsSequence": "F"}])
    if mode == "huge":
        return 200, json.dumps([dict(good, appName="x" * (1 << 20))])
    return 404, "unknown mode"

class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def log_message(self, *args):
        pass
    def answer(self, code, body):
        data = body.encode()
        self.send_response(code)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)
    def do_GET(self):
        if self.path.startswith("/__mode?"):
            key, _, value = self.path.split("?", 1)[1].partition("=")
            with lock:
                state[key] = int(value) if key == "analytics" else value
            return self.answer(200, "ok")
        if self.path == "/__received":
            with lock:
                return self.answer(200, json.dumps(state["received"]))
        with lock:
            mode = state["mode"]
        if mode == "slow":
            time.sleep(4)
            mode = "good"
        self.answer(*config_answer(mode))
    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length).decode()
        with lock:
            status = state["analytics"]
            if 200 <= status < 300:
                state["received"].append(json.loads(body))
        self.answer(status, "{}")

server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
server.handle_error = lambda request, address: None  # a client giving up is part of the tests
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert_dir + "/cert.pem", cert_dir + "/key.pem")
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
)PY";

class HttpsServer {
 public:
  HttpsServer() {
    namespace fs = std::filesystem;
    // The process id keeps test programs running side by side apart, the counter keeps servers
    // within one program apart: the second server of process 4711 gets "tidelark-https-4711-1".
    dir_ = fs::temp_directory_path() /
           ("tidelark-https-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    fs::create_directories(dir_);
    // -nodes leaves the key without a passphrase, which the script could not supply. The address
    // is listed in subjectAltName because clients compare it with the host in the URL, and Url()
    // uses 127.0.0.1. The quotes keep a folder name with spaces whole in the shell.
    std::string make =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
        "-subj /CN=localhost -addext subjectAltName=IP:127.0.0.1,DNS:localhost -keyout '" +
        (dir_ / "key.pem").string() + "' -out '" + (dir_ / "cert.pem").string() +
        "' >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) {
      problem_ = "openssl could not make a certificate (scripts/deps.sh installs openssl)";
      return;
    }
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before python3 reads it.
    std::ofstream(dir_ / "server.py") << kServerScript;
    int out[2];
    if (::pipe(out) != 0) {
      problem_ = "no pipe";
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the write end of the pipe; the read end stays with this
    // process.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string script = (dir_ / "server.py").string();
    std::string certs = dir_.string();
    char* argv[] = {const_cast<char*>("python3"), script.data(), certs.data(), nullptr};
    // A failed spawn leaves the id unspecified, so it is set back to 0, which the destructor takes
    // as no child to stop.
    if (posix_spawnp(&pid_, "python3", &actions, nullptr, argv, environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    FILE* from = ::fdopen(out[0], "r");
    char line[32] = {};
    // fgets blocks until the script prints its port, which also means the socket is already
    // listening. This process has closed its own write end, so a child that dies early ends the
    // read with null instead of hanging the test.
    if (pid_ == 0 || !from || !std::fgets(line, sizeof line, from)) {
      problem_ = "python3 could not start the HTTPS server (scripts/deps.sh installs python3)";
    } else {
      // atoi stops at the newline: "54321\n" gives 54321.
      port_ = std::atoi(line);
    }
    // Closes the pipe's read end as well, since fdopen took it over.
    if (from) std::fclose(from);
  }
  ~HttpsServer() {
    // Waiting after the signal reaps the child, so it leaves no zombie and no longer uses the
    // folder when that is removed.
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    // The error_code form does not throw on a file system error, which matters in a destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // Empty when the server runs; else why not.
  const std::string& problem() const { return problem_; }
  std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
  std::string Url(const std::string& path) const { return "https://" + host() + path; }
  std::string caFile() const { return (dir_ / "cert.pem").string(); }

  eng::HttpOptions Options() const {
    eng::HttpOptions o;
    o.caFile = caFile();
    return o;
  }
  // A control request, waited for here (test code, not a frame).
  std::string Ask(const std::string& path) const {
    // Polls every 2 ms for at most 10 s. The path goes out as written and the script does not
    // decode percent escapes, so values must be plain words or numbers.
    auto request = eng::HttpRequest::Get(Url(path), Options());
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!request->IsDone() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_FALSE(request->NetworkError()) << path << ": " << request->Error();
    return request->Text();
  }
  void SetMode(const std::string& mode) const { Ask("/__mode?mode=" + mode); }
  void SetAnalyticsStatus(int status) const { Ask("/__mode?analytics=" + std::to_string(status)); }
  // The bodies come back as one array in the order they were stored. Text that is not JSON makes
  // parse throw, which fails the test.
  nlohmann::json Received() const { return nlohmann::json::parse(Ask("/__received")); }

 private:
  // Shared by all servers of the program, as the folder names need.
  static inline int counter_ = 0;
  std::filesystem::path dir_;
  std::string problem_;
  pid_t pid_ = 0;
  int port_ = 0;
};

}  // namespace https_test
