#pragma once

// The tour's eyes inside the client: a local socket that answers, one JSON object per line, what a person
// would see of the program's widgets (class, object name, whether shown, where on the screen, texts). It
// only reads; every action of the tour is a real input event sent through the X server.
//
// Requests (one line each):
//   {"op":"ping"}                       -> {"ok":true,"pid":N}
//   {"op":"windows"}                    -> {"ok":true,"widgets":[...]} the shown top-level windows
//   {"op":"at","x":X,"y":Y}             -> {"ok":true,"widgets":[w]} the widget of this program on top at that
//                                          point of the screen (device pixels), with "path": the object names
//                                          of it and its parents up to its window; no widget when none is
//   {"op":"find","name":N,"class":C,"under":U,"deep":bool}
//                                       -> {"ok":true,"widgets":[...]} widgets with that object name and/or
//                                          class (either may be left out), inside a widget named U if given
// A widget: {"class","name","shown","enabled","x","y","w","h" (on the screen, in device pixels),
//            "window" (its window's class),"windowName","text" (a label's, button's, line edit's or text
//            edit's own),"current" (a tab widget's current page),"fullScreen","active","checked"}; with
//            "deep" also "texts": [{"name","class","text"}] of its shown descendants that hold text.
// Anything else gets {"ok":false,"error":...}.

#include <QJsonObject>
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

class TourProbe : public QObject
{
    Q_OBJECT

public:
    explicit TourProbe(const QString &socketPath, QObject *parent = nullptr);
    ~TourProbe() override;

    bool isListening() const;
    QString socketPath() const { return m_path; }

    // The answer to one request, on the GUI thread.
    static QJsonObject answer(const QJsonObject &request);

private:
    void onConnection();
    void onReadyRead(QLocalSocket *socket);

    QString m_path;
    QLocalServer *m_server = nullptr;
};
