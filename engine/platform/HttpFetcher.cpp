/*
 * Downloads URLs one at a time on a worker thread and hands the results back when the owner polls.
 * Fetch puts a job in queued_, Work takes it, runs Transfer with no lock held and moves it to
 * done_, and Poll empties done_ and calls the callbacks. One mutex guards both queues and the
 * pending count; stopping_ is also atomic, so that a running transfer can read it without the
 * lock.
 */
#include "engine/platform/HttpFetcher.h"

#include <algorithm>
#include <atomic>
#include <cctype>

#include <curl/curl.h>

#include "engine/core/Log.h"

namespace corvel {
namespace {

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct TransferState {
  std::vector<uint8_t>* body;
  size_t limit;
  bool tooLarge = false;
  const std::atomic<bool>* stopping;
};

size_t OnData(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<TransferState*>(user);
  const size_t n = size * count;
  // curl delivers a body in pieces, so the total is checked before each append: with a limit of 10
  // and 8 bytes held, a piece of 2 fits and one of 3 aborts.
  if (t->body->size() + n > t->limit) {
    t->tooLarge = true;
    return 0;  // aborts the transfer
  }
  t->body->insert(t->body->end(), data, data + n);
  return n;
}

// curl calls this repeatedly during a transfer, even while no data flows. A non-zero return aborts
// it, so the destructor's join need not wait for the time-out.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<TransferState*>(user);
  return t->stopping->load() ? 1 : 0;
}

}  // namespace

HttpFetcher::HttpFetcher(HttpFetchLimits limits) : limits_(limits) {
  GlobalInit();
  worker_ = std::thread([this] { Work(); });
}

HttpFetcher::~HttpFetcher() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex so that the worker cannot test the flag, miss the change and then sleep
    // through the notification.
    stopping_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

bool HttpFetcher::IsAllowedUrl(const std::string& url) {
  std::string head = url.substr(0, 8);
  std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
  const bool scheme = head.rfind("http://", 0) == 0 || head.rfind("https://", 0) == 0;
  const size_t hostStart = head.rfind("https://", 0) == 0 ? 8 : 7;
  return scheme && url.size() > hostStart &&
         url.find_first_of(std::string(" \r\n\t\0", 5)) == std::string::npos;
}

void HttpFetcher::Fetch(std::string url, Callback callback) {
  std::lock_guard lock(mutex_);
  ++pending_;
  if (!IsAllowedUrl(url)) {
    HttpResult refused;
    refused.error = "only http and https addresses are fetched";
    // A refused job skips the worker but still goes through done_, so its callback runs from Poll
    // and not inside Fetch.
    done_.push_back({std::move(url), std::move(callback), std::move(refused)});
    return;
  }
  queued_.push_back({std::move(url), std::move(callback), {}});
  wake_.notify_one();
}

void HttpFetcher::Poll() {
  std::deque<Job> done;
  {
    std::lock_guard lock(mutex_);
    done.swap(done_);
  }
  for (Job& job : done) {
    {
      // Counted off before the callback, which therefore no longer sees its own fetch in Pending.
      // The lock is released again first, because a callback may call Fetch, which takes it.
      std::lock_guard lock(mutex_);
      --pending_;
    }
    if (job.callback) job.callback(job.result);
  }
}

size_t HttpFetcher::Pending() const {
  std::lock_guard lock(mutex_);
  return pending_;
}

void HttpFetcher::Work() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queued_.empty(); });
      if (stopping_) return;
      job = std::move(queued_.front());
      queued_.pop_front();
    }
    job.result = Transfer(job.url);
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    done_.push_back(std::move(job));
  }
}

HttpResult HttpFetcher::Transfer(const std::string& url) {
  HttpResult result;
  CURL* curl = curl_easy_init();
  if (!curl) {
    result.error = "cannot start a transfer";
    return result;
  }
  TransferState t{&result.body, limits_.maxBodyBytes, false, &stopping_};
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, limits_.maxRedirects);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, limits_.timeoutMs);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, limits_.connectTimeoutMs);
  // Keeps curl from using signals for time-outs, which do not suit a program with several threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // Stops early when the server announces too large a size; OnData catches bodies that come
  // without one.
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits_.maxBodyBytes));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnData);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
  // curl calls the progress function only when this is 0.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  const CURLcode code = curl_easy_perform(curl);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
  // Tested first, because an abort by OnData would otherwise show up as curl's general write
  // error.
  if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
    result.error = Str("the answer is over ", limits_.maxBodyBytes, " bytes");
  } else if (code != CURLE_OK) {
    result.error = curl_easy_strerror(code);
  } else if (result.status < 200 || result.status >= 300) {
    result.error = Str("HTTP ", result.status);
  } else {
    result.ok = true;
  }
  // A failed fetch may hold part of a body or an error page; the callback gets neither.
  if (!result.ok) result.body.clear();
  curl_easy_cleanup(curl);
  return result;
}

}  // namespace corvel
