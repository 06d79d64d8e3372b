/* A share to measure against: a FUSE layer over a folder that passes every request through,
 * counts each by kind, can wait a round trip per request, and can refuse what network volumes
 * refuse (RENAME_NOREPLACE with EINVAL, as Linux NFS is reported to; hard links with EPERM).
 * The counts are written to COUNTS when it is unmounted: one "kind number" a line, then
 * "writing number" (requests that change what the volume holds) and "total number".
 *
 *   counting_share SOURCE MOUNTPOINT COUNTS [--latency-us N] [--refuse-noreplace] [--refuse-links]
 *                  [--concurrent]
 *
 * It runs in the foreground, single-threaded, as one round trip at a time is what a share is to
 * a program that waits for each answer; with --concurrent it answers many requests at once, as a
 * share does for a program with several requests in flight. Unmount with fusermount3 -u or umount.
 */
#define FUSE_USE_VERSION 31
#define _GNU_SOURCE
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <fuse.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

enum Kind { GETATTR, READDIR, OPENDIR, RELEASEDIR, OPEN, CREATE, MKNOD, READ, WRITE, RELEASE, FLUSH, UNLINK,
            RENAME, LINK, MKDIR, RMDIR, STATFS, UTIMENS, TRUNCATE, CHMOD, ACCESS, READLINK, SYMLINK, KINDS };
static const char* const kindNames[KINDS] = {
    "getattr", "readdir", "opendir", "releasedir", "open", "create", "mknod", "read", "write", "release", "flush",
    "unlink", "rename", "link", "mkdir", "rmdir", "statfs", "utimens", "truncate", "chmod", "access", "readlink",
    "symlink"};
/* Requests that change what the volume holds. */
static const int writes[KINDS] = {[CREATE] = 1, [MKNOD] = 1, [WRITE] = 1, [UNLINK] = 1, [RENAME] = 1, [LINK] = 1,
                                  [MKDIR] = 1, [RMDIR] = 1, [UTIMENS] = 1, [TRUNCATE] = 1, [CHMOD] = 1,
                                  [SYMLINK] = 1};

static unsigned long counts[KINDS];
static int source = -1;
static const char* countsPath;
static long latencyUs;
static int refuseNoReplace, refuseLinks, concurrent;

static void writeCounts(void) {
  FILE* out = fopen(countsPath, "w");
  if (out == NULL) return;
  unsigned long total = 0, written = 0;
  for (int k = 0; k < KINDS; k++) {
    if (counts[k] != 0) fprintf(out, "%s %lu\n", kindNames[k], counts[k]);
    total += counts[k];
    if (writes[k]) written += counts[k];
  }
  fprintf(out, "writing %lu\ntotal %lu\n", written, total);
  fclose(out);
}

/* One request arrives: counted, and answered a round trip later. */
static void arrive(enum Kind kind) {
  __atomic_fetch_add(&counts[kind], 1, __ATOMIC_RELAXED);
  if (latencyUs > 0) {
    struct timespec wait = {latencyUs / 1000000, (latencyUs % 1000000) * 1000};
    nanosleep(&wait, NULL);
  }
}

/* A FUSE path ("/a/b") as a path relative to the source folder. */
static const char* rel(const char* path) {
  return path[1] == '\0' ? "." : path + 1;
}

static int result(int r) {
  return r < 0 ? -errno : r;
}

/* libfuse answers a request that makes an entry (create, mknod, mkdir, symlink, link) by a
 * getattr of its own, on the same thread, to fill in the reply: the kernel sent one request and
 * has its answer in one round trip, so that getattr is neither counted nor waited on. */
static __thread int entryJustMade;

static int madeEntry(int r) {
  entryJustMade = r == 0;
  return r;
}

static int doGetattr(const char* path, struct stat* st, struct fuse_file_info* fi) {
  if (entryJustMade) {
    entryJustMade = 0;
  } else {
    arrive(GETATTR);
  }
  if (fi != NULL) return result(fstat((int)fi->fh, st));
  return result(fstatat(source, rel(path), st, AT_SYMLINK_NOFOLLOW));
}

