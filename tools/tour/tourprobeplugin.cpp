// Loads the tour's probe into the client without a line of the client's own: Qt creates the generic
// plugins named in QT_QPA_GENERIC_PLUGINS when the application starts, here "tourprobe:<socket path>".

#include "tourprobe.h"

#include <QGenericPlugin>

class TourProbePlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "tourprobe.json")

public:
    QObject *create(const QString &key, const QString &argument) override
    {
        if (key.compare(QLatin1String("tourprobe"), Qt::CaseInsensitive) != 0 || argument.isEmpty())
            return nullptr;
        return new TourProbe(argument);
    }
};

#include "tourprobeplugin.moc"
