#include "run/elskoworker.h"

ElskoWorker::ElskoWorker(const QStringList &c, const QString &o, QObject *parent)
    : QThread(parent), cmd(c), out_txt(o)
{
}

void ElskoWorker::run() {}
