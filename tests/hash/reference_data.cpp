/*
 * Holds the messages beside the digests expected of them, so a change to a message or to the
 * generator needs its digest strings changed too.
 */
#include "reference_data.h"

#include <cstdint>

const DigestVector* ReferenceVectors(std::size_t& count) {
    // Built on the first call and kept until the program ends, so the returned pointer stays
    // valid. The empty message must stay first: a file test takes element 0 for it.
    static const DigestVector vectors[] = {
        {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
         "99aa06d3014798d86001c324468d497f"},
        {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
         "06b05ab6733a618578af5f94892f3950"},
        {"448 bits", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1", "3d62d22a5169b016c0d894fd4828a1a7"},
        {"1000 a", std::string(1000, 'a'), "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3",
         "b01da365eddaa29cb3e7af627147db7c"},
        {"million a", std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0",
         "a545df8e384a9579b1fd6fae5285c4eb"},
    };
    count = sizeof vectors / sizeof vectors[0];
    return vectors;
}

std::string LargeFileContent() {
    std::string content(3 * 1024 * 1024 + 1, '\0');
    // Unsigned multiplication wraps modulo 2^32 and the top byte is kept, so every system gets the
    // same content: i = 1 gives 0x9E, i = 2 gives 0x3C.
    for (std::uint32_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(static_cast<std::uint32_t>(i * 2654435761u) >> 24);
    return content;
}

const char* const LargeFileSha256 = "b76d6e8fed081c0421c012366176f8c806c3998f3b2a9285f0a64063457acf5a";
const char* const LargeFileXxh128 = "089cf867a7e2808069a954716afea2dd";
