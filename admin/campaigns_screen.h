// The campaigns the agent belongs to; choosing one opens its editor, and a saved edit reloads the list.
#pragma once

#include "loaded_list.h"
#include "norvi_api.h"
#include "screen.h"

#include <QCoroTask>

class CampaignsScreen : public Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the console")
    Q_PROPERTY(LoadedList *list READ list CONSTANT)

public:
    CampaignsScreen(NorviApi &api, QString agent);
    QString page() const override { return QStringLiteral("CampaignsPage"); }

    LoadedList *list() { return &m_list; }

    void entered() override { run(load()); }
    // Pushes the editor of the campaign and reloads the list when it comes back saved.
    Q_INVOKABLE void open(qint64 id, const QString &name);
    Q_INVOKABLE void close() { leave(); }

    QCoro::Task<> load();

private:
    QCoro::Task<> edit(qint64 id, QString name);

    NorviApi &m_api;
    const QString m_agent;
    LoadedList m_list;
};
