/*
 * Turns form description text into a tree of FormObject values in one pass, without backing up.
 * The Lexer holds a single current token with its line and its text or number. The Parser inspects
 * that token, copies what it needs and calls Advance, which overwrites it. Nested objects are read
 * by recursion, and the finished tree owns its strings. A syntax error throws at once, so the
 * caller gets either a complete tree or an exception.
 */
#include "form_description.h"

#include "platform/text/utf8.h"

#include <cstddef>
#include <limits>

FormDescriptionError::FormDescriptionError(int line, const std::string& message)
    : std::runtime_error("line " + std::to_string(line) + ": " + message), line_(line) {}

namespace {

enum class Token { End, Identifier, Integer, String, Colon, Equals, LeftBracket, RightBracket, Comma, LeftParen, RightParen };

bool IsIdentifierStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsIdentifierPart(char c) { return IsIdentifierStart(c) || IsDigit(c); }

// Length of the well-formed UTF-8 sequence at text[at], 0 when it is not one.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
    char32_t ignored;
    return DecodeUtf8(reinterpret_cast<const unsigned char*>(text.data()) + at, text.size() - at, &ignored);
}

class Lexer {
public:
    explicit Lexer(std::string_view text) : text_(text) {
        // A text shorter than three bytes simply compares unequal here. The mark has to be passed
        // before Advance reads the first token, because its bytes are not allowed outside a
        // string.
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
        Advance();
    }

    Token token() const { return token_; }
    int line() const { return tokenLine_; }
    const std::string& text() const { return value_; }
    long long number() const { return number_; }

    void Advance() {
        SkipSpaceAndComments();
        // Taken after the skipping, so an error names the line the token stands on and not the
        // line where the blanks or comments before it began.
        tokenLine_ = line_;
        // ReadQuoted and ReadCodePoint append to value_, so the last token's text would otherwise
        // lead the new string. number_ is not reset and has meaning only while the token is an
        // Integer.
        value_.clear();
        if (pos_ >= text_.size()) { token_ = Token::End; return; }
        const char c = text_[pos_];
        if (IsIdentifierStart(c)) { ReadIdentifier(); return; }
        // A minus sign counts only directly before a digit: -5 is one integer, while "- 5" ends in
        // the unexpected character error below.
        if (IsDigit(c) || (c == '-' && pos_ + 1 < text_.size() && IsDigit(text_[pos_ + 1]))) { ReadInteger(); return; }
        if (c == '\'' || c == '#') { ReadString(); return; }
        ++pos_;
        switch (c) {
            case ':': token_ = Token::Colon; return;
            case '=': token_ = Token::Equals; return;
            case '[': token_ = Token::LeftBracket; return;
            case ']': token_ = Token::RightBracket; return;
            case ',': token_ = Token::Comma; return;
            case '(': token_ = Token::LeftParen; return;
            case ')': token_ = Token::RightParen; return;
            default: break;
        }
        // These bytes are reported without being echoed, which keeps the message below to
        // printable ASCII.
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) {
            throw FormDescriptionError(line_, "unexpected byte outside a string");
        }
        throw FormDescriptionError(line_, std::string("unexpected character '") + c + "'");
    }

