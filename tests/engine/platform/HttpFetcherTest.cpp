/*
 * Runs HttpFetcher against a small HTTP server inside the test. Fetch only starts a transfer, and
 * the callback runs later, inside Poll and on the thread that calls it, so the tests start their
 * fetches and then drain them. They cover good answers, each kind of refusal, a picture decoded
 * from the fetched bytes, and a fetcher destroyed while a transfer is under way.
 */
#include "engine/platform/HttpFetcher.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "engine/render/Image.h"
#include "support/TinyHttpServer.h"

namespace corvel {
namespace {

using test::TinyHttpServer;

class HttpFetcherTest : public ::testing::Test {
protected:
  // Polls until every fetch has answered (a few seconds at most).
  void Drain(HttpFetcher& fetcher) {
    // The limit of 1000 rounds of 5 ms ends the loop after about five seconds even if an answer
    // never comes, so a lost callback fails the test instead of hanging it.
    for (int i = 0; i < 1000 && fetcher.Pending() > 0; ++i) {
      fetcher.Poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    fetcher.Poll();
  }

  TinyHttpServer server;
};

TEST_F(HttpFetcherTest, AnswersAndFailuresComeBackThroughPoll) {
  HttpFetchLimits limits;
  // 16 * 1024 is the 16384 that the error for the big body must mention.
  limits.maxBodyBytes = 16 * 1024;
  // Short enough for the silent address to time out well within Drain's five seconds.
  limits.timeoutMs = 300;
  HttpFetcher fetcher(limits);
  struct Case {
    const char* label;
    std::string url;
    bool ok;
    std::string body;
    std::string errorHas;
  };
  const std::vector<Case> cases = {
      {"success", server.Url("/hello"), true, "hello", ""},
      {"not found", server.Url("/missing"), false, "", "404"},
      {"over the size limit", server.Url("/big"), false, "", "over 16384 bytes"},
      {"never answers", server.Url("/silent"), false, "", "imeout"},
      {"file scheme", "file:///etc/hostname", false, "", "only http and https"},
      {"other scheme", "ftp://127.0.0.1/x", false, "", "only http and https"},
      {"no host", "http://", false, "", "only http and https"},
      {"redirect to a file", server.Url("/redirect-to-file"), false, "", ""},
  };
  // An empty slot means no answer yet. The vector has its full size before the first fetch,
  // because the callbacks write into it by index.
  std::vector<std::optional<HttpResult>> results(cases.size());
  const auto mainThread = std::this_thread::get_id();
  for (size_t i = 0; i < cases.size(); ++i) {
    // The index is captured by value because the loop has moved on by the time the callback runs.
    // The results are captured by reference and must live until Drain returns.
    fetcher.Fetch(cases[i].url, [&, i](const HttpResult& r) {
      EXPECT_EQ(std::this_thread::get_id(), mainThread);
      EXPECT_FALSE(results[i]) << "answered twice";
      results[i] = r;
    });
  }
  Drain(fetcher);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].label);
    ASSERT_TRUE(results[i]);
    EXPECT_EQ(results[i]->ok, cases[i].ok) << results[i]->error;
    EXPECT_EQ(std::string(results[i]->body.begin(), results[i]->body.end()), cases[i].body);
    if (!cases[i].ok) {
      EXPECT_FALSE(results[i]->error.empty());
    }
    EXPECT_NE(results[i]->error.find(cases[i].errorHas), std::string::npos) << results[i]->error;
  }
}

TEST_F(HttpFetcherTest, AFetchedPictureDecodesAndGarbageIsAnError) {
  Image picture;
  picture.width = 3;
  picture.height = 2;
  picture.rgba.assign(3 * 2 * 4, 0);
  // Pixel (1, 1) of a picture 3 wide is number 1 * 3 + 1 = 4, and each pixel takes 4 bytes, so its
  // red is byte 16 and its alpha byte 19.
  picture.rgba[4 * 4 + 0] = 255;  // (1, 1) red
  picture.rgba[4 * 4 + 3] = 255;
  const auto file = std::filesystem::temp_directory_path() / ("corvel-fetch-" + std::to_string(::getpid()) + ".png");
  std::string error;
  ASSERT_TRUE(picture.SavePng(file.string(), error)) << error;
  std::ifstream in(file, std::ios::binary);
  // The server must hold the picture's bytes before the fetch below asks for them.
  server.image.assign(std::istreambuf_iterator<char>(in), {});
  std::filesystem::remove(file);

  HttpFetcher fetcher;
  std::optional<HttpResult> result;
  fetcher.Fetch(server.Url("/image.png"), [&](const HttpResult& r) { result = r; });
  Drain(fetcher);
  ASSERT_TRUE(result && result->ok) << (result ? result->error : "no answer");
  Image decoded;
  ASSERT_TRUE(Image::Decode(result->body.data(), result->body.size(), decoded, error)) << error;
  EXPECT_EQ(decoded.width, 3);
  EXPECT_EQ(decoded.height, 2);
  EXPECT_EQ(decoded.At(1, 1).r, 255);
  EXPECT_EQ(decoded.At(0, 0).r, 0);

  const std::string garbage = "<html>not a picture</html>";
  // Cleared so that the text checked below can only come from this call.
  error.clear();
  EXPECT_FALSE(Image::Decode(reinterpret_cast<const uint8_t*>(garbage.data()), garbage.size(), decoded, error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(Image::Decode(nullptr, 0, decoded, error));
}

TEST_F(HttpFetcherTest, GoingAwayMidTransferCallsNothing) {
  HttpFetchLimits limits;
  // Far longer than the 50 ms wait below, so the transfer is still open when the fetcher goes away
  // and no timeout has ended it.
  limits.timeoutMs = 5000;
  // Declared outside the block so that it outlives the fetcher whose callback refers to it.
  bool called = false;
  {
    HttpFetcher fetcher(limits);
    fetcher.Fetch(server.Url("/silent"), [&](const HttpResult&) { called = true; });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace corvel
