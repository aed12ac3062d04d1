// The pages the console opens over itself, each with a little of what it reads, for the tests
// that go through every one of them (the Tab order, the text size).
#pragma once

#include "opened_screen.h"

#include <QList>
#include <QString>
#include <QStringList>

struct SidePage
{
    QString name;        // the test row's
    QString opener;      // a menu tile's action, or an invokable of the console or of its call panel
    QStringList answers; // what it reads: path, body, path, body...
    Shown under;         // the console idle or at a call
};

const QList<SidePage> &sidePages();
// The one named `name`.
const SidePage &sidePage(const QString &name);

// Scripts `backend` with what `page` reads.
void serveSidePage(FakeBackend &backend, const SidePage &page);

// Opens `page` over the console on `opened` and waits until it rests with its first reads shown.
bool openSidePage(OpenedScreen &opened, const SidePage &page, QSize size = {430, 1100});

Q_DECLARE_METATYPE(SidePage)
