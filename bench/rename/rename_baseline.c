/* The floor the renaming pass is measured against: what a minimal program must do for the same
 * work. Lists a folder tree with getdents64 (whole, before the first move), matches each name
 * against IMG_([0-9]+).JPG case-insensitively by hand, prints one line per matching file and,
 * unless -o is given, renames it to Photo<digits>.jpg with renameat2 RENAME_NOREPLACE. With -u,
 * where the volume refuses that flag (exFAT, many FUSE and network file systems), it looks at the
 * new name first and then renames: the unsafe floor such a volume allows, which a program saving
 * a file under the new name in between loses.
 *
 *   rename_baseline [-o|-u] FOLDER
 */
#define _GNU_SOURCE
#include <ctype.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

struct linux_dirent64 {
  ino64_t d_ino;
  off64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[];
};

/* Every listed file as "folder index, name", names packed one after the other. */
static char* names;
static size_t namesSize, namesCapacity;
static size_t* fileStarts;
static size_t* fileFolders;
static size_t fileCount, fileCapacity;
static char** folders;
static int* folderFds;
static size_t folderCount, folderCapacity;

static void* grow(void* block, size_t* capacity, size_t needed, size_t size) {
  if (needed <= *capacity) return block;
  *capacity = needed * 2;
  block = realloc(block, *capacity * size);
  if (block == NULL) abort();
  return block;
}

static void addFolder(const char* path) {
  folders = grow(folders, &folderCapacity, folderCount + 1, sizeof *folders);
  folderFds = realloc(folderFds, folderCapacity * sizeof *folderFds);
  folders[folderCount] = strdup(path);
  folderFds[folderCount] = -1;
  folderCount++;
}

/* Lists folders[index]; subfolders are appended to the folder list, so the loop in main walks
 * the whole tree without recursion. */
static void listFolder(size_t index) {
  int fd = open(folders[index], O_RDONLY | O_DIRECTORY);
  if (fd < 0) {
    printf("cannot list %s: %s\n", folders[index], strerror(errno));
    return;
  }
  folderFds[index] = fd;
  char buffer[1 << 16];
  long n;
  while ((n = syscall(SYS_getdents64, fd, buffer, sizeof buffer)) > 0) {
    for (long offset = 0; offset < n;) {
      struct linux_dirent64* entry = (struct linux_dirent64*)(buffer + offset);
      offset += entry->d_reclen;
      const char* name = entry->d_name;
      if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
      if (entry->d_type == DT_DIR) {
        char path[4096];
        snprintf(path, sizeof path, "%s/%s", folders[index], name);
        addFolder(path);
        continue;
      }
      size_t length = strlen(name) + 1;
      names = grow(names, &namesCapacity, namesSize + length, 1);
      memcpy(names + namesSize, name, length);
      fileStarts = grow(fileStarts, &fileCapacity, fileCount + 1, sizeof *fileStarts);
      fileFolders = realloc(fileFolders, fileCapacity * sizeof *fileFolders);
      fileStarts[fileCount] = namesSize;
      fileFolders[fileCount] = index;
      fileCount++;
      namesSize += length;
    }
  }
}

/* IMG_([0-9]+).JPG over the whole name, ignoring case; digits gets group 1. */
static int matchName(const char* name, const char** digits, size_t* digitCount) {
  if (strncasecmp(name, "IMG_", 4) != 0) return 0;
  const char* p = name + 4;
  *digits = p;
  while (isdigit((unsigned char)*p)) p++;
  *digitCount = (size_t)(p - *digits);
  return *digitCount > 0 && p[0] != 0 && strcasecmp(p + 1, "JPG") == 0;
}

int main(int argc, char** argv) {
  int outputOnly = argc == 3 && strcmp(argv[1], "-o") == 0;
  int checkThenMove = argc == 3 && strcmp(argv[1], "-u") == 0;
  if (argc != 2 + outputOnly + checkThenMove) {
    fprintf(stderr, "usage: rename_baseline [-o|-u] FOLDER\n");
    return 2;
  }
  addFolder(argv[argc - 1]);
  for (size_t i = 0; i < folderCount; i++) listFolder(i);

  static char out[1 << 16];
  setvbuf(stdout, out, _IOFBF, sizeof out);
  for (size_t i = 0; i < fileCount; i++) {
    const char* name = names + fileStarts[i];
    const char* digits;
    size_t digitCount;
    if (!matchName(name, &digits, &digitCount)) continue;
    char newName[256];
    snprintf(newName, sizeof newName, "Photo%.*s.jpg", (int)digitCount, digits);
    printf("%s/%s > RegEx 1 > %s\n", folders[fileFolders[i]], name, newName);
    if (outputOnly) continue;
    int fd = folderFds[fileFolders[i]];
    if (checkThenMove) {
      if (faccessat(fd, newName, F_OK, AT_SYMLINK_NOFOLLOW) == 0) {
        puts("Skipped file: target already exists");
      } else if (renameat(fd, name, fd, newName) != 0) {
        printf("Could not rename %s: %s\n", name, strerror(errno));
      }
      continue;
    }
    if (syscall(SYS_renameat2, fd, name, fd, newName, 1 /* RENAME_NOREPLACE */) != 0) {
      if (errno == EEXIST) {
        puts("Skipped file: target already exists");
      } else {
        printf("Could not rename %s: %s\n", name, strerror(errno));
      }
    }
  }
  return 0;
}
