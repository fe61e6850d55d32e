// The HTTP client against a server on 127.0.0.1: results come only in the engine's frame.
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <optional>
#include <thread>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/platform/http.h"
#include "engine/platform/http_system.h"
#include "engine/platform/platform.h"
#include "tests/engine/platform/local_http_server.h"
#include "tests/engine_fixture.h"

namespace kx {
namespace {

class HttpTest : public kx::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
    // server that did not start.
    ASSERT_TRUE(server.running());
  }
  // Waits, without running frames, until `n` results are ready for delivery.
  void wait_ready(int n) {
    auto* sys = system<HttpSystem>();
    ASSERT_NE(sys, nullptr);
    // Looks every 10 ms and gives up after 1000 rounds, about 10 seconds, so a stuck worker fails
    // the test instead of hanging it.
    for (int i = 0; i < 1000 && sys->ready() < n; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // A fatal check in a helper leaves only the helper. The calling test goes on, which is why the
    // tests check their optionals before reading them.
    ASSERT_GE(sys->ready(), n) << "the workers did not finish";
  }
  // The callback holds a reference, so `into` must live until the result is delivered or dropped.
  // An optional that is still empty shows that the callback has not run.
  HttpCallback keep(std::optional<HttpResponse>& into) {
    return [&into](const HttpResponse& r) { into = r; };
  }

  // GoogleTest makes a new fixture object for each test, so the request count starts afresh every
  // time.
  kx::testing::LocalHttpServer server;
};

TEST_F(HttpTest, TextArrivesOnlyWhenTheFrameRuns) {
  std::optional<HttpResponse> got;
  EXPECT_NE(http_get(server.url("/text"), keep(got)), 0u);
  // A request counts as pending until its callback has been dealt with, not merely until the
  // transfer ends; the count drops to 0 only after the frame.
  EXPECT_EQ(http_pending(), 1);
  wait_ready(1);
  EXPECT_FALSE(got);  // finished on the worker, not yet delivered
  frames(1);
  ASSERT_TRUE(got);
  EXPECT_TRUE(got->ok) << got->error;
  EXPECT_EQ(got->status, 200);
  EXPECT_EQ(got->body, testing::LocalHttpServer::kText);
  EXPECT_EQ(got->content_type, "text/plain");
  EXPECT_EQ(http_pending(), 0);
}

TEST_F(HttpTest, BytesKeepEveryByte) {
  std::optional<HttpResponse> got;
  http_get(server.url("/bytes"), keep(got));
  wait_ready(1);
  frames(1);
  ASSERT_TRUE(got && got->ok) << (got ? got->error : "nothing");
  ASSERT_EQ(got->bytes().size(), 8u);
  EXPECT_EQ(got->bytes()[0], 0x89);
  // A zero byte in the middle would cut the body short if it were handled as a C string anywhere
  // on the way.
  EXPECT_EQ(got->bytes()[4], 0x00);
  EXPECT_EQ(got->bytes()[7], 0xff);
}

TEST_F(HttpTest, PostSendsJson) {
  std::optional<HttpResponse> got;
  http_post_json(server.url("/echo"), R"({"score":120})", keep(got));
  wait_ready(1);
  frames(1);
  ASSERT_TRUE(got && got->ok) << (got ? got->error : "nothing");
  EXPECT_EQ(got->body, R"({"score":120})");
  std::string req = server.last_request();
  // With a start position of 0, rfind can match only at the very beginning, so this tests a prefix
  // without searching the whole request.
  EXPECT_EQ(req.rfind("POST /echo ", 0), 0u) << req;
  EXPECT_NE(req.find("Content-Type: application/json"), std::string::npos) << req;
}

TEST_F(HttpTest, NotFoundIsAFailureThatKeepsTheBody) {
  std::optional<HttpResponse> got;
  http_get(server.url("/missing"), keep(got));
  wait_ready(1);
  frames(1);
  ASSERT_TRUE(got);
  EXPECT_FALSE(got->ok);
  EXPECT_EQ(got->status, 404);
  EXPECT_NE(got->error.find("HTTP 404"), std::string::npos) << got->error;
  // A 404 counts as a failure, yet the status and the body the server sent stay readable.
  EXPECT_EQ(got->body, "no such page");
}

TEST_F(HttpTest, SlowAnswerTimesOut) {
  std::optional<HttpResponse> got;
  http_get(server.url("/slow"), keep(got), {.timeout = 0.3f});
  wait_ready(1);
  frames(1);
  ASSERT_TRUE(got);
  EXPECT_FALSE(got->ok);
  EXPECT_NE(got->error.find("timed out after 0.3 s"), std::string::npos) << got->error;
}

TEST_F(HttpTest, ATimeoutOfZeroOrLessMeansTheDefaultNeverNoLimit) {
  set_http_default_timeout(0.3f);
  std::optional<HttpResponse> none, zero, negative, nan;
  http_get(server.url("/slow"), keep(none));
  http_get(server.url("/slow"), keep(zero), {.timeout = 0});
  http_get(server.url("/slow"), keep(negative), {.timeout = -5});
  // NaN compares false with everything, so a plain test for "zero or less" would let it through as
  // a timeout.
  http_get(server.url("/slow"), keep(nan), {.timeout = std::numeric_limits<float>::quiet_NaN()});
  // The four requests are already under way and still report 0.3 s, so each one took its timeout
  // when it was made. Setting 0 brings back the built-in default.
  set_http_default_timeout(0);
  EXPECT_EQ(http_default_timeout(), kDefaultHttpTimeout);
  wait_ready(4);
  frames(1);
  for (auto* r : {&none, &zero, &negative, &nan}) {
    ASSERT_TRUE(*r);
    EXPECT_FALSE((*r)->ok);
    EXPECT_NE((*r)->error.find("timed out after 0.3 s"), std::string::npos) << (*r)->error;
  }
}

TEST_F(HttpTest, BodiesOverTheLimitFailWithOrWithoutALength) {
  std::optional<HttpResponse> declared, streamed;
  http_get(server.url("/big"), keep(declared), {.max_bytes = 10000});
  http_get(server.url("/bigstream"), keep(streamed), {.max_bytes = 10000});
  wait_ready(2);
  frames(1);
  for (auto* r : {&declared, &streamed}) {
    ASSERT_TRUE(*r);
    EXPECT_FALSE((*r)->ok);
    EXPECT_NE((*r)->error.find("larger than 10000 bytes"), std::string::npos) << (*r)->error;
    // A body over the limit is dropped whole; the caller does not get the first 10000 bytes.
    EXPECT_TRUE((*r)->body.empty());
  }
  // The same body under a limit it fits.
  std::optional<HttpResponse> fits;
  // The limit equals the body's size, so a body of exactly that many bytes is still accepted.
  http_get(server.url("/bigstream"), keep(fits), {.max_bytes = testing::LocalHttpServer::kBigSize});
  wait_ready(1);
  frames(1);
  ASSERT_TRUE(fits && fits->ok) << (fits ? fits->error : "nothing");
  EXPECT_EQ(fits->body.size(), testing::LocalHttpServer::kBigSize);
}

TEST_F(HttpTest, UnreachableNetworkFailsAtOnceButStillInTheFrame) {
  set_network_reachable(false);
  std::optional<HttpResponse> got;
  http_get(server.url("/text"), keep(got));
  // The failure is known at once, but the callback must not run inside http_get; callers can rely
  // on it coming in a frame.
  EXPECT_FALSE(got);
  frames(1);
  ASSERT_TRUE(got);
  EXPECT_FALSE(got->ok);
  EXPECT_NE(got->error.find("network unreachable"), std::string::npos) << got->error;
  EXPECT_EQ(server.requests(), 0);
}

TEST_F(HttpTest, OnlyHttpAddressesAreFetched) {
  std::optional<HttpResponse> file, ftp;
  http_get("file:///etc/passwd", keep(file));
  http_get("ftp://127.0.0.1/x", keep(ftp));
  // There is no wait for workers here: a refused address has to have its result ready for the very
  // next frame.
  frames(1);
  ASSERT_TRUE(file && ftp);
  EXPECT_FALSE(file->ok);
  EXPECT_FALSE(ftp->ok);
  EXPECT_TRUE(file->body.empty());
  EXPECT_NE(file->error.find("not an http or https address"), std::string::npos) << file->error;
}

TEST_F(HttpTest, DeliveryIsDroppedWhenTheOwnerIsDestroyed) {
  Object* owner = eng().create_object("Downloader");
  std::optional<HttpResponse> got;
  http_get(server.url("/text"), keep(got), {.owner = owner});
  // The owner goes away while the request is open. The transfer still finishes and counts as
  // ready, but its callback is skipped and the request leaves the pending count.
  owner->destroy();
  wait_ready(1);
  frames(2);
  EXPECT_FALSE(got);
  EXPECT_EQ(http_pending(), 0);
}

TEST_F(HttpTest, ResultsArriveWhilePaused) {
  // With game time stopped, delivery must depend on frames being run and not on time passing.
  set_time_scale(0);
  std::optional<HttpResponse> got;
  http_get(server.url("/text"), keep(got));
  wait_ready(1);
  frames(1);
  EXPECT_TRUE(got && got->ok);
}

TEST_F(HttpTest, EngineShutdownAbortsATransferInFlight) {
  std::optional<HttpResponse> got;
  http_get(server.url("/slow"), keep(got), {.timeout = 30});
  // Waits up to 2 seconds for the server to see the request, so that the shutdown meets a transfer
  // that has really begun and not one still in the queue.
  for (int i = 0; i < 200 && server.requests() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  engine_.reset();  // joins the workers without waiting out the slow answer's timeout
  EXPECT_FALSE(got);
}

}  // namespace
}  // namespace kx