static int doOpendir(const char* path, struct fuse_file_info* fi) {
  arrive(OPENDIR);
  int fd = openat(source, rel(path), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return -errno;
  DIR* dir = fdopendir(fd);
  if (dir == NULL) {
    close(fd);
    return -errno;
  }
  fi->fh = (uint64_t)(uintptr_t)dir;
  return 0;
}

static int doReaddir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t offset, struct fuse_file_info* fi,
                     enum fuse_readdir_flags flags) {
  (void)path, (void)offset, (void)flags;
  arrive(READDIR);
  DIR* dir = (DIR*)(uintptr_t)fi->fh;
  rewinddir(dir);
  for (struct dirent* entry; (entry = readdir(dir)) != NULL;) {
    struct stat st = {.st_ino = entry->d_ino, .st_mode = (mode_t)DTTOIF(entry->d_type)};
    if (fill(buffer, entry->d_name, &st, 0, 0) != 0) break;
  }
  return 0;
}

static int doReleasedir(const char* path, struct fuse_file_info* fi) {
  (void)path;
  arrive(RELEASEDIR);
  closedir((DIR*)(uintptr_t)fi->fh);
  return 0;
}

static int doOpen(const char* path, struct fuse_file_info* fi) {
  arrive(OPEN);
  int fd = openat(source, rel(path), fi->flags & ~O_NOFOLLOW);
  if (fd < 0) return -errno;
  fi->fh = (uint64_t)fd;
  return 0;
}

static int doCreate(const char* path, mode_t mode, struct fuse_file_info* fi) {
  arrive(CREATE);
  int fd = openat(source, rel(path), fi->flags | O_CREAT, mode);
  if (fd < 0) return -errno;
  fi->fh = (uint64_t)fd;
  return madeEntry(0);
}

static int doMknod(const char* path, mode_t mode, dev_t device) {
  arrive(MKNOD);
  return madeEntry(result(mknodat(source, rel(path), mode, device)));
}

static int doRead(const char* path, char* buffer, size_t size, off_t offset, struct fuse_file_info* fi) {
  (void)path;
  arrive(READ);
  ssize_t done = pread((int)fi->fh, buffer, size, offset);
  return done < 0 ? -errno : (int)done;
}

static int doWrite(const char* path, const char* buffer, size_t size, off_t offset, struct fuse_file_info* fi) {
  (void)path;
  arrive(WRITE);
  ssize_t done = pwrite((int)fi->fh, buffer, size, offset);
  return done < 0 ? -errno : (int)done;
}

static int doFlush(const char* path, struct fuse_file_info* fi) {
  (void)path, (void)fi;
  arrive(FLUSH);
  return 0;
}

static int doRelease(const char* path, struct fuse_file_info* fi) {
  (void)path;
  arrive(RELEASE);
  close((int)fi->fh);
  return 0;
}

static int doUnlink(const char* path) {
  arrive(UNLINK);
  return result(unlinkat(source, rel(path), 0));
}

static int doRename(const char* from, const char* to, unsigned int flags) {
  arrive(RENAME);
  if (flags != 0 && refuseNoReplace) return -EINVAL;
  return result(renameat2(source, rel(from), source, rel(to), flags));
}

static int doLink(const char* from, const char* to) {
  arrive(LINK);
  if (refuseLinks) return -EPERM;
  return madeEntry(result(linkat(source, rel(from), source, rel(to), 0)));
}

static int doMkdir(const char* path, mode_t mode) {
  arrive(MKDIR);
  return madeEntry(result(mkdirat(source, rel(path), mode)));
}

static int doRmdir(const char* path) {
  arrive(RMDIR);
  return result(unlinkat(source, rel(path), AT_REMOVEDIR));
}

static int doStatfs(const char* path, struct statvfs* st) {
  (void)path;
  arrive(STATFS);
  return result(fstatvfs(source, st));
}

