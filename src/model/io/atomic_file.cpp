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

atomic_file_writer::atomic_file_writer(const std::string& target) {
  ignore_file_size_signal();
  if (!resolve_target(target, path_)) return;
  fd_ = make_temporary(path_, name_);
  if (fd_ < 0) return;
  // Keep the permissions an existing file had; a new file gets the usual 0666 & ~umask.
  struct stat st;
  if (::stat(path_.c_str(), &st) == 0) {
    ::fchmod(fd_, st.st_mode & 07777);
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd_, 0666 & ~mask);
  }
}

atomic_file_writer::~atomic_file_writer() { discard(); }

void atomic_file_writer::discard() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  std::remove(name_.data());
}

bool atomic_file_writer::put(const std::uint8_t* data, std::size_t size) {
  if (fd_ < 0 || !ok_) return false;
  ok_ = write_all(fd_, data, size);
  return ok_;
}

bool atomic_file_writer::commit(write_failure* why) {
  if (why) *why = write_failure::open;
  if (fd_ < 0) return false;
  if (why) *why = write_failure::write;
  bool ok = ok_ && ::fsync(fd_) == 0;
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) ok = false;
  if (ok && std::rename(name_.data(), path_.c_str()) != 0) ok = false;
  if (!ok) {
    std::remove(name_.data());
    return false;
  }
  if (why) *why = write_failure::none;
  return true;
}

bool write_file_atomically(const std::string& target, const void* data, std::size_t size, write_failure* why) {
  atomic_file_writer file(target);
  file.put(static_cast<const std::uint8_t*>(data), size);
  return file.commit(why);
}

bool write_file_atomically(const std::string& target, const std::vector<std::uint8_t>& bytes,
                           write_failure* why) {
  return write_file_atomically(target, bytes.data(), bytes.size(), why);
}

bool write_file_atomically(const std::string& path, const std::string& text, write_failure* why) {
  return write_file_atomically(path, text.data(), text.size(), why);
}
