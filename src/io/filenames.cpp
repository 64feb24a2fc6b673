// File names: the check that keeps the names a program gives inside the
// working directory, by what they say and by where they lead, and the
// opening of a file along the way that check found.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files.h"
#include "globals.h"

namespace {

constexpr int LINKS = 40; // links followed in one name, as the system follows them

bool fits(size_t n) {
    if (n < PATH_MAX)
        return true;
    errno = ENAMETOOLONG;
    return false;
}

// The directory part of a name ("." when it has none) into `directory`, and
// its last component.
const char *splitname(const char *name, char *directory) {
    const char *slash = strrchr(name, '/');
    if (!slash) {
        strcpy(directory, ".");
        return name;
    }
    const size_t n = slash == name ? 1 : static_cast<size_t>(slash - name);
    memcpy(directory, name, n);
    directory[n] = 0;
    return slash + 1;
}

// The absolute name of where `name` leads, into `out` (PATH_MAX bytes):
// every link followed, also one that leads to nothing yet, to where its text
// points; a file that does not exist is named by its directory's resolved
// name and its own last component. False (errno) when neither can be found.
// Nothing is allocated: the input cannot be abandoned at any point of it.
bool resolvedname(const char *name, char *out) {
    char current[PATH_MAX], directory[PATH_MAX], link[PATH_MAX];
    if (!fits(strlen(name)))
        return false;
    strcpy(current, name);
    for (int hops = 0; hops <= LINKS; hops++) {
        if (realpath(current, out))
            return true;
        if (errno != ENOENT)
            return false;
        const char *leaf = splitname(current, directory);
        struct stat st;
        if (lstat(current, &st) == 0) {
            if (!S_ISLNK(st.st_mode))
                return false; // it came meanwhile: no name to trust
            const ssize_t n = readlink(current, link, sizeof link - 1);
            if (n < 0)
                return false;
            link[n] = 0;
            const int made = link[0] == '/' ? snprintf(current, sizeof current, "%s", link)
                                            : snprintf(current, sizeof current, "%s/%s", directory, link);
            if (!fits(static_cast<size_t>(made)))
                return false;
            continue;
        }
        if (!*leaf || !strcmp(leaf, ".") || !strcmp(leaf, "..")) {
            errno = ENOENT; // a directory that does not exist
            return false;
        }
        if (!realpath(directory, out))
            return false;
        size_t n = strlen(out);
        if (!fits(n + 1 + strlen(leaf)))
            return false;
        if (out[n - 1] != '/')
            out[n++] = '/';
        strcpy(out + n, leaf);
        return true;
    }
    errno = ELOOP;
    return false;
}

// What of `where` lies below the directory `inside`, or null when it lies
// outside it ("" for the directory itself).
const char *below(const char *inside, const char *where) {
    const size_t n = strlen(inside);
    if (n == 1)
        return where + 1; // the root holds everything
    if (strncmp(where, inside, n) != 0 || (where[n] != 0 && where[n] != '/'))
        return nullptr;
    return where[n] ? where + n + 1 : where + n;
}

} // namespace

int checkpath(const char *name) {
    if (name[0] == '/')
        return 0;
    long depth = 0;
    for (const char *c = name; *c;) {
        const char *end = strchr(c, '/');
        size_t n = end ? static_cast<size_t>(end - c) : strlen(c);
        if (n == 2 && c[0] == '.' && c[1] == '.')
            depth--;
        else if (n > 0 && !(n == 1 && c[0] == '.'))
            depth++;
        if (depth < 0)
            return 0;
        c += n;
        if (*c == '/')
            c++;
    }
    return 1;
}

int placeof(const char *name, bool throughlink, char *&path) {
    char where[PATH_MAX];
    path = nullptr;
    if (!constraindirectories) {
        // A link a replacement writes through names the file it leads to; one
        // to what has no name of its own (/dev/stdout to a pipe) is kept.
        struct stat st;
        const bool resolved = throughlink && lstat(name, &st) == 0 && S_ISLNK(st.st_mode) &&
                              (realpath(name, where) || (stat(name, &st) != 0 && resolvedname(name, where)));
        path = stringdup(resolved ? where : name);
        return 0;
    }
    if (!checkpath(name))
        return ACCESSREFUSED;
    char inside[PATH_MAX];
    if (!realpath(".", inside) || !resolvedname(name, where))
        return -1;
    const char *rest = below(inside, where);
    if (!rest)
        return ACCESSREFUSED;
    path = stringdup(*rest ? rest : ".");
    return 0;
}

const char *leafof(const char *path) {
    const char *slash = strrchr(path, '/');
    return slash && (constraindirectories || slash[1]) ? slash + 1 : path;
}

bool opendirectory(const char *path, int &directory) {
    if (!constraindirectories) { // the directory as the name finds it now, links and all
        const char *leaf = leafof(path);
        directory = AT_FDCWD;
        if (leaf == path)
            return true;
        char name[PATH_MAX];
        const auto n = static_cast<size_t>(leaf - 1 - path);
        if (!fits(n + 1))
            return false;
        memcpy(name, path, n);
        strcpy(name + n, n ? "" : "/");
        directory = open(name, O_PATH | O_DIRECTORY | O_CLOEXEC);
        return directory >= 0;
    }
    directory = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (const char *c = path, *slash; directory >= 0 && (slash = strchr(c, '/')); c = slash + 1) {
        char component[NAME_MAX + 1];
        const auto n = static_cast<size_t>(slash - c);
        int next = -1;
        if (n <= NAME_MAX) {
            memcpy(component, c, n);
            component[n] = 0;
            next = openat(directory, component, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        } else {
            errno = ENAMETOOLONG;
        }
        closedirectory(directory);
        directory = next;
    }
    return directory >= 0;
}

void closedirectory(int directory) {
    if (directory < 0)
        return;
    const int failure = errno;
    close(directory);
    errno = failure;
}

int openpath(const char *path, int flags) {
    int directory;
    if (!opendirectory(path, directory))
        return -1;
    const int fd = openat(directory, leafof(path), flags | namedflags(), 0666);
    closedirectory(directory);
    return fd;
}

int namedflags() { return O_CLOEXEC | (constraindirectories ? O_NOFOLLOW : 0); }
