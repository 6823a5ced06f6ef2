#pragma once
// Runs a program to its end through the shell, after `prefix` (environment settings, a wrapper),
// and keeps what it printed on both streams: for end-to-end tests of the real programs.

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace corvel::test {

struct ProgramRun {
  int exitCode = -1;
  std::string output;
};

inline ProgramRun RunProgram(const std::string& prefix, const std::string& program, const std::string& args) {
  ProgramRun run;
  const std::string command = prefix + " " + program + " " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  std::array<char, 4096> buffer{};
  size_t n = 0;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.output.append(buffer.data(), n);
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// How often `part` occurs in `text`, overlaps included.
inline int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace corvel::test
