/* Preloaded into 32-bit Wine where it runs under qemu-i386 (see scripts/wine). It declares the
   little it needs, so that it builds without 32-bit headers. */
typedef __SIZE_TYPE__ size_t;

extern void* dlsym(void* handle, const char* name);
extern int munmap(void* address, size_t size);
extern int* __errno_location(void);
extern char* getenv(const char* name);
extern int unsetenv(const char* name);
extern int strcmp(const char* a, const char* b);
extern long syscall(long number, ...);
extern int sched_yield(void);
extern int fcntl(int file, int command, ...);
extern int pthread_key_create(unsigned* key, void (*destroy)(void*));
extern int pthread_setspecific(unsigned key, const void* value);

#define RTLD_NEXT ((void*)-1)
#define MAP_FAILED ((void*)-1)
#define MAP_FIXED_NOREPLACE 0x100000
#define F_DUPFD_CLOEXEC 1030
#define EAGAIN 11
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

/* Wine's server kills a process that is still there half a second after it closed its socket. On a
   busy machine QEMU takes longer than that to end, and the exit status is lost. So the socket,
   which is the first that Wine sends a message on, is kept open to the very end. */
long __sendmsg64(int socket, const void* message, int flags) {
  static long (*next)(int, const void*, int);
  if (!next) {
    next = dlsym(RTLD_NEXT, "__sendmsg64");
    fcntl(socket, F_DUPFD_CLOEXEC, 0);
  }
  return next(socket, message, flags);
}

/* QEMU 7 gives all threads one global descriptor table, so a thread that reloads FS or GS, as Wine
   does at every exception, gets the thread-local storage of the youngest thread. Each thread is
   given entries of its own in the local table instead. */

#define SYS_MODIFY_LDT 123
#define SYS_SET_THREAD_AREA 243
#define WRITE_LDT 0x11
#define ANY_ENTRY (-1u)
#define FLAT_DATA_SEGMENT 0x51 /* 32-bit, limit in pages, usable */
#define FIRST_ENTRY 4096       /* Wine takes its entries from the bottom */
#define MAX_THREADS 4096

struct Segment {
  unsigned entry, base, limit, flags;
};

static struct Thread {
  char in_use;
  void* (*run)(void*);
  void* argument;
} threads[MAX_THREADS];

static unsigned short global_selector;
static unsigned thread_key;

static unsigned short GetGs(void) {
  unsigned short selector;
  __asm__ volatile("mov %%gs, %0" : "=r"(selector));
  return selector;
}

static void SetGs(unsigned short selector) {
  __asm__ volatile("mov %0, %%gs" : : "r"(selector) : "memory");
}

static struct Segment OwnStorage(unsigned entry) {
  struct Segment segment = {entry, 0, 0xFFFFF, FLAT_DATA_SEGMENT};
  __asm__ volatile("mov %%gs:0, %0" : "=r"(segment.base));
  return segment;
}

static void UseLocalEntry(const struct Thread* thread) {
  struct Segment segment = OwnStorage(FIRST_ENTRY + (thread - threads));
  syscall(SYS_MODIFY_LDT, WRITE_LDT, &segment, sizeof segment);
  SetGs(segment.entry << 3 | 7);
}

static void ReleaseThread(void* thread) {
  __atomic_clear(&((struct Thread*)thread)->in_use, __ATOMIC_RELEASE);
}

static struct Thread* ClaimThread(void) {
  static unsigned next; /* in turn, so that an entry rests while its last thread ends */
  for (int tries = 0; tries < MAX_THREADS; ++tries) {
    struct Thread* thread = &threads[__atomic_fetch_add(&next, 1, __ATOMIC_RELAXED) % MAX_THREADS];
    if (!__atomic_test_and_set(&thread->in_use, __ATOMIC_ACQUIRE)) return thread;
  }
  return 0;
}

__attribute__((constructor)) static void LeaveGlobalTable(void) {
  /* When no global entry is left for FS, Wine turns to the local table by itself. */
  for (;;) {
    struct Segment segment = OwnStorage(ANY_ENTRY);
    if (syscall(SYS_SET_THREAD_AREA, &segment) != 0) break;
  }
  global_selector = GetGs();
  pthread_key_create(&thread_key, ReleaseThread);
  UseLocalEntry(ClaimThread());
}

static void* StartThread(void* record) {
  const struct Thread* thread = record;
  UseLocalEntry(thread);
  pthread_setspecific(thread_key, thread);
  return thread->run(thread->argument);
}

/* The C library hands a new thread its storage through the global entry that GS names. */
int pthread_create(void* id, const void* attributes, void* (*run)(void*), void* argument) {
  static char busy;
  int (*next)(void*, const void*, void* (*)(void*), void*) = dlsym(RTLD_NEXT, "pthread_create");
  struct Thread* thread = ClaimThread();
  if (!thread) return EAGAIN;
  thread->run = run;
  thread->argument = argument;

  while (__atomic_test_and_set(&busy, __ATOMIC_ACQUIRE)) sched_yield();
  const unsigned short local_selector = GetGs();
  struct Segment segment = OwnStorage(global_selector >> 3);
  syscall(SYS_SET_THREAD_AREA, &segment);
  SetGs(global_selector);
  const int error = next(id, attributes, StartThread, thread);
  SetGs(local_selector);
  __atomic_clear(&busy, __ATOMIC_RELEASE);

  if (error) ReleaseThread(thread);
  return error;
}
