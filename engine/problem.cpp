/*
 * Words a problem in two steps: ProblemReason fetches the text of its error, and WordProblem sets
 * that text and the paths, as already spelled in ProblemWords, into a full sentence or a bare
 * reason. Neither converts them, so path and reason must come in one encoding. In both switches
 * the three unreadable kinds break out to the shared return at the end.
 */
#include "problem.h"

#include "walk/find.h"

#include <cstring>

std::string WordProblem(ProblemKind kind, const ProblemWords& words, ProblemPhrasing phrasing) {
    const bool sentence = phrasing == ProblemPhrasing::kSentence;
    const std::string quoted = "\"" + words.path + "\"";
    switch (kind) {
    case ProblemKind::kLoop:
        return (sentence ? quoted + " is " : std::string()) + "a link back to \"" + words.loopTarget +
               "\", not followed";
    // The limit is asked of the walk, so the message can't disagree with it.
    case ProblemKind::kTooDeep:
        return (sentence ? quoted + " lies " : std::string()) + "more than " + std::to_string(MaxDirectoryDepth()) +
               " levels deep, too deep for the walk; not listed";
    // Like the two kinds above, this one ignores words.reason, which ProblemReason leaves empty
    // for them.
    case ProblemKind::kChangedWhileRead:
        return (sentence ? quoted + " " : std::string()) + "changed while it was read";
    case ProblemKind::kOutputNotCreated:
        return sentence ? "Cannot create the listing file " + quoted + ": " + words.reason : words.reason;
    case ProblemKind::kOutputNotWritten:
        return sentence ? "Cannot write the listing file " + quoted + ": " + words.reason : words.reason;
    case ProblemKind::kUnreadableDirectory:
    case ProblemKind::kUnreadableDetails:
    case ProblemKind::kUnreadableContent:
        break;
    }
    return sentence ? "cannot read " + quoted + ": " + words.reason : words.reason;
}

std::string ProblemReason(const Problem& problem, NameEncoding encoding) {
    switch (problem.kind) {
    case ProblemKind::kLoop:
    case ProblemKind::kTooDeep:
    case ProblemKind::kChangedWhileRead:
        // No error was set for these, so looking one up would describe a meaningless code.
        return {};
    // The std::string returned copies strerror's text at once, before another call can overwrite
    // it.
    case ProblemKind::kOutputNotCreated:
    case ProblemKind::kOutputNotWritten:
        // What the C library says, as every message about the output has.
        return std::strerror(problem.error.errnoValue);
    case ProblemKind::kUnreadableDirectory:
    case ProblemKind::kUnreadableDetails:
    case ProblemKind::kUnreadableContent:
        break;
    }
    return encoding == NameEncoding::kUtf8 ? SystemErrorTextUtf8(problem.error.systemCode)
                                           : SystemErrorText(problem.error.systemCode);
}
