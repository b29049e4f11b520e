/* The yardstick for tembrel-list: the least a program can do to write every
 * path of a tree into a file. opendir/readdir, the entry type from readdir
 * (stat only when it is unknown), one reused path buffer, a buffered FILE*.
 *
 * usage: minimal_walk DIRECTORY OUTPUT
 */
#define _DEFAULT_SOURCE
#include <dirent.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

static char path[8192];

static int is_directory(const struct dirent *entry) {
    struct stat st;
    if (entry->d_type == DT_DIR) return 1;
    if (entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK) return 0;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

static void walk(size_t length, FILE *out) {
    DIR *dir = opendir(path);
    struct dirent *entry;
    if (!dir) return;
    while ((entry = readdir(dir)) != NULL) {
        size_t name_length = strlen(entry->d_name);
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
        if (length + name_length + 2 >= sizeof path) continue;
        memcpy(path + length, entry->d_name, name_length + 1);
        fputs(path, out);
        fputc('\n', out);
        if (is_directory(entry)) {
            path[length + name_length] = '/';
            path[length + name_length + 1] = '\0';
            walk(length + name_length + 1, out);
        }
        path[length] = '\0';
    }
    closedir(dir);
}

int main(int argc, char **argv) {
    FILE *out;
    size_t length;
    if (argc != 3) {
        fprintf(stderr, "usage: minimal_walk DIRECTORY OUTPUT\n");
        return 2;
    }
    out = fopen(argv[2], "w");
    if (!out) {
        perror(argv[2]);
        return 1;
    }
    length = strlen(argv[1]);
    if (length + 2 >= sizeof path) return 1;
    memcpy(path, argv[1], length + 1);
    if (length == 0 || path[length - 1] != '/') path[length++] = '/', path[length] = '\0';
    walk(length, out);
    return fclose(out) == 0 ? 0 : 1;
}
