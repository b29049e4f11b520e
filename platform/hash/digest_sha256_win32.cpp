// Win32 twin of SHA-256: the system's CNG (bcrypt.dll). The hash object is
// made anew for each message (reusable hash objects need Windows 8), the
// algorithm provider once per digest.
//
// bcrypt.dll is loaded on the first digest made, from the system's own
// folder, not imported: a program that never hashes (the window program
// links the same engine) never loads it. Under Wine, loading it at start
// pulls its Unix side in before the display driver, and the 32-bit window
// program then cannot open its windows under an emulator.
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

// The CNG functions used here, from bcrypt.dll loaded once for the process.
struct Cng {
    decltype(&BCryptOpenAlgorithmProvider) openAlgorithmProvider = nullptr;
    decltype(&BCryptCloseAlgorithmProvider) closeAlgorithmProvider = nullptr;
    decltype(&BCryptCreateHash) createHash = nullptr;
    decltype(&BCryptHashData) hashData = nullptr;
    decltype(&BCryptFinishHash) finishHash = nullptr;
    decltype(&BCryptDestroyHash) destroyHash = nullptr;
    bool loaded = false;
};

template <class Function>
void Resolve(HMODULE library, const char* name, Function& function) {
    // Through void*: a function pointer of one type to another of another.
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

Cng LoadCng() {
    Cng cng;
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return cng;
    // By its full path in the system's folder: never a bcrypt.dll found
    // beside the program or in the current folder.
    const std::wstring path = std::wstring(folder, length) + L"\\bcrypt.dll";
    const HMODULE library = LoadLibraryW(path.c_str());
    if (!library) return cng;
    Resolve(library, "BCryptOpenAlgorithmProvider", cng.openAlgorithmProvider);
    Resolve(library, "BCryptCloseAlgorithmProvider", cng.closeAlgorithmProvider);
    Resolve(library, "BCryptCreateHash", cng.createHash);
    Resolve(library, "BCryptHashData", cng.hashData);
    Resolve(library, "BCryptFinishHash", cng.finishHash);
    Resolve(library, "BCryptDestroyHash", cng.destroyHash);
    cng.loaded = cng.openAlgorithmProvider && cng.closeAlgorithmProvider && cng.createHash && cng.hashData &&
                 cng.finishHash && cng.destroyHash;
    return cng;
}

// Loaded on first use, once (a static's initialisation is thread-safe), and
// kept for the process.
const Cng& TheCng() {
    static const Cng cng = LoadCng();
    if (!cng.loaded) throw Exception("sha256: the system's CNG library (bcrypt.dll) could not be loaded");
    return cng;
}

[[noreturn]] void Fail(const char* what, NTSTATUS status) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lx", static_cast<unsigned long>(status));
    throw Exception(std::string("sha256: CNG refused to ") + what + " (status " + code + ")");
}

struct ProviderClose {
    void operator()(void* handle) const { TheCng().closeAlgorithmProvider(handle, 0); }
};
struct HashDestroy {
    void operator()(void* handle) const { TheCng().destroyHash(handle); }
};

class Sha256Digest final : public Digest {
public:
    Sha256Digest() {
        BCRYPT_ALG_HANDLE provider = nullptr;
        const NTSTATUS status = TheCng().openAlgorithmProvider(&provider, BCRYPT_SHA256_ALGORITHM, nullptr, 0);
        if (Failed(status)) Fail("open SHA-256", status);
        provider_.reset(provider);
        Reset();
    }

    void Update(const unsigned char* bytes, std::size_t size) override {
        // CNG takes at most a ULONG's worth at a time.
        while (size > 0) {
            const ULONG part = static_cast<ULONG>(std::min<std::size_t>(size, ULONG_MAX));
            const NTSTATUS status = TheCng().hashData(hash_.get(), const_cast<PUCHAR>(bytes), part, 0);
            if (Failed(status)) Fail("hash the data", status);
            bytes += part;
            size -= part;
        }
    }

    std::string Finish() override {
        unsigned char value[32];
        const NTSTATUS status = TheCng().finishHash(hash_.get(), value, sizeof value, 0);
        if (Failed(status)) Fail("finish the hash", status);
        Reset();
        return LowerHex(value, sizeof value);
    }

    void Reset() override {
        hash_.reset();
        BCRYPT_HASH_HANDLE hash = nullptr;
        const NTSTATUS status = TheCng().createHash(provider_.get(), &hash, nullptr, 0, nullptr, 0, 0);
        if (Failed(status)) Fail("start a hash", status);
        hash_.reset(hash);
    }

private:
    std::unique_ptr<void, ProviderClose> provider_;
    std::unique_ptr<void, HashDestroy> hash_;
};

}  // namespace

std::unique_ptr<Digest> MakeSha256Digest() { return std::make_unique<Sha256Digest>(); }
