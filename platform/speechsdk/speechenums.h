#pragma once

// Numeric identifiers shared by the speech layer and the speech service. Property ids are numbers on the
// wire and in the client's calls, so any integer may be used; the named ones are those this program sets
// or reads.

namespace speechsdk {

enum class PropertyId : int {
    AuthorizationToken = 1003,       // the token the service checks; writing it on a running recogniser refreshes it
    TargetLanguages = 2000,          // the recogniser's current target languages, comma-separated (read-only view)
    RecognitionLanguage = 3001,      // the single recognition language when no auto-detection is configured
    LanguageIdMode = 3205,           // "AtStart" or "Continuous" language identification
    ProfanityOption = 4002,          // "masked", "removed" or "raw"
    SegmentationStrategy = 9004,     // "Semantic" or unset
    MaxUtteranceMs = 14101,          // the service cuts an utterance that runs longer than this
    PartialResultsPerSecond = 14102, // how often the service sends a growing partial result
};

enum class ResultReason : int {
    NoMatch = 0,
    Canceled = 1,
    RecognizingSpeech = 2,
    RecognizedSpeech = 3,   // final text, without (all) translations
    TranslatingSpeech = 6,
    TranslatedSpeech = 7,   // final text with a translation for every target language
};

enum class CancellationReason : int {
    Error = 1,
    EndOfStream = 2,
    CancelledByUser = 3,
};

enum class CancellationErrorCode : int {
    NoError = 0,
    AuthenticationFailure = 1,
    BadRequest = 2,
    TooManyRequests = 3,
    Forbidden = 4,
    ConnectionFailure = 5,
    ServiceTimeout = 6,
    ServiceError = 7,
    ServiceUnavailable = 8,
    RuntimeError = 9,
};

} // namespace speechsdk