private:
    void SkipSpaceAndComments() {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            // The one place where lines are counted. That is enough because a string may not
            // contain a line break and a comment stops in front of it. In a CR LF pair the CR
            // passes as a blank, so the pair counts once.
            if (c == '\n') { ++line_; ++pos_; }
            else if (c == ' ' || c == '\t' || c == '\r') { ++pos_; }
            else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/') {
                while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
            } else {
                break;
            }
        }
    }

    // Identifiers may be dotted (Font.Height, Items.Strings).
    void ReadIdentifier() {
        const std::size_t start = pos_;
        for (;;) {
            while (pos_ < text_.size() && IsIdentifierPart(text_[pos_])) ++pos_;
            // A dot is taken only when a name can go on after it. Font.Height is one token; in
            // "Font." the dot stays behind and the next Advance refuses it.
            if (pos_ + 1 < text_.size() && text_[pos_] == '.' && IsIdentifierStart(text_[pos_ + 1])) { ++pos_; continue; }
            break;
        }
        value_.assign(text_.substr(start, pos_ - start));
        token_ = Token::Identifier;
    }

    void ReadInteger() {
        const bool negative = text_[pos_] == '-';
        if (negative) ++pos_;
        // Accumulated as a negative number, so the most negative value fits too.
        long long value = 0;
        while (pos_ < text_.size() && IsDigit(text_[pos_])) {
            const int digit = text_[pos_] - '0';
            // Tests before multiplying, since signed overflow is undefined. After
            // 922337203685477580, a digit 8 gives the limit -922337203685477580, which value just
            // meets, and the result is exactly the minimum. A digit 9 gives the limit
            // -922337203685477579, value lies below it, and the integer is refused.
            if (value < (std::numeric_limits<long long>::min() + digit) / 10) {
                throw FormDescriptionError(line_, "integer out of range");
            }
            value = value * 10 - digit;
            ++pos_;
        }
        // Refuses 12ab as a whole instead of splitting it into the integer 12 and the name ab.
        if (pos_ < text_.size() && IsIdentifierPart(text_[pos_])) throw FormDescriptionError(line_, "malformed integer");
        if (!negative) {
            // The minimum has no positive counterpart, so 9223372036854775808 without a sign is
            // refused before the negation could overflow.
            if (value == std::numeric_limits<long long>::min()) throw FormDescriptionError(line_, "integer out of range");
            value = -value;
        }
        number_ = value;
        token_ = Token::Integer;
    }

    // Quoted pieces and #code points, written without space between them.
    void ReadString() {
        // Pieces that touch form one token: 'a'#13#10'b' gives four characters. A blank ends the
        // token, and that is what separates the items of a list.
        while (pos_ < text_.size()) {
            if (text_[pos_] == '\'') ReadQuoted();
            else if (text_[pos_] == '#') ReadCodePoint();
            else break;
        }
        token_ = Token::String;
    }

    void ReadQuoted() {
        ++pos_;
        for (;;) {
            if (pos_ >= text_.size() || text_[pos_] == '\n' || text_[pos_] == '\r') {
                throw FormDescriptionError(line_, "string not closed on its line");
            }
            if (text_[pos_] == '\'') {
                // A doubled quote must be tested before a closing one. In 'it''s' the pair adds
                // one quote and reading goes on; in '' the opening quote is already passed, so the
                // second one closes an empty string.
                if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') { value_ += '\''; pos_ += 2; continue; }
                ++pos_;
                return;
            }
            // Whole sequences are checked and copied, so value_ stays valid UTF-8 and a multi-byte
            // character is never cut.
            const std::size_t length = Utf8SequenceLength(text_, pos_);
            if (length == 0) throw FormDescriptionError(line_, "string is not valid UTF-8");
            value_.append(text_.substr(pos_, length));
            pos_ += length;
        }
    }

    void ReadCodePoint() {
        ++pos_;
        if (pos_ >= text_.size() || !IsDigit(text_[pos_])) throw FormDescriptionError(line_, "'#' needs a decimal code point");
        char32_t value = 0;
        while (pos_ < text_.size() && IsDigit(text_[pos_])) {
            value = value * 10 + static_cast<char32_t>(text_[pos_] - '0');
            // Checked after each digit, so value is at most 0x10FFFF before the next
            // multiplication and cannot wrap, however many digits follow.
            if (value > 0x10FFFF) throw FormDescriptionError(line_, "code point out of range");
            ++pos_;
        }
        // Surrogates are not characters by themselves, so a character beyond 0xFFFF is written as
        // one number, #128512 for U+1F600, and not as a UTF-16 pair.
        if (value == 0 || (value >= 0xD800 && value <= 0xDFFF)) throw FormDescriptionError(line_, "code point not allowed");
        AppendUtf8(value_, value);
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    int line_ = 1;
    Token token_ = Token::End;
    int tokenLine_ = 1;
    std::string value_;
    long long number_ = 0;
};

const char* Describe(Token token) {
    switch (token) {
        case Token::End: return "end of text";
        case Token::Identifier: return "a name";
        case Token::Integer: return "an integer";
        case Token::String: return "a string";
        case Token::Colon: return "':'";
        case Token::Equals: return "'='";
        case Token::LeftBracket: return "'['";
        case Token::RightBracket: return "']'";
        case Token::Comma: return "','";
        case Token::LeftParen: return "'('";
        case Token::RightParen: return "')'";
    }
    return "?";
}

// Recursive descent over one Lexer. ParseObject, ParseProperty and ParseValue each expect their
// first token to be current and leave the token after their last one current, which is what lets
// them call each other freely.
class Parser {
public:
    explicit Parser(std::string_view text) : lex_(text) {}

    FormObject ParseDescription() {
        FormObject root = ParseObject();
        if (lex_.token() != Token::End) Fail("expected end of text after the top-level object");
        return root;
    }

private:
    [[noreturn]] void Fail(const std::string& message) { throw FormDescriptionError(lex_.line(), message); }

