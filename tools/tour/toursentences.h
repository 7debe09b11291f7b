#pragma once

// What the newcomer says on the road, by the tour (tools/tour/driver) and by its test (tst_e2e_tour):
// English sentences in everyday words, which the double's offline recogniser hears at least in part.

namespace tour {

inline constexpr const char *kSentences[] = {
    "good morning everyone and welcome to the first lesson",
    "today we talk about the weather",
    "the weather is sunny and warm today",
    "thank you all for listening",
};
inline constexpr int kSentenceCount = 4;

} // namespace tour
