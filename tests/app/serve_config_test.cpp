// serve-config answers files of its folder and nothing else: no listings, and no path that
// climbs out of the folder, however it is spelled. Requests go over a plain socket so that
// the path arrives as written (HTTP clients tidy "..").
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/serve_config.h"

namespace {

namespace fs = std::filesystem;

// Sends one GET of `path` as it stands; returns the status line's code and the answer.
int get(int port, const std::string& path, std::string* answer = nullptr) {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(s);
    return -1;
  }
  std::string req = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  if (::send(s, req.data(), req.size(), 0) != static_cast<ssize_t>(req.size())) {
    ::close(s);
    return -1;
  }
  std::string got;
  char buf[4096];
  for (ssize_t n; (n = ::recv(s, buf, sizeof buf, 0)) > 0;) got.append(buf, static_cast<size_t>(n));
  ::close(s);
  if (answer) *answer = got;
  if (got.compare(0, 9, "HTTP/1.1 ") != 0 || got.size() < 12) return -1;
  return std::stoi(got.substr(9, 3));
}

TEST(ServeConfig, OnlyFilesOfItsFolderAreServed) {
  fs::path root = fs::temp_directory_path() / ("kx-serve-test-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "served" / "ads2018");
  std::ofstream(root / "served" / "ads2018" / "allcomman.xml") << "<GameData/>";
  std::ofstream(root / "secret.txt") << "not for the game";
  kx::ConfigServer server({.folder = (root / "served").string()});

  std::string answer;
  ASSERT_EQ(get(server.port(), "/ads2018/allcomman.xml", &answer), 200);
  EXPECT_NE(answer.find("<GameData/>"), std::string::npos);

  for (const char* path : {"/../secret.txt", "/ads2018/../../secret.txt", "/%2e%2e/secret.txt",
                           "/ads2018/%2E%2E/%2e%2e/secret.txt", "/..%2fsecret.txt",
                           "/ads2018/..%5c..%5csecret.txt", "/", "/ads2018/", "/ads2018", "/nothing.xml"}) {
    SCOPED_TRACE(path);
    int status = get(server.port(), path, &answer);
    EXPECT_GE(status, 400);
    EXPECT_EQ(answer.find("not for the game"), std::string::npos);
  }
  fs::remove_all(root);
}

}  // namespace
