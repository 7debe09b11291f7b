#pragma once

// The meeting service's web page as the double plays it, at the paths of the client's app/weburl
// ("/web/index.html") and app/reservationurl ("/web/reservation.html"). It shows the signed-in user and a
// form a person can use (languages, detect languages, audio source, "创建并开始") that creates the class in
// the double's state and then calls the client's script bridge "js_func": CreateClass(groupId, src, tar,
// industryId, title, detect, audioType, micName) and StartClass(). The page loads Qt's web-channel client
// from "/qwebchannel.js" (a copy taken from Qt at build time). The same page at http://localhost:<port> is
// a second origin.
//
// Page paths take scripted faults from /_control/meeting/script like the API's ("drop": the load fails).
// The page polls the double for scripted actions, so tests can act in it as a user would:
//   POST /_control/page/action {"action": ..., "page": ..., ...}   queued for the next poll of a page whose
//        address contains "page" (any page when it is absent)
//        createAndStart | createOnly  {"srcLang","tarLang","detectLangs","audioType","micName","industryId","title",
//                     "groupId": handed to CreateClass in place of the created class's id (a faulty page)}
//        startOnly
//        choose       {"srcLang","tarLang","detectLangs","audioType","micName","title"} fills the form as a
//                     person would, without pressing anything; reports the form's choices ("chosen")
//        locate       {"id"} brings an element into view; reports its rectangle in the view ("located",
//                     {"id","x","y","width","height","devicePixelRatio"} or {"id","missing":true})
//        openLink     {"url", "how": "anchor" (a link with a target, the default) | "window" (window.open)}
//        chooseFile   brings the file field's button into view; reports its rectangle ("fileInputReady"), where a
//                     click opens the chooser
//        requestMedia {"audio": true, "video": false}; reports the outcome ("media")
//        navigate     {"url"}
//        probe        reports the page's state ("probe": address, bridge, computed font family, user shown)
//        reportFiles  reports the names in the file field ("files")
//   GET  /_control/page/loads    page requests: path, host, raw query and its pairs in order, refused or not
//   GET  /_control/page/calls    bridge calls the page made, with their arguments
//   GET  /_control/page/events   what the page reported, oldest first, each with its "seq" and "receivedAtMs"
//   GET  /_control/page/actions  actions not yet taken by a page
//   POST /_control/page/reset    forgets loads, calls, events and queued actions
// The page's own endpoints are under /web/api/ (next action, class creation, call and event reports).

#include "clouddouble.h"
#include "meetingapi.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <deque>
#include <mutex>
#include <vector>

namespace cd {

struct PageLoad
{
    qint64 seq = 0;
    qint64 receivedAtMs = 0;
    QString path;
    QString host;       // the Host header: tells the two origins apart
    QByteArray rawQuery;
    Pairs query;        // decoded, in wire order
    bool refused = false;
    int status = 0;     // 0 when refused
    QJsonObject toJson() const;
};

struct PageCall
{
    qint64 seq = 0;
    QString name;       // CreateClass, StartClass, ShowMsg...
    QJsonArray args;
    QString pageUrl;
    bool bridge = false; // the page had the bridge when it made the call
    QJsonObject toJson() const;
};

class MeetingPage : public Module
{
public:
    const char *name() const override { return "page"; }
    void install(CloudDouble &cd) override;

    void postAction(const QJsonObject &action);
    std::vector<PageLoad> loads() const;
    std::vector<PageCall> calls() const;
    std::vector<QJsonObject> events() const;
    std::vector<QJsonObject> pendingActions() const;
    void reset();

    // The page as served (languages filled in); for tests of the page itself.
    QByteArray pageHtml() const;

private:
    void servePage(const QString &path, const httplib::Request &req, httplib::Response &res);
    void installControl();
    QJsonObject takeAction(const QString &pageHref);

    CloudDouble *m_cd = nullptr;
    QByteArray m_template;
    QByteArray m_channelScript;
    QByteArray m_languages; // JSON array of the fixtures' languages

    mutable std::mutex m_mutex;
    qint64 m_seq = 0;
    std::vector<PageLoad> m_loads;
    std::vector<PageCall> m_calls;
    std::vector<QJsonObject> m_events;
    std::deque<QJsonObject> m_actions;
};

} // namespace cd
