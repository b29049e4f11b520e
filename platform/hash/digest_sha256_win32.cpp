// Win32 twin of SHA-256: the system's CNG (bcrypt.dll). The hash object is
// made anew for each message (reusable hash objects need Windows 8), the
// algorithm provider once per digest.
#include "platform/hash/digest_makers.h"
#include "platform/hash/hex.h"
#include "platform/text/exception.h"

#include <windows.h>

#include <bcrypt.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>

namespace {

bool Failed(NTSTATUS status) { return status < 0; }

[[noreturn]] void Fail(const char* what, NTSTATUS status) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lx", static_cast<unsigned long>(status));
    throw Exception(std::string("sha256: CNG refused to ") + what + " (status " + code + ")");
}

struct ProviderClose {
    void operator()(void* handle) const { BCryptCloseAlgorithmProvider(handle, 0); }
};
struct HashDestroy {
    void operator()(void* handle) const { BCryptDestroyHash(handle); }
};

class Sha256Digest final : public Digest {
public:
    Sha256Digest() {
        BCRYPT_ALG_HANDLE provider = nullptr;
        const NTSTATUS status = BCryptOpenAlgorithmProvider(&provider, BCRYPT_SHA256_ALGORITHM, nullptr, 0);
        if (Failed(status)) Fail("open SHA-256", status);
        provider_.reset(provider);
        Reset();
    }

    void Update(const unsigned char* bytes, std::size_t size) override {
        // CNG takes at most a ULONG's worth at a time.
        while (size > 0) {
            const ULONG part = static_cast<ULONG>(std::min<std::size_t>(size, ULONG_MAX));
            const NTSTATUS status = BCryptHashData(hash_.get(), const_cast<PUCHAR>(bytes), part, 0);
            if (Failed(status)) Fail("hash the data", status);
            bytes += part;
            size -= part;
        }
    }

    std::string Finish() override {
        unsigned char value[32];
        const NTSTATUS status = BCryptFinishHash(hash_.get(), value, sizeof value, 0);
        if (Failed(status)) Fail("finish the hash", status);
        Reset();
        return LowerHex(value, sizeof value);
    }

    void Reset() override {
        hash_.reset();
        BCRYPT_HASH_HANDLE hash = nullptr;
        const NTSTATUS status = BCryptCreateHash(provider_.get(), &hash, nullptr, 0, nullptr, 0, 0);
        if (Failed(status)) Fail("start a hash", status);
        hash_.reset(hash);
    }

private:
    std::unique_ptr<void, ProviderClose> provider_;
    std::unique_ptr<void, HashDestroy> hash_;
};

}  // namespace

std::unique_ptr<Digest> MakeSha256Digest() { return std::make_unique<Sha256Digest>(); }