    void Expect(Token token, const char* what) {
        // The check comes before Advance, so the error carries the line of the token that was
        // found.
        if (lex_.token() != token) Fail(std::string("expected ") + what + ", found " + Describe(lex_.token()));
        lex_.Advance();
    }

    std::string ExpectIdentifier(const char* what) {
        if (lex_.token() != Token::Identifier) Fail(std::string("expected ") + what + ", found " + Describe(lex_.token()));
        // Must be a copy made before Advance: text() refers to the Lexer's buffer, which Advance
        // clears.
        std::string name = lex_.text();
        lex_.Advance();
        return name;
    }

    // Keywords reach the parser as ordinary names and are compared exactly, so "Object" or "END"
    // is not a keyword.
    bool AtKeyword(const char* keyword) const { return lex_.token() == Token::Identifier && lex_.text() == keyword; }

    FormObject ParseObject() {
        FormObject object;
        object.line = lex_.line();
        if (!AtKeyword("object")) Fail("expected 'object'");
        lex_.Advance();
        object.name = ExpectIdentifier("the object's name");
        Expect(Token::Colon, "':' after the object's name");
        object.className = ExpectIdentifier("the object's class");
        for (;;) {
            if (AtKeyword("end")) { lex_.Advance(); return object; }
            // The child consumes its own 'end', so the next one seen here closes this object.
            // Properties may follow children, but the order between the two kinds is not kept.
            if (AtKeyword("object")) { object.children.push_back(ParseObject()); continue; }
            // Tested ahead of ParseProperty so that the message can point to the line where the
            // open object began.
            if (lex_.token() == Token::End) Fail("object '" + object.name + "' of line " + std::to_string(object.line) + " is not closed by 'end'");
            ParseProperty(object);
        }
    }

    void ParseProperty(FormObject& object) {
        FormProperty property;
        property.line = lex_.line();
        property.name = ExpectIdentifier("a property name, 'object' or 'end'");
        // Names are compared whole and with case, so Font.Height and Font.Name may stand together.
        // The error uses the stored line because the Lexer has already moved to the next token.
        for (const FormProperty& seen : object.properties) {
            if (seen.name == property.name) {
                throw FormDescriptionError(property.line, "property '" + property.name + "' given twice");
            }
        }
        Expect(Token::Equals, "'=' after the property name");
        property.value = ParseValue();
        object.properties.push_back(std::move(property));
    }

    FormValue ParseValue() {
        FormValue value;
        switch (lex_.token()) {
            case Token::Integer:
                value.kind = FormValue::Kind::Integer;
                value.number = lex_.number();
                lex_.Advance();
                return value;
            case Token::String:
                value.kind = FormValue::Kind::String;
                value.text = lex_.text();
                lex_.Advance();
                return value;
            case Token::Identifier:
                // Catches a forgotten value: after "Caption =" an 'end' on the next line would
                // otherwise become the value and leave the object open.
                if (AtKeyword("object") || AtKeyword("end")) Fail("expected a value, found '" + lex_.text() + "'");
                value.kind = FormValue::Kind::Identifier;
                value.text = lex_.text();
                lex_.Advance();
                return value;
            case Token::LeftBracket:
                value.kind = FormValue::Kind::Set;
                lex_.Advance();
                // The empty set needs its own exit, since the loop demands a name after '[' and
                // after each comma. [a,] is therefore an error.
                if (lex_.token() == Token::RightBracket) { lex_.Advance(); return value; }
                for (;;) {
                    value.items.push_back(ExpectIdentifier("a set member"));
                    if (lex_.token() == Token::Comma) { lex_.Advance(); continue; }
                    Expect(Token::RightBracket, "',' or ']' in a set");
                    return value;
                }
            case Token::LeftParen:
                value.kind = FormValue::Kind::StringList;
                lex_.Advance();
                // Items are parted by blanks or line breaks, not commas. () gives an empty list,
                // ('a' 'b') two items, and ('a''b') the single item a'b.
                while (lex_.token() == Token::String) {
                    value.items.push_back(lex_.text());
                    lex_.Advance();
                }
                Expect(Token::RightParen, "a string or ')' in a list");
                return value;
            default:
                Fail(std::string("expected a value, found ") + Describe(lex_.token()));
        }
    }

    Lexer lex_;
};

}  // namespace

// The Lexer only views text, while the result holds copies, so text has to stay alive just for
// this call.
FormObject ParseFormDescription(std::string_view text) { return Parser(text).ParseDescription(); }
