/* Preloaded into 32-bit Wine where it runs under qemu-i386 (see scripts/wine). It declares the
   little it needs, so that it builds without 32-bit headers. */
typedef __SIZE_TYPE__ size_t;

extern void* dlsym(void* handle, const char* name);
extern int munmap(void* address, size_t size);
extern int* __errno_location(void);
extern char* getenv(const char* name);
extern int unsetenv(const char* name);
extern int strcmp(const char* a, const char* b);

#define RTLD_NEXT ((void*)-1)
#define MAP_FAILED ((void*)-1)
#define MAP_FIXED_NOREPLACE 0x100000
#define EEXIST 17

/* The programs that Wine starts are 64-bit and could not load this file. */
__attribute__((constructor)) static void ForgetPreload(void) { unsetenv("LD_PRELOAD"); }

/* QEMU 7 takes MAP_FIXED_NOREPLACE for a hint; Wine then probes the address space for a minute. */
void* mmap64(void* address, size_t size, int protection, int flags, int file, long long offset) {
  static void* (*next)(void*, size_t, int, int, int, long long);
  if (!next) next = dlsym(RTLD_NEXT, "mmap64");
  void* result = next(address, size, protection, flags, file, offset);
  if (!(flags & MAP_FIXED_NOREPLACE) || result == address || result == MAP_FAILED) return result;
  munmap(result, size);
  *__errno_location() = EEXIST;
  return MAP_FAILED;
}

/* Wine starts a Windows process by executing its own loader, which needs the emulator again. */
int execv(const char* path, char* const arguments[]) {
  int (*next)(const char*, char* const[]) = dlsym(RTLD_NEXT, "execv");
  return next(strcmp(path, "/usr/lib/wine/wine") == 0 ? getenv("VORX_WINE") : path, arguments);
}
