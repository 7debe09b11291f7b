#pragma once

#include "overlayfeedsink.h"

#include <QObject>
#include <QVariant>

#include <functional>

// The sentences the merge rules send to the two subtitle windows. Each window connects to its own signal
// (queued, so it always handles a sentence from the event loop); a sentence goes out only to a window that
// is shown, as the visibility answers given by whoever made the windows say.
class SubtitleFeed : public QObject, public OverlayFeedSink
{
    Q_OBJECT
public:
    using Visibility = std::function<bool()>;

    explicit SubtitleFeed(QObject *parent = nullptr);

    // Until set, a window counts as not shown.
    void setVisibility(Visibility compact, Visibility full);

    bool isDeskShowVisible() const override;
    bool isDeskShowFullVisible() const override;
    void setDeskMultiTarText(const QVariant &sentence) override;
    void setDeskMultiTarTextFull(const QVariant &sentence) override;

signals:
    // A SentenceInfo for the compact window, and for the full-screen one.
    void s_setDeskMultiTarText(QVariant info);
    void s_setDeskMultiTarTextFull(QVariant info);

private:
    Visibility m_compactShown;
    Visibility m_fullShown;
};
