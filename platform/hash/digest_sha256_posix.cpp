// POSIX twin of SHA-256: OpenSSL's libcrypto through EVP. The algorithm is
// fetched once per digest, not at every file's start, which counts when a
// tree has many small files.
#include "platform/hash/digest_makers.h"
#include "platform/hash/hex.h"
#include "platform/text/exception.h"

#include <openssl/evp.h>

namespace {

struct MdFree {
    void operator()(EVP_MD* md) const { EVP_MD_free(md); }
};
struct CtxFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

class Sha256Digest final : public Digest {
public:
    Sha256Digest() : md_(EVP_MD_fetch(nullptr, "SHA256", nullptr)), ctx_(EVP_MD_CTX_new()) {
        if (!md_ || !ctx_) throw Exception("sha256: libcrypto has no SHA-256");
        Reset();
    }

    void Update(const unsigned char* bytes, std::size_t size) override {
        if (EVP_DigestUpdate(ctx_.get(), bytes, size) != 1) throw Exception("sha256: libcrypto refused the data");
    }

    std::string Finish() override {
        unsigned char value[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        if (EVP_DigestFinal_ex(ctx_.get(), value, &size) != 1) throw Exception("sha256: libcrypto could not finish");
        Reset();
        return LowerHex(value, size);
    }

    void Reset() override {
        if (EVP_DigestInit_ex(ctx_.get(), md_.get(), nullptr) != 1) throw Exception("sha256: libcrypto could not start");
    }

private:
    std::unique_ptr<EVP_MD, MdFree> md_;
    std::unique_ptr<EVP_MD_CTX, CtxFree> ctx_;
};

}  // namespace

std::unique_ptr<Digest> MakeSha256Digest() { return std::make_unique<Sha256Digest>(); }
