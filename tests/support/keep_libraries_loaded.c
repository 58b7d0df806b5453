/* Preloaded into every test process of a sanitizer build: keeps each shared
 * library loaded until the process ends.
 *
 * LeakSanitizer looks for leaks at exit by scanning what is still mapped. A
 * library unloaded before then (SDL unloads the GL driver with its last
 * window) takes its globals with it, and whatever they still pointed at is
 * reported as a leak of "<unknown module>", which no suppression can name.
 * With dlclose doing nothing, a library's own bookkeeping stays reachable from
 * its globals, and what it really leaks is reported under its own name. */
#include <dlfcn.h>

int dlclose(void* handle) {
    (void)handle;
    return 0;
}
