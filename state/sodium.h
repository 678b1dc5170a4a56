#pragma once

#include <sodium.h>

#include <cstddef>

namespace olmaro {

// libsodium, opened the first time a password is hashed or checked instead of with the program:
// the window's start does not wait for a library that most days no teacher uses.
struct Sodium {
    decltype(&::crypto_pwhash_str) pwhashStr;
    decltype(&::crypto_pwhash_str_verify) pwhashStrVerify;
    decltype(&::crypto_pwhash_str_needs_rehash) pwhashStrNeedsRehash;
    decltype(&::sodium_memcmp) memcmp;
};
// The library, opened and made ready once; null when it cannot be opened or cannot work (no
// source of randomness).
const Sodium* sodium();

// Wipes memory that held a secret, whether or not the library could be opened.
void wipeSecret(void* bytes, std::size_t size);

}  // namespace olmaro
