#include "model/io/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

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

}  // namespace

bool write_file_atomically(const std::string& target, const std::vector<std::uint8_t>& bytes) {
  if (target.empty()) return false;
  // A save through a symbolic link replaces the file it points at, not the
  // link itself; the temporary file goes beside that file.
  std::string path = target;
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
  std::string tmpl = path + ".tmp-XXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) return false;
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
  if (!ok) std::remove(name.data());
  return ok;
}

bool write_file_atomically(const std::string& path, const std::string& text) {
  return write_file_atomically(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}
