#include "state/sodium.h"

#include <dlfcn.h>

#include <cstring>

namespace olmaro {

namespace {

template <typename Function>
bool find(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

const Sodium* open() {
    // By its soname, where the system keeps its libraries, as the dynamic linker would.
    void* library = ::dlopen(OLMARO_SODIUM_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return nullptr;
    static Sodium found;
    decltype(&::sodium_init) init = nullptr;
    if (!find(library, "sodium_init", init) ||
        !find(library, "crypto_pwhash_str", found.pwhashStr) ||
        !find(library, "crypto_pwhash_str_verify", found.pwhashStrVerify) ||
        !find(library, "crypto_pwhash_str_needs_rehash", found.pwhashStrNeedsRehash) ||
        !find(library, "sodium_memcmp", found.memcmp))
        return nullptr;
    // sodium_init is safe to call again, but once is enough; a negative result means that the
    // library cannot work at all.
    if (init() < 0) return nullptr;
    return &found;
}

}  // namespace

const Sodium* sodium() {
    static const Sodium* const opened = open();
    return opened;
}

void wipeSecret(void* bytes, std::size_t size) {
    ::explicit_bzero(bytes, size);
}

}  // namespace olmaro
