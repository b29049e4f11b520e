/* The yardstick for tembrel-list: the least a program can do to write every
 * path of a tree into a file. Each directory opened relative to its parent
 * (openat, so no path is resolved twice and no depth is too deep), read with
 * readdir, the entry type from readdir (stat only when it is unknown), one
 * reused path buffer that grows as needed, a buffered FILE*.
 *
 * usage: minimal_walk DIRECTORY OUTPUT
 */
#define _DEFAULT_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static char *path;
static size_t capacity;

static int is_directory(int at, const struct dirent *entry) {
    struct stat st;
    if (entry->d_type == DT_DIR) return 1;
    if (entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK) return 0;
    return fstatat(at, entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
}

static void reserve(size_t size) {
    if (size <= capacity) return;
    while (capacity < size) capacity = capacity ? 2 * capacity : 4096;
    path = realloc(path, capacity);
    if (!path) exit(1);
}

static void walk(int fd, size_t length, FILE *out) {
    DIR *dir = fdopendir(fd);
    struct dirent *entry;
    if (!dir) {
        close(fd);
        return;
    }
    while ((entry = readdir(dir)) != NULL) {
        size_t name_length = strlen(entry->d_name);
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
        reserve(length + name_length + 2);
        memcpy(path + length, entry->d_name, name_length + 1);
        fputs(path, out);
        fputc('\n', out);
        if (is_directory(dirfd(dir), entry)) {
            int child = openat(dirfd(dir), entry->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (child >= 0) {
                path[length + name_length] = '/';
                path[length + name_length + 1] = '\0';
                walk(child, length + name_length + 1, out);
            }
        }
        path[length] = '\0';
    }
    closedir(dir);
}

int main(int argc, char **argv) {
    FILE *out;
    size_t length;
    int fd;
    if (argc != 3) {
        fprintf(stderr, "usage: minimal_walk DIRECTORY OUTPUT\n");
        return 2;
    }
    out = fopen(argv[2], "w");
    if (!out) {
        perror(argv[2]);
        return 1;
    }
    fd = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        perror(argv[1]);
        return 1;
    }
    length = strlen(argv[1]);
    reserve(length + 2);
    memcpy(path, argv[1], length + 1);
    if (length == 0 || path[length - 1] != '/') path[length++] = '/', path[length] = '\0';
    walk(fd, length, out);
    return fclose(out) == 0 ? 0 : 1;
}
