/*
 * Collects the open descriptor numbers from /proc/self/fd, without the listing's own, then counts
 * the gaps upwards from 0.
 */
#include "descriptors_posix.h"

#include <dirent.h>

#include <cstdlib>
#include <set>

rlim_t LimitLeaving(int free) {
    std::set<int> open;
    DIR* listing = opendir("/proc/self/fd");
    if (!listing) return 0;
    const int own = dirfd(listing);
    while (const dirent* entry = readdir(listing)) {
        const int number = std::atoi(entry->d_name);
        if (entry->d_name[0] != '.' && number != own) open.insert(number);
    }
    closedir(listing);
    int number = 0;
    // With 0, 1, 2 and 5 open and free = 3, it counts 3, 4 and 6: the limit is 7.
    for (int left = free;; ++number)
        if (open.count(number) == 0 && --left == 0) break;
    return static_cast<rlim_t>(number + 1);
}
