// Work over a long sequence split into a few ranges, run side by side on
// threads of their own, the calling thread taking the first. The work of a
// range must touch only what belongs to that range, and may be run twice: a
// range whose thread cannot be started, or fails (runs out of memory), is
// run again on the calling thread, where a failure reaches the caller.
#pragma once

#include <algorithm>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

// Calls work(first, last) over [0, count) in ranges of at least
// `min_per_range` items (but the last, which may be shorter, and a single
// range when count is below it), at most eight of them.
template <class Work>
void run_in_ranges(std::size_t count, std::size_t min_per_range, Work&& work) {
  if (count == 0) return;
  const std::size_t wanted = std::min<std::size_t>({std::max(1u, std::thread::hardware_concurrency()), 8,
                                                    std::max<std::size_t>(count / std::max<std::size_t>(min_per_range, 1), 1)});
  const std::size_t size = (count + wanted - 1) / wanted;
  // Rounding the size up can leave the last wanted ranges empty.
  const std::size_t ranges = (count + size - 1) / size;
  auto run = [&](std::size_t r) { work(r * size, std::min(count, r * size + size)); };
  std::vector<char> done(ranges, 0);
  {
    // Joined however this block is left: a thread still joinable when
    // destroyed would end the program.
    struct joined_threads {
      std::vector<std::thread> threads;
      ~joined_threads() {
        for (std::thread& t : threads) t.join();
      }
    } workers;
    workers.threads.reserve(ranges);
    for (std::size_t r = 1; r < ranges; ++r) {
      try {
        workers.threads.emplace_back([&run, &done, r] {
          try {
            run(r);
            done[r] = 1;
          } catch (...) {
          }
        });
      } catch (const std::system_error&) {
      }
    }
    run(0);
    done[0] = 1;
  }
  for (std::size_t r = 1; r < ranges; ++r)
    if (!done[r]) run(r);
}
