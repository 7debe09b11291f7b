#pragma once

#include <QVariant>

// The two subtitle windows as the merge rules feed them. Each gets a sentence only while it exists and is
// visible.
class OverlayFeedSink
{
public:
    virtual ~OverlayFeedSink() = default;

    virtual bool isDeskShowVisible() const = 0;      // the compact window exists and is visible
    virtual bool isDeskShowFullVisible() const = 0;  // the full-screen window exists and is visible
    virtual void setDeskMultiTarText(const QVariant &sentence) = 0;     // a SentenceInfo
    virtual void setDeskMultiTarTextFull(const QVariant &sentence) = 0; // a SentenceInfo
};
