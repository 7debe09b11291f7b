#pragma once

#include <QByteArray>
#include <QString>

class IMProcessor;
class QObject;

// What the main window does with the user-signature reply of a class: read the signature, create the
// messaging wrapper with the account's messaging app id, wire its signals to the owner's slots (queued),
// initialise it and join the class's group. A class has one wrapper: a later reply (a fresh signature the
// wrapper asked for) goes to the wrapper that exists.
class IMProcessorFactory
{
public:
    // The signature from the reply body, or empty when the reply does not parse or is not ok. Logs the
    // outcome with the signature masked.
    static QString userSigFromReply(const QByteArray &data);

    // Creates the wrapper as a child of owner, connects s_im_recvMessage and s_im_recvGroupReportMessage
    // to the owner's slot_im_recvMessage and slot_im_recvGroupReportMessage (QString, QString, QString),
    // and, where the owner has them, s_im_userSigRequired and s_im_kickedOffline to its
    // slot_im_userSigRequired and slot_im_kickedOffline (QString, QString); runs init and, with a group id,
    // joinGroup. Without an app id nothing is created (nullptr).
    static IMProcessor *createFromUserSigReply(const QByteArray &data, QObject *owner, const QString &imAppId,
                                               const QString &userId, const QString &groupId,
                                               const QString &dataPath);

    // The reply for the owner that may already hold a wrapper (existing). With none, as
    // createFromUserSigReply. With one, no second wrapper: the signature goes to it (setUserSig, which logs
    // in again when it waited for one), and when it is not in groupId it joins it; one still signed in as
    // another user is shut down, deleted and replaced. Returns the wrapper the owner holds afterwards.
    static IMProcessor *applyUserSigReply(const QByteArray &data, IMProcessor *existing, QObject *owner,
                                          const QString &imAppId, const QString &userId, const QString &groupId,
                                          const QString &dataPath);
};
