/*
 * Stores a result's fields by moving the given data in.
 */
#include "recognitionresult.h"

namespace speechsdk {

RecognitionResult::RecognitionResult(Data data)
    : m_data(std::move(data))
{
}

} // namespace speechsdk
