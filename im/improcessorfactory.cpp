/*
 * Turns the reply to a user-signature request into the owner's messaging wrapper. userSigFromReply
 * reads the signature and logs it masked. createFromUserSigReply builds a new wrapper, wires its
 * signals to the owner, runs init and joins the group. applyUserSigReply instead feeds the
 * signature to the wrapper the owner already holds, unless that wrapper is signed in as another
 * user; then it is destroyed and rebuilt. The caller must keep the returned pointer, since it can
 * differ from the one passed in.
 */
#include "improcessorfactory.h"

#include "improcessor.h"
#include "logmask.h"
#include "serviced.h"

#include <QDebug>

QString IMProcessorFactory::userSigFromReply(const QByteArray &data)
{
    // The reply carries the signature itself: never log the body in clear.
    const QString masked = LogMask::mask(data);
    qInfo().noquote() << "slot_Group_GetUserSig_finish, data: " + masked;
    GroupUserSigSelectReply reply;
    // A body that does not unmarshal and a reply with ok false both give an empty text, and both
    // callers still hand that text to the wrapper.
    if (!ServiceD::GroupUserSigSelectReplyUnmarshal(data, reply)) {
        qCritical().noquote() << "GroupUserSigSelectReplyUnmarshal error, data: " + masked;
        return QString();
    }
    if (!reply.ok) {
        qCritical().noquote() << "slot_Group_GetUserSig_finish result=false, msg=" + reply.msg + ", data: " + masked;
        return QString();
    }
    qInfo().noquote() << "slot_Group_GetUserSig_finish result=true, userSig=" + LogMask::maskSecret(reply.sign);
    return reply.sign;
}

IMProcessor *IMProcessorFactory::createFromUserSigReply(const QByteArray &data, QObject *owner,
                                                       const QString &imAppId, const QString &userId,
                                                       const QString &groupId, const QString &dataPath)
{
    // The signature is read and its outcome logged before the app-id check, so the reply is logged
    // even when no wrapper is made.
    const QString sig = userSigFromReply(data);
    if (imAppId.isEmpty())
        return nullptr;
    auto *im = new IMProcessor(owner, imAppId, sig);
    im->setDataPath(dataPath);
    // The signals are connected before init and joinGroup, so messages that arrive right after the
    // join reach the owner. They are queued because the wrapper emits them on the SDK's thread.
    QObject::connect(im, SIGNAL(s_im_recvMessage(QString, QString, QString)), owner,
                     SLOT(slot_im_recvMessage(QString, QString, QString)), Qt::QueuedConnection);
    QObject::connect(im, SIGNAL(s_im_recvGroupReportMessage(QString, QString, QString)), owner,
                     SLOT(slot_im_recvGroupReportMessage(QString, QString, QString)), Qt::QueuedConnection);
    // Owners that do not answer these (tests, tools) are left without the connection.
    if (owner && owner->metaObject()->indexOfSlot("slot_im_userSigRequired(QString,QString)") >= 0)
        QObject::connect(im, SIGNAL(s_im_userSigRequired(QString, QString)), owner,
                         SLOT(slot_im_userSigRequired(QString, QString)), Qt::QueuedConnection);
    // indexOfSlot takes the normalised signature, with no spaces, unlike the text given to SLOT.
    if (owner && owner->metaObject()->indexOfSlot("slot_im_kickedOffline(QString,QString)") >= 0)
        QObject::connect(im, SIGNAL(s_im_kickedOffline(QString, QString)), owner,
                         SLOT(slot_im_kickedOffline(QString, QString)), Qt::QueuedConnection);
    im->init();
    if (!groupId.isEmpty())
        im->joinGroup(userId, groupId);
    return im;
}

IMProcessor *IMProcessorFactory::applyUserSigReply(const QByteArray &data, IMProcessor *existing, QObject *owner,
                                                  const QString &imAppId, const QString &userId,
                                                  const QString &groupId, const QString &dataPath)
{
    // A wrapper that never joined has an empty user id and is kept. One joined as another user is
    // deleted here, so the owner's old pointer is no longer valid.
    if (existing && !existing->currentUserId().isEmpty() && existing->currentUserId() != userId) {
        // Still signed in as the account before: that log-in must not carry the new account's class.
        qWarning().noquote() << "slot_Group_GetUserSig_finish, the IMProcessor of userId=" + existing->currentUserId()
                                    + " is shut down for userId=" + userId;
        existing->uninit();
        delete existing;
        existing = nullptr;
    }
    if (!existing)
        return createFromUserSigReply(data, owner, imAppId, userId, groupId, dataPath);
    const QString sig = userSigFromReply(data);
    qInfo().noquote() << "slot_Group_GetUserSig_finish, the class's IMProcessor exists, userSig handed to it, groupId="
                             + groupId + ", its groupId=" + existing->currentGroupId();
    existing->setUserSig(sig);
    // With the same group only the signature changes hands. If it holds group "A" and the reply is
    // for "B", joinGroup moves it.
    if (!groupId.isEmpty() && existing->currentGroupId() != groupId)
        existing->joinGroup(userId, groupId);
    return existing;
}
