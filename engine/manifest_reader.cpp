#include "manifest_reader.h"

namespace {

bool LowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }
bool Hex(char c) { return LowerHex(c) || (c >= 'A' && c <= 'F'); }

}  // namespace

ManifestReader::ManifestReader(std::FILE* in, std::size_t digestLength) : in_(in), digestLength_(digestLength) {}

bool ManifestReader::Next(ManifestLine& line) {
    // A line ends at LF; every other byte, CR included, is the path's as
    // xxh128sum -c reads it (its manifest holds such a path raw).
    text_.clear();
    int c = std::getc(in_);
    if (c == EOF) return false;
    ++line_;
    for (; c != EOF && c != '\n'; c = std::getc(in_)) text_ += static_cast<char>(c);
    const bool escaped = !text_.empty() && text_[0] == '\\';
    const std::size_t start = escaped ? 1 : 0;
    std::size_t at = start;
    if (digestLength_ == kDigestLengthOfFirstLine) {
        while (at < text_.size() && Hex(text_[at])) ++at;
        if (at - start != 64 && at - start != 32)
            throw ListingReadError(line_, "expected a digest of 64 (SHA-256) or 32 (XXH128) hex digits");
        digestLength_ = at - start;
    }
    while (at < text_.size() && at - start < digestLength_ && Hex(text_[at])) ++at;
    if (at - start != digestLength_)
        throw ListingReadError(line_, "expected a digest of " + std::to_string(digestLength_) + " hex digits");
    line.digest = text_.substr(start, digestLength_);
    for (char& d : line.digest)
        if (d >= 'A' && d <= 'F') d = static_cast<char>(d - 'A' + 'a');
    // sha256sum -c drops one CR at a line's end, so a manifest written with
    // CRLF line ends names its files; it writes a path that ends in CR
    // escaped ("\\r"), so only an escape names one.
    if (digestLength_ == 64 && text_.back() == '\r') text_.pop_back();
    if (at + 2 > text_.size() || text_[at] != ' ' || (text_[at + 1] != ' ' && text_[at + 1] != '*'))
        throw ListingReadError(line_, "expected two spaces (or \" *\") after the digest");
    at += 2;
    if (at == text_.size()) throw ListingReadError(line_, "expected a path after the digest");
    line.path.clear();
    if (!escaped) {
        line.path.assign(text_, at, std::string::npos);
        return true;
    }
    for (; at < text_.size(); ++at) {
        if (text_[at] != '\\') {
            line.path += text_[at];
            continue;
        }
        const char next = at + 1 < text_.size() ? text_[at + 1] : '\0';
        if (next == '\\') line.path += '\\';
        else if (next == 'n') line.path += '\n';
        else if (next == 'r') line.path += '\r';
        else throw ListingReadError(line_, "expected \\\\, \\n or \\r after a backslash in an escaped path");
        ++at;
    }
    return true;
}
