#include "model/io/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

bool write_all(int fd, const std::uint8_t* p, std::size_t n) {
  while (n) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

// The file a save to `target` replaces, in `path`. False when there is none
// that may be replaced.
bool resolve_target(const std::string& target, std::string& path) {
  if (target.empty()) return false;
  // A save through a symbolic link replaces the file it points at, not the
  // link itself; the temporary file goes beside that file.
  path = target;
  struct stat lst;
  if (::lstat(target.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
    char* real = ::realpath(target.c_str(), nullptr);
    if (!real) return false;  // a dangling link: nothing sensible to replace
    path = real;
    std::free(real);
  }
  // Only regular files (or new names) are replaced; a device or folder is refused.
  struct stat st0;
  if (::stat(path.c_str(), &st0) == 0 && !S_ISREG(st0.st_mode)) return false;
  return true;
}

// A write past the file-size limit (ulimit -f) raises SIGXFSZ, whose default
// action ends the process; ignored, the write fails with EFBIG instead and
// the save reports it like any other failed write.
void ignore_file_size_signal() {
  static std::once_flag once;
  std::call_once(once, [] { std::signal(SIGXFSZ, SIG_IGN); });
}

int make_temporary(const std::string& path, std::vector<char>& name) {
  std::string tmpl = path + ".tmp-XXXXXX";
  name.assign(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  return ::mkstemp(name.data());
}

}  // namespace

bool can_write_file_atomically(const std::string& target) {
  std::string path;
  if (!resolve_target(target, path)) return false;
  std::vector<char> name;
  int fd = make_temporary(path, name);
  if (fd < 0) return false;
  ::close(fd);
  std::remove(name.data());
  return true;
}

bool write_file_atomically(const std::string& target, const std::vector<std::uint8_t>& bytes,
                           write_failure* why) {
  ignore_file_size_signal();
  if (why) *why = write_failure::open;
  std::string path;
  if (!resolve_target(target, path)) return false;
  std::vector<char> name;
  int fd = make_temporary(path, name);
  if (fd < 0) return false;
  if (why) *why = write_failure::write;
  // Keep the permissions an existing file had; a new file gets the usual 0666 & ~umask.
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    ::fchmod(fd, st.st_mode & 07777);
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
  }
  bool ok = write_all(fd, bytes.data(), bytes.size());
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (ok && std::rename(name.data(), path.c_str()) != 0) ok = false;
  if (!ok) {
    std::remove(name.data());
    return false;
  }
  if (why) *why = write_failure::none;
  return true;
}

bool write_file_atomically(const std::string& path, const std::string& text, write_failure* why) {
  return write_file_atomically(path, std::vector<std::uint8_t>(text.begin(), text.end()), why);
}
