#pragma once

// Runs a check where file permissions bind: as this process when it is not root, else in a
// child process that drops to the user nobody (CI runs as root, where permissions never bind).

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <functional>
#include <string>

namespace zpd_test {

inline constexpr uid_t kNobody = 65534;

/// What `check` returned ("" when it held, else what went wrong), run unprivileged. Whatever
/// `check` touches must be reachable by nobody: make folders on the way 0755.
inline std::string as_unprivileged(const std::function<std::string()>& check) {
  if (::geteuid() != 0) return check();
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return "pipe failed";
  const pid_t child = ::fork();
  if (child < 0) return "fork failed";
  if (child == 0) {
    ::close(pipe_fds[0]);
    std::string result;
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
      result = "could not drop to nobody";
    } else {
      result = check();
    }
    std::size_t written = 0;
    while (written < result.size()) {
      const ssize_t n = ::write(pipe_fds[1], result.data() + written, result.size() - written);
      if (n <= 0) break;
      written += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  std::string result;
  char buffer[256];
  for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) result.append(buffer, n);
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the unprivileged child failed";
  return result;
}

}  // namespace zpd_test
