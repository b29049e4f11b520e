// XXH3-128 from xxHash's header, compiled in (XXH_INLINE_ALL), so the
// Windows builds need no library of it. The hex is the canonical big-endian
// form that xxh128sum prints.
#include "platform/hash/digest_makers.h"
#include "platform/hash/hex.h"
#include "platform/text/exception.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace {

struct StateFree {
    void operator()(XXH3_state_t* state) const { XXH3_freeState(state); }
};

class Xxh128Digest final : public Digest {
public:
    Xxh128Digest() : state_(XXH3_createState()) {
        if (!state_) throw Exception("xxh128: no memory for its state");
        Reset();
    }

    void Update(const unsigned char* bytes, std::size_t size) override {
        XXH3_128bits_update(state_.get(), bytes, size);
    }

    std::string Finish() override {
        XXH128_canonical_t canonical;
        XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(state_.get()));
        Reset();
        return LowerHex(canonical.digest, sizeof canonical.digest);
    }

    void Reset() override { XXH3_128bits_reset(state_.get()); }

private:
    std::unique_ptr<XXH3_state_t, StateFree> state_;
};

}  // namespace

std::unique_ptr<Digest> MakeXxh128Digest() { return std::make_unique<Xxh128Digest>(); }
