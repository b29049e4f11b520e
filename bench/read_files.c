/* Reads each file named on standard input (one path a line) to its end with
 * one reused 1 MiB buffer, one file at a time, and nothing else: the floor
 * for reading a tree's bytes once, for the hashing benchmark (cat, beside
 * it, allocates a buffer a file, which costs more than the reading on some
 * machines). */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(void) {
    static char path[8192];
    const size_t size = (size_t)1 << 20;
    char* buffer = malloc(size);
    unsigned long long total = 0;
    if (!buffer) return 1;
    while (fgets(path, sizeof path, stdin)) {
        path[strcspn(path, "\n")] = '\0';
        int fd = open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) { perror(path); continue; }
        (void)posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
        ssize_t got;
        while ((got = read(fd, buffer, size)) > 0) total += (unsigned long long)got;
        close(fd);
    }
    fprintf(stderr, "%llu bytes\n", total);
    free(buffer);
    return 0;
}
