#pragma once
// Fetches web images (advert pictures) with libcurl on one worker thread; results come back
// through Poll on the caller's thread, in completion order. URLs come from outside, so only
// http and https are fetched (redirects included), bodies are capped and every transfer has a
// time-out. A failure is an error text, never an exception.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace corvel {

struct HttpResult {
  bool ok = false;       // a 2xx answer within the limits
  long status = 0;       // the HTTP status; 0 when no answer came
  std::vector<uint8_t> body;
  std::string error;     // set when !ok
};

struct HttpFetchLimits {
  size_t maxBodyBytes = 4 * 1024 * 1024;
  long timeoutMs = 10000;
  long connectTimeoutMs = 5000;
  long maxRedirects = 3;
};

class HttpFetcher {
public:
  using Callback = std::function<void(const HttpResult&)>;

  explicit HttpFetcher(HttpFetchLimits limits = {});
  // Abandons transfers in flight; their callbacks are not called.
  ~HttpFetcher();
  HttpFetcher(const HttpFetcher&) = delete;
  HttpFetcher& operator=(const HttpFetcher&) = delete;

  // Queues a fetch. A URL that is not http:// or https:// fails at the next Poll, unfetched.
  void Fetch(std::string url, Callback callback);
  // Calls the callbacks of the finished fetches.
  void Poll();
  // Fetches queued or running whose callbacks have not been called yet.
  size_t Pending() const;

  static bool IsAllowedUrl(const std::string& url);

private:
  struct Job {
    std::string url;
    Callback callback;
    HttpResult result;
  };
  void Work();
  HttpResult Transfer(const std::string& url);

  HttpFetchLimits limits_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> queued_;
  std::deque<Job> done_;
  size_t pending_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread worker_;
};

}  // namespace corvel
