/* The Windows yardstick for tembrel-list.exe: the least a program can do to
 * write every path of a tree into a file with the wide API. FindFirstFileExW
 * with basic information and large fetches, the \\?\ form, one reused UTF-16
 * path buffer, each name made 8-bit (as the listing needs), a buffered FILE*.
 *
 * usage: minimal_walk_win32 DIRECTORY OUTPUT
 */
#include <windows.h>
#include <stdio.h>
#include <wchar.h>

static wchar_t path[32768];
static char name[3 * MAX_PATH];

static void walk(size_t length, FILE *out) {
    WIN32_FIND_DATAW data;
    HANDLE find;
    if (length + 2 >= sizeof path / sizeof path[0]) return;
    path[length] = L'*';
    path[length + 1] = L'\0';
    find = FindFirstFileExW(path, FindExInfoBasic, &data, FindExSearchNameMatch, NULL, FIND_FIRST_EX_LARGE_FETCH);
    path[length] = L'\0';
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        size_t name_length = wcslen(data.cFileName);
        int bytes;
        if (wcscmp(data.cFileName, L".") == 0 || wcscmp(data.cFileName, L"..") == 0) continue;
        bytes = WideCharToMultiByte(CP_ACP, 0, data.cFileName, (int)name_length, name, sizeof name - 1, NULL, NULL);
        name[bytes] = '\n';
        fwrite(name, 1, (size_t)bytes + 1, out);
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && length + name_length + 2 < sizeof path / sizeof path[0]) {
            wmemcpy(path + length, data.cFileName, name_length);
            path[length + name_length] = L'\\';
            path[length + name_length + 1] = L'\0';
            walk(length + name_length + 1, out);
            path[length] = L'\0';
        }
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

int wmain(int argc, wchar_t **argv) {
    FILE *out;
    size_t length;
    if (argc != 3) {
        fprintf(stderr, "usage: minimal_walk_win32 DIRECTORY OUTPUT\n");
        return 2;
    }
    out = _wfopen(argv[2], L"wb");
    if (!out) return 1;
    setvbuf(out, NULL, _IOFBF, 65536);
    wcscpy(path, L"\\\\?\\");
    length = GetFullPathNameW(argv[1], 32000, path + 4, NULL) + 4;
    if (path[length - 1] != L'\\') path[length++] = L'\\', path[length] = L'\0';
    walk(length, out);
    return fclose(out) == 0 ? 0 : 1;
}
