// Memory and threads that run out, made to happen for the end-to-end tests:
// loaded into a program with LD_PRELOAD, it takes the place of the C
// library's allocation functions and of pthread_create, and makes them fail
// as the environment asks:
//   ZUDEZUV_FAULT_ALLOCATIONS_AFTER=N
//       after N allocations from the start of main on, every one fails with
//       ENOMEM (those of the start-up before main, such as the C++
//       runtime's reserve for exceptions, are left alone)
//   ZUDEZUV_FAULT_THREADS=1
//       pthread_create fails with EAGAIN
//   ZUDEZUV_FAULT_THREADS_AFTER=N
//       pthread_create makes N threads, and then fails with EAGAIN
// (Not for the sanitizers' builds, whose runtimes own malloc.)
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <pthread.h>

namespace {

using Malloc = void* (*)(std::size_t);
using Calloc = void* (*)(std::size_t, std::size_t);
using Realloc = void* (*)(void*, std::size_t);
using Free = void (*)(void*);
using AlignedAlloc = void* (*)(std::size_t, std::size_t);
using PosixMemalign = int (*)(void**, std::size_t, std::size_t);
using PthreadCreate = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

Malloc real_malloc;
Calloc real_calloc;
Realloc real_realloc;
Free real_free;
AlignedAlloc real_aligned_alloc;
AlignedAlloc real_memalign;
PosixMemalign real_posix_memalign;
PthreadCreate real_pthread_create;

// What dlsym allocates while the real functions are looked up: never
// freed, never failed.
alignas(std::max_align_t) char bootstrap[8192];
std::size_t bootstrap_used;
bool resolving;

bool in_bootstrap(const void* p) {
  return p >= bootstrap && p < bootstrap + sizeof bootstrap;
}

void* bootstrap_allocate(std::size_t n) {
  constexpr std::size_t align = alignof(std::max_align_t);
  const std::size_t at = (bootstrap_used + align - 1) & ~(align - 1);
  if (n > sizeof bootstrap - at)
    return nullptr;
  bootstrap_used = at + n;
  return bootstrap + at; // zero-filled: static storage, used once
}

template <typename F>
void look_up(F& f, const char* name) {
  f = reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

void resolve() {
  resolving = true;
  look_up(real_malloc, "malloc");
  look_up(real_calloc, "calloc");
  look_up(real_realloc, "realloc");
  look_up(real_free, "free");
  look_up(real_aligned_alloc, "aligned_alloc");
  look_up(real_memalign, "memalign");
  look_up(real_posix_memalign, "posix_memalign");
  look_up(real_pthread_create, "pthread_create");
  resolving = false;
}

// The faults asked for, read from the environment once the program is
// loaded; none before.
long long allocations_left = -1; // -1: no allocation fails
long long threads_left = -1;     // -1: every thread is made

using Main = int (*)(int, char**, char**);
Main real_main;

// The program's main, once the faults are set.
int main_with_faults(int argc, char** argv, char** env) {
  if (std::getenv("ZUDEZUV_FAULT_THREADS") != nullptr)
    threads_left = 0;
  if (const char* n = std::getenv("ZUDEZUV_FAULT_THREADS_AFTER"))
    threads_left = std::strtoll(n, nullptr, 10);
  if (const char* n = std::getenv("ZUDEZUV_FAULT_ALLOCATIONS_AFTER"))
    allocations_left = std::strtoll(n, nullptr, 10);
  return real_main(argc, argv, env);
}

bool allocation_fails() {
  if (allocations_left < 0)
    return false;
  if (allocations_left == 0) {
    errno = ENOMEM;
    return true;
  }
  --allocations_left;
  return false;
}

} // namespace

extern "C" {

// The C library's start of the program, which calls main: here, so that the
// faults begin with main.
int __libc_start_main(Main main, int argc, char** argv, void (*init)(), void (*fini)(),
                      void (*rtld_fini)(), void* stack_end) {
  using Start = int (*)(Main, int, char**, void (*)(), void (*)(), void (*)(), void*);
  real_main = main;
  const auto start = reinterpret_cast<Start>(dlsym(RTLD_NEXT, "__libc_start_main"));
  return start(main_with_faults, argc, argv, init, fini, rtld_fini, stack_end);
}

void* malloc(std::size_t n) {
  if (real_malloc == nullptr) {
    if (resolving)
      return bootstrap_allocate(n);
    resolve();
  }
  return allocation_fails() ? nullptr : real_malloc(n);
}

void* calloc(std::size_t count, std::size_t size) {
  if (real_calloc == nullptr) {
    if (resolving)
      return size != 0 && count > sizeof bootstrap / size ? nullptr
                                                          : bootstrap_allocate(count * size);
    resolve();
  }
  return allocation_fails() ? nullptr : real_calloc(count, size);
}

void* realloc(void* p, std::size_t n) {
  if (real_realloc == nullptr)
    resolve();
  if (in_bootstrap(p)) {
    void* moved = malloc(n);
    const auto held =
        static_cast<std::size_t>(bootstrap + sizeof bootstrap - static_cast<char*>(p));
    if (moved != nullptr)
      std::memcpy(moved, p, n < held ? n : held);
    return moved;
  }
  return allocation_fails() ? nullptr : real_realloc(p, n);
}

void free(void* p) {
  if (p == nullptr || in_bootstrap(p))
    return;
  if (real_free == nullptr)
    resolve();
  real_free(p);
}

void* aligned_alloc(std::size_t alignment, std::size_t n) {
  if (real_aligned_alloc == nullptr)
    resolve();
  return allocation_fails() ? nullptr : real_aligned_alloc(alignment, n);
}

void* memalign(std::size_t alignment, std::size_t n) {
  if (real_memalign == nullptr)
    resolve();
  return allocation_fails() ? nullptr : real_memalign(alignment, n);
}

int posix_memalign(void** p, std::size_t alignment, std::size_t n) {
  if (real_posix_memalign == nullptr)
    resolve();
  return allocation_fails() ? ENOMEM : real_posix_memalign(p, alignment, n);
}

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                   void* argument) {
  if (real_pthread_create == nullptr)
    resolve();
  if (threads_left == 0)
    return EAGAIN;
  if (threads_left > 0)
    --threads_left;
  return real_pthread_create(thread, attributes, start, argument);
}

} // extern "C"
