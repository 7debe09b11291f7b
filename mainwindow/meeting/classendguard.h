#pragma once

// One end or leave of the class at a time. The host's end runs through two dialogs before its request goes
// out; a leave sends its request at once; the account's time running out and the service no longer having
// the class end it on their own (automatic ends), from polls that repeat every few seconds. While one end
// or leave is under way (dialogs open, request out, or its failure notice up) no other starts: the host's
// choice is refused, and an automatic end waits and is handed back when the first is over with the class
// still held. A log-out that waits for the operation is the one process-wide fact (LogoutFlag), read and
// written here too: while a request is out, the chooser's time-out does not take it back, so that the
// request's reply completes the log-out however late it comes. Widget-free; GUI thread.
class ClassEndGuard
{
public:
    enum class Kind { None, End, Leave };
    enum class Origin { Host, Automatic };
    enum class Stage {
        Idle,
        Choosing,     // the host's end dialogs are open
        Requesting,   // the end or leave request is out
        FailureShown, // its reply failed and the notice is up
    };

    // The host opened the end dialogs (logout: a log-out waits for them). Refused unless idle.
    bool beginChoosing(bool logout);
    // The end or leave request goes out (logout: a log-out waits for it). The host's end after its dialogs
    // continues the operation begun by beginChoosing; anything else starts one when idle. Refused otherwise;
    // a refused automatic end waits.
    bool beginRequest(Kind kind, Origin origin, bool logout);
    // The reply failed; its notice is up. The operation is still under way.
    void failureShown();
    // The operation is over with the class still held (dialogs left without ending, failure acknowledged).
    // Returns true, once, when an automatic end waited meanwhile: the caller runs it now.
    bool finish();
    // The class is gone: nothing is under way and nothing waits.
    void reset();

    // A log-out waits for this operation (set at its start, by the save dialog, cleared by the chooser's
    // cancel); nothing under way, nothing to wait for.
    void setLogout(bool on);
    bool logout() const;
    // The chooser's time-out: the waiting log-out lapses, unless an end or leave request is out, which
    // carries it to its reply. True when it lapsed.
    bool expireLogout();

    bool isBusy() const { return m_stage != Stage::Idle; }
    Stage stage() const { return m_stage; }
    Kind kind() const { return m_kind; }
    Origin origin() const { return m_origin; }
    bool automaticWaiting() const { return m_automaticWaiting; }

private:
    Stage m_stage = Stage::Idle;
    Kind m_kind = Kind::None;
    Origin m_origin = Origin::Host;
    bool m_automaticWaiting = false;
};