static int doUtimens(const char* path, const struct timespec times[2], struct fuse_file_info* fi) {
  arrive(UTIMENS);
  if (fi != NULL) return result(futimens((int)fi->fh, times));
  return result(utimensat(source, rel(path), times, AT_SYMLINK_NOFOLLOW));
}

static int doTruncate(const char* path, off_t size, struct fuse_file_info* fi) {
  arrive(TRUNCATE);
  if (fi != NULL) return result(ftruncate((int)fi->fh, size));
  int fd = openat(source, rel(path), O_WRONLY);
  if (fd < 0) return -errno;
  int r = result(ftruncate(fd, size));
  close(fd);
  return r;
}

static int doChmod(const char* path, mode_t mode, struct fuse_file_info* fi) {
  (void)fi;
  arrive(CHMOD);
  return result(fchmodat(source, rel(path), mode, 0));
}

static int doAccess(const char* path, int mask) {
  arrive(ACCESS);
  return result(faccessat(source, rel(path), mask, AT_SYMLINK_NOFOLLOW));
}

static int doReadlink(const char* path, char* buffer, size_t size) {
  arrive(READLINK);
  ssize_t length = readlinkat(source, rel(path), buffer, size - 1);
  if (length < 0) return -errno;
  buffer[length] = '\0';
  return 0;
}

static int doSymlink(const char* target, const char* path) {
  arrive(SYMLINK);
  return madeEntry(result(symlinkat(target, source, rel(path))));
}

static void* doInit(struct fuse_conn_info* conn, struct fuse_config* config) {
  (void)conn;
  config->use_ino = 1;
  return NULL;
}

static void doDestroy(void* data) {
  (void)data;
  writeCounts();
}

static const struct fuse_operations operations = {
    .getattr = doGetattr, .readlink = doReadlink, .mknod = doMknod, .mkdir = doMkdir, .unlink = doUnlink,
    .rmdir = doRmdir, .symlink = doSymlink, .rename = doRename, .link = doLink, .chmod = doChmod,
    .truncate = doTruncate, .open = doOpen, .read = doRead, .write = doWrite, .statfs = doStatfs,
    .flush = doFlush, .release = doRelease, .opendir = doOpendir, .readdir = doReaddir,
    .releasedir = doReleasedir, .init = doInit, .destroy = doDestroy, .access = doAccess,
    .create = doCreate, .utimens = doUtimens,
};

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: counting_share SOURCE MOUNTPOINT COUNTS [--latency-us N] [--refuse-noreplace] "
                    "[--refuse-links] [--concurrent]\n");
    return 2;
  }
  source = open(argv[1], O_RDONLY | O_DIRECTORY);
  if (source < 0) {
    perror(argv[1]);
    return 1;
  }
  countsPath = argv[3];
  for (int i = 4; i < argc; i++) {
    if (strcmp(argv[i], "--latency-us") == 0 && i + 1 < argc) {
      latencyUs = atol(argv[++i]);
    } else if (strcmp(argv[i], "--refuse-noreplace") == 0) {
      refuseNoReplace = 1;
    } else if (strcmp(argv[i], "--refuse-links") == 0) {
      refuseLinks = 1;
    } else if (strcmp(argv[i], "--concurrent") == 0) {
      concurrent = 1;
    } else {
      fprintf(stderr, "unknown option %s\n", argv[i]);
      return 2;
    }
  }
  /* Foreground, one thread (or enough for -j32), and other users of the machine allowed in (the
   * tests run as root). */
  char* oneThread[] = {argv[0], argv[2], "-f", "-s", "-o", "allow_other,default_permissions", NULL};
  char* manyThreads[] = {argv[0], argv[2], "-f", "-o", "allow_other,default_permissions,max_threads=64,max_idle_threads=64", NULL};
  return concurrent ? fuse_main(5, manyThreads, &operations, NULL) : fuse_main(6, oneThread, &operations, NULL);
}
